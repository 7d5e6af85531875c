#pragma once

#include <QSqlQuery>
#include <memory>

#include "bills/ui/bill_environment.h"
#include "contacts/lookups.h"
#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"

namespace testsupport {

// A bill window of type W on a fresh data folder, printing into a PDF file,
// with messages recorded. openServices() brings up the shared services (a
// test may set context hooks then); openWindow() makes the window.
template <class W>
struct BillWindowFixture {
    DataFolderFixture folder;
    store::Database db;
    std::unique_ptr<store::Settings> settings;
    platform::RecordingMessageSink sink;
    std::unique_ptr<contacts::Lookups> lookups;
    std::unique_ptr<bills::ui::BillEnvironment> env;
    std::unique_ptr<W> w;
    QString pdf;

    bool openServices() {
        if (!folder.ok() || !db.open(folder.path() + QStringLiteral("Data/EPData.ini"))) return false;
        settings = std::make_unique<store::Settings>(db, folder.path());
        lookups = std::make_unique<contacts::Lookups>(db);
        pdf = folder.path() + QStringLiteral("out.pdf");
        env = std::make_unique<bills::ui::BillEnvironment>(db, *settings, sink, *lookups,
                                                           std::make_unique<printing::PdfTarget>(pdf));
        return true;
    }
    bool openWindow() {
        w = std::make_unique<W>(env->context());
        if (!w->FormCreate()) return false;
        w->show();
        return true;
    }
    // Rows of a table (identifier from the test).
    int countRows(const QString& table) {
        QSqlQuery q(db.db());
        q.exec(QStringLiteral("SELECT count(*) FROM ") + table);
        q.next();
        return q.value(0).toInt();
    }
};

}  // namespace testsupport
