/*
 * Test helpers built on a prepared data folder. TemplateEnv opens that folder's database, wires a
 * template catalog to it with a recording message sink, and offers small SQL helpers for setting
 * up rows and reading results. Its snapshot joins the template tables with hashes of the picture
 * files, so a test can compare before and after. editPackage runs raw statements against a
 * separate package file.
 */
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

#include "platform/message_sink.h"
#include "store/database.h"
#include "store/sqlite_file.h"
#include "support/data_folder_fixture.h"
#include "templates/catalog.h"

namespace testsupport {

// A prepared data folder with the shipped templates, its database open.
struct TemplateEnv {
    // Members are built in declaration order, so the folder exists before the database is opened
    // and the catalog receives an already built database and sink.
    DataFolderFixture folder;
    store::Database db;
    platform::RecordingMessageSink sink;
    templates::Catalog catalog{db, sink};

    TemplateEnv() {
        QString why;
        // A failure to prepare the folder or open the database aborts the whole test run, because
        // no test can go on without it.
        if (!folder.ok() || !db.open(folder.path() + QStringLiteral("Data/EPData.ini"), &why))
            qFatal("%s", qPrintable(folder.error() + why));
    }
    QString path() const { return folder.path(); }
    QString imageDir() const { return folder.path() + QStringLiteral("Image/"); }

    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db.db());
        // QVERIFY2 only returns from this helper; the failure is recorded and the caller carries
        // on.
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text() + u' ' + sql));
        for (const QVariant& v : values) q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text() + u' ' + sql));
    }
    QString value(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db.db());
        q.prepare(sql);
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec() || !q.next()) return QStringLiteral("<none>");
        return q.value(0).toString();
    }
    // Every row of a table as text lines, sorted; columns in skip left out.
    QStringList rows(const QString& sql, const QStringList& skip = {}) {
        QStringList out;
        QSqlQuery q(db.db());
        if (!q.exec(sql)) return {QStringLiteral("<error> ") + q.lastError().text()};
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                if (!skip.contains(r.fieldName(i), Qt::CaseInsensitive))
                    cells << r.fieldName(i) + u'=' + r.value(i).toString();
            out << cells.join(u'|');
        }
        // Sorting makes comparisons independent of the order in which the query returns rows.
        out.sort();
        return out;
    }
    // The template tables and the picture folder, to prove nothing changed.
    QStringList snapshot() {
        QStringList s = rows(QStringLiteral("SELECT * FROM CKTypeTable"));
        s += rows(QStringLiteral("SELECT * FROM CKControl"));
        s += rows(QStringLiteral("SELECT * FROM DMTable"));
        const QDir dir(imageDir());
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(dir.filePath(f));
            file.open(QIODevice::ReadOnly);
            s << f + u'=' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
        }
        return s;
    }
};

// Edits a package file directly (for hostile fixtures).
inline void editPackage(const QString& file, const QStringList& statements) {
    store::SqliteFile f;
    QString why;
    QVERIFY2(f.open(file, store::SqliteFile::Mode::ReadWrite, &why), qPrintable(why));
    QSqlQuery q(f.db());
    for (const QString& s : statements) QVERIFY2(q.exec(s), qPrintable(q.lastError().text() + u' ' + s));
}

}  // namespace testsupport
