#pragma once

#include <QDialog>
#include <QList>

#include "batch/spreadsheet_import.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace platform {
class MessageSink;
}
namespace store {
class Database;
class Settings;
}  // namespace store

namespace batch::ui {

// The synonym lists of the import (form TfrmImportColumnCfg): one row per
// item, its list edited below and stored by "提交修改". Adding and deleting
// items is for maintenance: typing the access code kept in Config.ini
// ([Import] MaintenanceCode) into the order field shows those buttons.
class ImportColumnsDialog : public QDialog {
    Q_OBJECT

public:
    ImportColumnsDialog(store::Database& db, store::Settings& settings, platform::MessageSink& sink,
                        QWidget* parent = nullptr);

    void btSubmitClick();
    void btAddClick();
    void btDeleteClick();
    QTableWidget* grid() const { return grid_; }

private:
    void reload(qint64 keepId = 0);
    void showCurrent();
    void dbShowOrderChange(const QString& text);

    store::Database& db_;
    store::Settings& settings_;
    platform::MessageSink& sink_;
    QList<MatchColumnRow> rows_;
    QTableWidget* grid_;
    QLineEdit* order_;
    QLineEdit* item_;
    QLineEdit* columns_;
    QPushButton* btAdd_;
    QPushButton* btDelete_;
    bool adding_ = false;
};

}  // namespace batch::ui
