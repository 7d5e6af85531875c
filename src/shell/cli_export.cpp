/*
 * Writes one table from a fixed list in the main database to an .xlsx file. The table name is
 * matched case-insensitively against the list, and the output name is checked before the database
 * opens. A single SELECT, ordered by the table's key, is read through a RowPrefetch that hands
 * rows in batches to the XlsxWriter. Any failure from the writer or the reader ends in one message
 * with the folder's write cause.
 */
#include "shell/cli_export.h"

#include <QFileInfo>

#include "platform/file_target.h"
#include "platform/xlsx_writer.h"
#include "shell/cli.h"
#include "store/bulk_statement.h"
#include "store/data_folder.h"
#include "store/row_prefetch.h"
#include "store/database.h"
#include "store/schema.h"

namespace shell {

namespace {

struct Exportable {
    const char* table;
    // Quoted into ORDER BY, so the spreadsheet rows follow this column.
    const char* key;  // row order
};

// The only table names the command puts into SQL.
const std::vector<Exportable>& tables() {
    static const std::vector<Exportable> t = {
        {"CKPersonalInfoTable", "ID"}, {"DataCheckReceipt", "流水号"}, {"DataKDDTable", "流水号"},
        {"DataCKSPTable", "流水号"},   {"DataCheckIntel", "流水号"},   {"Products", "ID"},
        {"ReceiverList", "ID"},
    };
    return t;
}

}  // namespace

QStringList exportableTables() {
    QStringList out;
    for (const Exportable& e : tables()) out << QString::fromLatin1(e.table);
    return out;
}

int cmdExport(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    if (args.size() != 2) {
        err << "usage: billprint export TABLE OUT.xlsx [--data-dir DIR]\n"
               "tables: "
            << exportableTables().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    const Exportable* pick = nullptr;
    for (const Exportable& e : tables())
        if (args[0].compare(QString::fromLatin1(e.table), Qt::CaseInsensitive) == 0) pick = &e;
    if (!pick) {
        err << "billprint export: unknown table: " << args[0]
            << " (tables: " << exportableTables().join(QStringLiteral(", ")) << ")\n";
        return 2;
    }
    // Whatever stands at the target is checked before any work is done.
    QString why;
    platform::OutputFile target;
    if (!platform::checkOutputFile(args[1], &target, &why)) {
        err << "billprint export: " << why << "\n";
        return 1;
    }
    const QString folder = QFileInfo(target.writePath).absolutePath();
    // Runs on the target's folder before writing begins.
    platform::removeStalePartFiles(folder);
    // Only the run path is set; prepareDataFolder is not called here, unlike in the other
    // commands.
    store::DataFolder::setRunPath(store::DataFolder::resolve(dir));
    store::Database db;
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint export: " << why << "\n";
        return 1;
    }
    const QString table = QString::fromLatin1(pick->table);
    // Read straight from SQLite as UTF-8, the form the writer takes, on a
    // thread of its own while the writer works.
    store::BulkStatement q;
    // Both names come from the fixed list and are still quoted as identifiers.
    if (!q.prepare(db.db(), QStringLiteral("SELECT * FROM ") + store::quoteIdentifier(table) +
                                QStringLiteral(" ORDER BY ") + store::quoteIdentifier(QString::fromUtf8(pick->key)))) {
        err << "billprint export: " << q.lastError() << "\n";
        return 1;
    }
    const int columns = q.columnCount();
    QStringList head;
    for (int c = 0; c < columns; ++c) head << q.columnName(c);
    platform::XlsxWriter xlsx;
    int rows = 0;
    bool ok = xlsx.open(target.writePath, &why) && xlsx.writeHeader(head, &why);
    if (ok) {
        store::RowPrefetch prefetch(q);
        store::RowPrefetch::Batch batch;
        std::vector<std::string_view> cells;
        // ok stops both loops at the first failed row, and rows counts only the rows the writer
        // accepted.
        while (ok && prefetch.next(&batch)) {
            for (size_t r = 0; ok && r < batch.rows(); ++r) {
                batch.row(r, &cells);
                ok = xlsx.writeRow(cells, &why);
                if (ok) ++rows;
            }
        }
        // A read that ended on an error is a failure, even when every row read so far was written.
        if (ok && !prefetch.error().isEmpty()) {
            why = prefetch.error();
            ok = false;
        }
    }
    // finish runs only when everything before it succeeded.
    if (ok) ok = xlsx.finish(&why);
    if (!ok) {
        err << "billprint export: 无法写入 " << target.writePath << "：" << platform::writeFailureCause(folder, why)
            << "\n";
        return 1;
    }
    platform::keepReplacedAttributes(target);
    // The message shows the path as given, made absolute, not the path written to through a link.
    out << "exported " << rows << " rows of " << table << " to " << QFileInfo(args[1]).absoluteFilePath()
        << "\n";
    return 0;
}

}  // namespace shell
