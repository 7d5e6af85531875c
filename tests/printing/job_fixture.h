/*
 * Opens a scratch database inside a fresh data folder and gives tests small writers for bill
 * kinds, templates and template items. Every writer goes through exec, which binds values by
 * position. When a prepare or run fails, exec keeps the driver's message in lastError and returns
 * false, so a test can chain writers with && and print lastError when one fails. The catalog is
 * built on the same database and message sink. ok reports whether the folder and the database came
 * up, and tests check it before writing.
 */
#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

#include "platform/message_sink.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"
#include "templates/catalog.h"

// A fresh data folder whose bill kinds and templates a test writes itself:
// kinds get exactly the NameDict rows a test gives them.
struct JobFixture {
    struct KindRow {
        const char* name;
        const char* type;
        int printItem;
        int showOrd;
    };

    JobFixture() {
        // ok stays false when the folder fixture failed; the database is then never opened,
        // because && stops first.
        ok = fx.ok() && db.open(fx.path() + QStringLiteral("Data/EPData.ini"));
        // Built even when ok is false, so catalog is never null after construction.
        catalog = std::make_unique<templates::Catalog>(db, sink);
    }

    bool exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db.db());
        if (!q.prepare(sql)) return fail(q);
        for (const auto& v : values) q.addBindValue(v);
        // fail runs only when the statement itself fails, and then the whole call returns false.
        return q.exec() || fail(q);
    }
    bool fail(const QSqlQuery& q) {
        lastError = q.lastError().text();
        return false;
    }

    bool kind(const QString& kindName, std::initializer_list<KindRow> rows) {
        // Clears the kind first, so calling again replaces its rows instead of adding to them, and
        // an empty list leaves the kind with none. The first failing insert stops the loop and
        // keeps the rows inserted before it.
        if (!exec(QStringLiteral("DELETE FROM NameDict WHERE CheckTypeName = ?"), {kindName})) return false;
        for (const auto& r : rows)
            if (!exec(QStringLiteral("INSERT INTO NameDict (CheckTypeName, CtlName, CtlType, PrintItem, ShowOrd) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {kindName, QString::fromUtf8(r.name), QString::fromUtf8(r.type), r.printItem, r.showOrd}))
                return false;
        return true;
    }

    bool templ(int id, const QString& kindName, const QString& describe, int xMove = 0, int yMove = 0,
               int hvPrint = 0, int pWidth = 2300, int pHeight = 1270) {
        // Removes the template and its items before inserting it afresh, so an id can be reused.
        // TypeName is the kind followed by the description in full-width brackets: 快递单 and 甲 give
        // 快递单（甲）. The new row is marked enabled, default and common.
        return exec(QStringLiteral("DELETE FROM CKTypeTable WHERE CheckTypeID = ?"), {id}) &&
               exec(QStringLiteral("DELETE FROM CKControl WHERE CheckTypeID = ?"), {id}) &&
               exec(QStringLiteral("INSERT INTO CKTypeTable (CheckTypeID, TypeFirstName, TypeDescribe, TypeName, "
                                   "XMove, YMove, HVPrint, PWidth, PHeight, Visiable, IsDefault, IsCommon) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '启用', '默认', '是')"),
                    {id, kindName, describe, kindName + u'（' + describe + u'）', xMove, yMove, hvPrint, pWidth,
                     pHeight});
    }

    // One CKControl row; extra columns as name → value.
    bool item(int templateId, const QString& name, int x, int y, const QVariantMap& extra = {}) {
        // Defaults for a 300 × 60 text item that is shown and printed. A key in extra replaces the
        // default of the same name or adds a column.
        QVariantMap cols{{"CtlX", x}, {"CtlY", y}, {"CtlW", 300}, {"CtlH", 60}, {"CtlFontSize", 12},
                         {"CtlType", "TEXT"}, {"NeedShow", 1}, {"NeedPrint", 1}};
        for (auto it = extra.begin(); it != extra.end(); ++it) cols[it.key()] = it.value();
        QStringList names{"CheckTypeID", "CtlName"};
        // The item name is stored in upper case.
        QVariantList values{templateId, name.toUpper()};
        // Columns follow the map's key order. names and values grow together, so each placeholder
        // binds the value at the same position.
        for (auto it = cols.begin(); it != cols.end(); ++it) {
            names << it.key();
            values << it.value();
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        return exec(QStringLiteral("INSERT INTO CKControl (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
                    values);
    }

    testsupport::DataFolderFixture fx;
    store::Database db;
    platform::RecordingMessageSink sink;
    // Declared after db and sink, so it is destroyed before both of them.
    std::unique_ptr<templates::Catalog> catalog;
    bool ok = false;
    QString lastError;
};
