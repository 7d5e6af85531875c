/*
 * Writes a grid's list to an .xlsx file through platform::XlsxWriter: first a heading row taken
 * from the columns, then one row for each row of the list. A ListModel with a select has that
 * select prepared and run again with its binds on a forward-only query, so each row is read once
 * and then dropped. Any other model is fetched to its end and read by DisplayRole. The row count
 * reaches the caller only after finish succeeds.
 */
#include "contacts/grid_export.h"

#include <QAbstractItemModel>
#include <QSqlError>
#include <QSqlQuery>

#include "contacts/grid_list_model.h"
#include "platform/xlsx_writer.h"

namespace grid {

namespace {

// A null database value becomes an empty cell rather than whatever toString would give for it.
QString cellText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

bool exportModel(QAbstractItemModel* model, const std::vector<ExportColumn>& columns,
                 const QString& path, QString* error, int* rows) {
    // Reset first, so any failure below leaves 0 and not a count from an earlier call.
    if (rows) *rows = 0;
    if (!model) {
        if (error) *error = QStringLiteral("no list");
        return false;
    }
    platform::XlsxWriter out;
    if (!out.open(path, error)) return false;
    QStringList head;
    for (const ExportColumn& c : columns) head << c.heading;
    if (!out.writeHeader(head, error)) return false;

    int written = 0;
    // modelColumn is used directly as the query's column index, which holds because this is the
    // same select the model ran: modelColumn 2 reads q.value(2).
    if (auto* list = qobject_cast<ListModel*>(model); list && !list->sql().isEmpty()) {
        QSqlQuery q(list->database());
        q.setForwardOnly(true);
        bool ok = q.prepare(list->sql());
        if (ok) {
            for (const QVariant& v : list->binds()) q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok) {
            if (error) *error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            QStringList cells;
            for (const ExportColumn& c : columns) cells << cellText(q.value(c.modelColumn));
            if (!out.writeRow(cells, error)) return false;
            ++written;
        }
        // next() also returns false when reading fails, so the error check tells a failed read
        // apart from the real end.
        if (q.lastError().isValid()) {
            if (error) *error = q.lastError().text();
            return false;
        }
    } else {
        while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
        // The fetchMore loop above has loaded every row, so rowCount is the whole list here.
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (const ExportColumn& c : columns)
                cells << cellText(model->data(model->index(r, c.modelColumn), Qt::DisplayRole));
            if (!out.writeRow(cells, error)) return false;
            ++written;
        }
    }
    if (!out.finish(error)) return false;
    // Set only after finish succeeds.
    if (rows) *rows = written;
    return true;
}

}  // namespace grid
