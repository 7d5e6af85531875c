/*
 * Edits the import synonym rows. Each row ties an item name to a comma-separated list of
 * spreadsheet column names and to an order number. reload pulls all rows into rows_ and the grid
 * with matching indexes, and showCurrent copies the current row into the edit fields. Submit
 * writes the fields back through saveMatchColumnRow and reloads with the saved row selected. The
 * adding_ flag is set by btAddClick and cleared by every reload. While it is set, grid moves
 * cannot overwrite the blank fields of a new row, and submit saves a fresh row instead of the
 * current one.
 */
#include "batch/ui/import_columns_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "store/database.h"
#include "store/settings.h"

namespace batch::ui {

ImportColumnsDialog::ImportColumnsDialog(store::Database& db, store::Settings& settings, platform::MessageSink& sink,
                                         QWidget* parent)
    : QDialog(parent), db_(db), settings_(settings), sink_(sink) {
    setObjectName(QStringLiteral("TfrmImportColumnCfg"));
    setWindowTitle(QStringLiteral("导入列匹配-设置"));
    setModal(true);

    auto* scene = new QComboBox(this);
    scene->setObjectName(QStringLiteral("cbMacthType"));
    scene->addItem(kReceiverImport);
    // Only the receiver-import scene is offered, so the box is shown but fixed.
    scene->setEnabled(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("配置场景："), this));
    top->addWidget(scene);
    top->addStretch();

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setColumnCount(3);
    grid_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("项目名"), QStringLiteral("Excel/CSV源列名")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 50);
    grid_->setColumnWidth(1, 110);

    auto* edit = new QGroupBox(QStringLiteral("编辑区"), this);
    order_ = new QLineEdit(edit);
    order_->setObjectName(QStringLiteral("dbShowOrder"));
    item_ = new QLineEdit(edit);
    item_->setObjectName(QStringLiteral("dbItemName"));
    // The item name stays locked unless the maintenance code or an add unlocks it (see
    // dbShowOrderChange), so ordinary edits touch only the order and the column list.
    item_->setReadOnly(true);
    item_->setEnabled(false);
    columns_ = new QLineEdit(edit);
    columns_->setObjectName(QStringLiteral("dbColumns"));
    auto* form = new QFormLayout(edit);
    form->addRow(QStringLiteral("顺序号："), order_);
    form->addRow(QStringLiteral("项目名："), item_);
    form->addRow(QStringLiteral("Excel、CSV对应列名："), columns_);
    form->addRow(new QLabel(QStringLiteral("提示：多个列名以逗号分隔(例如： 联系人,收货人,收件人 ) 。"), edit));

    auto* btSubmit = new QPushButton(QStringLiteral("提交修改"), this);
    btSubmit->setObjectName(QStringLiteral("btSubmit"));
    btAdd_ = new QPushButton(QStringLiteral("添加"), this);
    btAdd_->setObjectName(QStringLiteral("btAdd"));
    // Add and delete stay hidden until the maintenance code is typed into the order field.
    btAdd_->hide();
    btDelete_ = new QPushButton(QStringLiteral("删除"), this);
    btDelete_->setObjectName(QStringLiteral("btDelete"));
    btDelete_->hide();
    auto* btClose = new QPushButton(QStringLiteral("关  闭(&X)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btAdd_);
    buttons->addWidget(btDelete_);
    buttons->addStretch();
    buttons->addWidget(btSubmit);
    buttons->addWidget(btClose);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(grid_, 1);
    main->addWidget(edit);
    main->addLayout(buttons);

    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    connect(order_, &QLineEdit::textChanged, this, &ImportColumnsDialog::dbShowOrderChange);
    connect(btSubmit, &QPushButton::clicked, this, &ImportColumnsDialog::btSubmitClick);
    connect(btAdd_, &QPushButton::clicked, this, &ImportColumnsDialog::btAddClick);
    connect(btDelete_, &QPushButton::clicked, this, &ImportColumnsDialog::btDeleteClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    reload();
    // The saved layout is loaded after the default resize, so a stored size overrides 620×520. It
    // is saved again whenever the dialog finishes.
    resize(620, 520);
    platform::FormFaceLoad(this, settings_.userIni());
    connect(this, &QDialog::finished, this, [this] { platform::FormFaceSave(this, settings_.userIni()); });
}

// keepId selects the row with that id after reloading; 0 or an id not found falls back to the
// first row. Other methods read rows_[currentRow], which relies on the grid rows and rows_ sharing
// indexes.
void ImportColumnsDialog::reload(qint64 keepId) {
    rows_ = loadMatchColumnRows(db_.db());
    grid_->setRowCount(int(rows_.size()));
    int current = 0;
    for (int r = 0; r < rows_.size(); ++r) {
        grid_->setItem(r, 0, new QTableWidgetItem(QString::number(rows_[r].id)));
        grid_->setItem(r, 1, new QTableWidgetItem(rows_[r].item));
        grid_->setItem(r, 2, new QTableWidgetItem(rows_[r].sources));
        if (rows_[r].id == keepId) current = r;
    }
    // adding_ is cleared before the selection is set, so the following setCurrentCell and
    // showCurrent refill the fields.
    adding_ = false;
    // With no rows nothing is selected, and showCurrent blanks the fields because currentRow is
    // out of range.
    if (!rows_.isEmpty()) grid_->setCurrentCell(current, 1);
    showCurrent();
}

void ImportColumnsDialog::showCurrent() {
    // While adding, the blank fields belong to the new row and must not be replaced by whatever
    // row the grid moves to.
    if (adding_) return;
    const int r = grid_->currentRow();
    const bool has = r >= 0 && r < rows_.size();
    order_->setText(has ? QString::number(rows_[r].order) : QString());
    item_->setText(has ? rows_[r].item : QString());
    columns_->setText(has ? rows_[r].sources : QString());
}

void ImportColumnsDialog::dbShowOrderChange(const QString& text) {
    const QString code =
        settings_.userIni().readString(QStringLiteral("Import"), QStringLiteral("MaintenanceCode")).trimmed();
    // An empty configured code never matches, so maintenance is off when the key is absent. Add
    // and delete appear once the order text equals the code and stay shown afterwards. The item
    // field stays editable only while the text matches or an add is in progress.
    const bool maintenance = !code.isEmpty() && text == code;
    if (maintenance) {
        btAdd_->show();
        btDelete_->show();
    }
    item_->setEnabled(maintenance || adding_);
    item_->setReadOnly(!(maintenance || adding_));
}

void ImportColumnsDialog::btSubmitClick() {
    // A blank item name aborts without a message, unlike an invalid column list.
    if (item_->text().trimmed().isEmpty()) return;
    // The column list is normalised first; a list that normalises to nothing is rejected.
    const QString sources = normalizeSynonyms(columns_->text());
    if (sources.isEmpty()) {
        sink_.inform(QStringLiteral("请输入有效的Excel/csv列名"));
        columns_->setFocus();
        return;
    }
    MatchColumnRow row;
    const int r = grid_->currentRow();
    // When adding, row stays default-constructed, so the save creates a row. Otherwise the copy
    // keeps the current row's id and the save updates it.
    if (!adding_ && r >= 0 && r < rows_.size()) row = rows_[r];
    row.item = item_->text().trimmed();
    row.sources = sources;
    // toInt gives 0 for non-numeric text, so a typed maintenance code that is not a number is
    // stored as order 0.
    row.order = order_->text().trimmed().toInt();
    QString error;
    if (!saveMatchColumnRow(db_.db(), row, &error)) {
        sink_.error(error);
        return;
    }
    // Reloads from the database, reselects by row.id and leaves add mode.
    reload(row.id);
}

void ImportColumnsDialog::btAddClick() {
    adding_ = true;
    // clearSelection leaves currentRow unchanged. That is why adding_, not the selection, decides
    // whether submit creates a row.
    grid_->clearSelection();
    item_->clear();
    columns_->clear();
    // textChanged fires only if the text actually changes, so the item field is unlocked
    // explicitly below rather than through dbShowOrderChange.
    order_->setText(QStringLiteral("0"));
    item_->setEnabled(true);
    item_->setReadOnly(false);
    item_->setFocus();
}

void ImportColumnsDialog::btDeleteClick() {
    const int r = grid_->currentRow();
    if (r < 0 || r >= rows_.size()) return;
    QString error;
    // The grid reloads even after a failed delete. Without a keepId, the first row becomes
    // current.
    if (!deleteMatchColumnRow(db_.db(), rows_[r].id, &error)) sink_.error(error);
    reload();
}

}  // namespace batch::ui
