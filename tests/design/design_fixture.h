#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>
#include <QVariantMap>

#include "platform/message_sink.h"
#include "store/database.h"
#include "store/sql.h"
#include "support/data_folder_fixture.h"

namespace testsupport {

// A fresh data folder with its database open and messages recorded. The
// shipped receipt template (id 1) is what the design tests work on.
struct DesignFixture {
    DataFolderFixture folder;
    store::Database db;
    platform::RecordingMessageSink sink;
    static constexpr int kReceipt = 1;

    bool open() { return folder.ok() && db.open(folder.path() + QStringLiteral("Data/EPData.ini")); }

    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db.db());
        store::runBound(q, sql, values);
    }
    // One column of an item of the receipt template.
    QVariant column(const QString& item, const QString& col, int templateId = kReceipt) {
        QSqlQuery q(db.db());
        store::runBound(q, QStringLiteral("SELECT %1 FROM CKControl WHERE CheckTypeID = ? AND CtlName = ?").arg(col),
                        {templateId, item});
        return q.next() ? q.value(0) : QVariant();
    }
    // Every row of a table as text, for exact comparisons.
    QStringList dump(const QString& table) {
        QStringList out;
        QSqlQuery q(db.db());
        q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
};

}  // namespace testsupport
