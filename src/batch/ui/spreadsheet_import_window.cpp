/*
 * Runs a spreadsheet import from a dialog. The user picks a file and sheet, every import target
 * with a box gets a combo box of the sheet's column entries, and start copies those choices and
 * the option checkboxes into the SpreadsheetImport object before running it. Target index i in
 * importTargets() is also the binding index in import_. showBindings shows the automatic matches
 * in the boxes, and btReadyMatchClick writes the user's picks back. The opener fixes the scene,
 * which decides which scene-specific box group is visible and bindable. During a run,
 * processEvents in its callbacks lets stop and close act.
 */
#include "batch/ui/spreadsheet_import_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

#include "batch/ui/import_columns_dialog.h"
#include "platform/desktop.h"
#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "store/database.h"
#include "store/settings.h"

namespace batch::ui {

namespace {

const QString kFormats = QStringLiteral(
    "Excel/csv格式要求:\n\n  1、Excel的第一行必须是标题（例如:姓名,电话什么的）;\n\n"
    "  2、Excel的第一行的标题不能含有空单元格，软件遇到空单元格就认为标题列结束;\n\n  3、Excel不能含有合并单元格。");

QCheckBox* check(QWidget* parent, const char* name, const QString& text, bool on) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The boxes editable by typing: a typed text that is no column entry binds nothing.
bool typedBox(const QString& box) {
    return box == QLatin1String("cbGroup") || box == QLatin1String("cbListName") || box == QLatin1String("cbRemark");
}

}  // namespace

SpreadsheetImportWindow::SpreadsheetImportWindow(store::Database& db, store::Settings& settings,
                                                 platform::MessageSink& sink, ImportScene scene, QWidget* parent)
    : QDialog(parent),
      db_(db),
      settings_(settings),
      sink_(sink),
      import_(std::make_unique<SpreadsheetImport>(db.db(), scene)) {
    setObjectName(QStringLiteral("TfrmImport"));
    setWindowTitle(QStringLiteral("青岚软件-收、发件人资料导入"));
    setModal(true);

    // 1: scene
    grpCase_ = new QGroupBox(QStringLiteral("1、导入场景"), this);
    grpCase_->setObjectName(QStringLiteral("grpCase"));
    rdMutiPrint_ = new QRadioButton(QStringLiteral("导入Excel导入到批量打印收件人列表"), grpCase_);
    rdMutiPrint_->setObjectName(QStringLiteral("rdMutiPrint"));
    rdSJR_ = new QRadioButton(QStringLiteral("收发件人批量到地址薄"), grpCase_);
    rdSJR_->setObjectName(QStringLiteral("rdSJR"));
    auto* caseLayout = new QHBoxLayout(grpCase_);
    caseLayout->addWidget(rdMutiPrint_);
    caseLayout->addWidget(rdSJR_);
    caseLayout->addStretch();

    // 2: file and sheet
    auto* label1 = new QLabel(QStringLiteral("2、Excel来源："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setToolTip(QStringLiteral("Excel的第一行必须为列名,遇空列名认为结束~"));
    edFile_ = new QLineEdit(this);
    edFile_->setObjectName(QStringLiteral("ed_file"));
    edFile_->setReadOnly(true);
    auto* btBrowse = button(this, "btBrowse", QStringLiteral("【浏览Excel】"));
    cboWorkSheets_ = new QComboBox(this);
    cboWorkSheets_->setObjectName(QStringLiteral("cboWorkSheets"));
    cboWorkSheets_->setMinimumContentsLength(12);
    auto* label25 = new QLabel(QStringLiteral("<a href=\"#\">对Excel、CSV的格式要求?</a>"), this);
    label25->setObjectName(QStringLiteral("Label25"));
    auto* btColumnCfg = button(this, "btColumnCfg", QStringLiteral("【列匹配规则】"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(label1);
    fileRow->addWidget(edFile_, 1);
    fileRow->addWidget(btBrowse);
    auto* sheetRow = new QHBoxLayout;
    auto* sheetLabel = new QLabel(QStringLiteral("工作表："), this);
    sheetLabel->setBuddy(cboWorkSheets_);
    sheetRow->addWidget(sheetLabel);
    sheetRow->addWidget(cboWorkSheets_);
    sheetRow->addWidget(label25);
    sheetRow->addStretch();
    sheetRow->addWidget(btColumnCfg);

    // Repeat criteria
    auto* group1 = new QGroupBox(QStringLiteral("收件人重复判断依据,勾选表示选中作为判断依据之一"), this);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    ckName_ = check(group1, "ckName", QStringLiteral("单位全称"), true);
    ckContactor_ = check(group1, "ckContactor", QStringLiteral("联系人"), true);
    ckPhone_ = check(group1, "ckPhone", QStringLiteral("联系电话"), true);
    ckJudgeRepeated_ = check(this, "ckJudgeRepeated", QStringLiteral("判断重复"), true);
    ckAlert_ = check(this, "ckAlert", QStringLiteral("发现重复记录弹出提示确认"), false);
    ckReadLog_ = check(this, "ckReadLog", QStringLiteral("完成后自动弹出查看导入日志"), true);
    auto* g1 = new QHBoxLayout(group1);
    g1->addWidget(ckName_);
    g1->addWidget(ckContactor_);
    g1->addWidget(ckPhone_);
    g1->addStretch();
    auto* optRow = new QHBoxLayout;
    optRow->addWidget(ckJudgeRepeated_);
    optRow->addWidget(ckAlert_);
    optRow->addWidget(ckReadLog_);
    optRow->addStretch();

    // 3: the item boxes
    auto* grpMatch = new QGroupBox(QStringLiteral("3、匹配Excel列"), this);
    grpMatch->setObjectName(QStringLiteral("GroupBox3"));
    grpAddr_ = new QGroupBox(QStringLiteral("地址薄-专有项目"), this);
    grpAddr_->setObjectName(QStringLiteral("grpAddr"));
    grpMutiPrint_ = new QGroupBox(QStringLiteral("批量打印-专有项目"), this);
    grpMutiPrint_->setObjectName(QStringLiteral("grpMutiPrint"));
    auto* matchGrid = new QGridLayout(grpMatch);
    auto* addrGrid = new QGridLayout(grpAddr_);
    auto* listGrid = new QGridLayout(grpMutiPrint_);
    int nMatch = 0, nAddr = 0, nList = 0;
    // Targets without a box name get no widget and keep only automatic binding. The others go to
    // the shared, address-book or batch-list group by their scenes value. Each group counts its
    // own boxes in n and places two label/box pairs per row (one in the address-book group), each
    // pair using three grid columns. Example: the fifth shared box has n=4, so r=2 and c=0; the
    // fourth has n=3, so r=1 and c=3.
    for (const ImportTarget& t : importTargets()) {
        if (t.box.isEmpty()) continue;
        QGroupBox* g = t.scenes == ImportTarget::Both ? grpMatch : t.scenes == ImportTarget::Book ? grpAddr_ : grpMutiPrint_;
        QGridLayout* grid = g == grpMatch ? matchGrid : g == grpAddr_ ? addrGrid : listGrid;
        int& n = g == grpMatch ? nMatch : g == grpAddr_ ? nAddr : nList;
        const int perRow = g == grpAddr_ ? 1 : 2;
        auto* cb = new QComboBox(g);
        cb->setObjectName(t.box);
        // Only the group, list name and remark boxes accept typed text.
        cb->setEditable(typedBox(t.box));
        cb->setMinimumContentsLength(10);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* label = new QLabel(t.label, g);
        label->setBuddy(cb);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int r = n / perRow, c = (n % perRow) * 3;
        grid->addWidget(label, r, c);
        grid->addWidget(cb, r, c + 1);
        // Only the unit-type box gets the 固定 checkbox in its pair's third column. While it is
        // checked, the box offers fixed unit types instead of columns (see ckTypeClick).
        if (t.box == QLatin1String("cbACCType")) {
            ckType_ = check(g, "ckType", QStringLiteral("固定"), true);
            grid->addWidget(ckType_, r, c + 2);
        }
        boxes_.insert(t.box, cb);
        ++n;
    }
    // Both checkbox states persist in the config under their own names as "1" or "0" and are
    // restored here.
    ckOrderIDOn_ = check(grpMutiPrint_, "ckOrderIDOn", QStringLiteral("订单号"),
                         settings_.getConfigByname(QStringLiteral("ckOrderIDOn")) == QLatin1String("1"));
    ckMemeberIDOn_ = check(grpMutiPrint_, "ckMemeberIDOn", QStringLiteral("会员名"),
                           settings_.getConfigByname(QStringLiteral("ckMemeberIDOn")) == QLatin1String("1"));
    ckOrderIDOn_->setToolTip(QStringLiteral("确保Excel中有\"订单编号\"列才有效"));
    ckMemeberIDOn_->setToolTip(QStringLiteral("确保Excel中有\"会员名\"列才有效"));
    // These two checkboxes go on the row after the last batch-list box, in the box columns of the
    // two pairs. With nList=5 the boxes fill rows 0 to 2 and (5+1)/2=3; with nList=4 they fill
    // rows 0 and 1 and (4+1)/2=2.
    listGrid->addWidget(ckOrderIDOn_, (nList + 1) / 2, 1);
    listGrid->addWidget(ckMemeberIDOn_, (nList + 1) / 2, 4);

    // 4: run
    btStart_ = button(this, "btStart", QStringLiteral("4、【开始导入】(&M)"));
    btStart_->setEnabled(false);
    btStopIt_ = button(this, "btStopIt", QStringLiteral("中止导入"));
    btStopIt_->setEnabled(false);
    btLog_ = button(this, "btLog", QStringLiteral("查看日志(&L)"));
    btLog_->setEnabled(false);
    auto* btHidden = button(this, "btHidden", QStringLiteral("关  闭(&X)"));
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(btStart_);
    runRow->addWidget(btStopIt_);
    runRow->addWidget(btLog_);
    runRow->addStretch();
    runRow->addWidget(btHidden);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->hide();
    lblResult_ = new QStatusBar(this);
    lblResult_->setObjectName(QStringLiteral("lblResult"));
    lblResult_->setSizeGripEnabled(false);

    auto* main = new QVBoxLayout(this);
    main->addWidget(grpCase_);
    main->addLayout(fileRow);
    main->addLayout(sheetRow);
    main->addWidget(group1);
    main->addLayout(optRow);
    main->addWidget(grpMatch);
    main->addWidget(grpAddr_);
    main->addWidget(grpMutiPrint_);
    main->addLayout(runRow);
    main->addWidget(progress_);
    main->addWidget(lblResult_);

    connect(rdMutiPrint_, &QRadioButton::clicked, this, [this] { setScene(ImportScene::Receivers); });
    connect(rdSJR_, &QRadioButton::clicked, this, [this] { setScene(ImportScene::AddressBook); });
    connect(btBrowse, &QPushButton::clicked, this, &SpreadsheetImportWindow::browse);
    // activated fires only on a user pick, so the setCurrentIndex in openFile does not reload the
    // sheet.
    connect(cboWorkSheets_, &QComboBox::activated, this, &SpreadsheetImportWindow::cboWorkSheetsSelect);
    connect(label25, &QLabel::linkActivated, this, [this] { sink_.inform(kFormats); });
    connect(btColumnCfg, &QPushButton::clicked, this, [this] {
        ImportColumnsDialog dlg(db_, settings_, sink_, this);
        dlg.exec();
    });
    connect(ckJudgeRepeated_, &QCheckBox::clicked, this, &SpreadsheetImportWindow::setJudgeRepeated);
    connect(ckType_, &QCheckBox::clicked, this, &SpreadsheetImportWindow::ckTypeClick);
    connect(ckOrderIDOn_, &QCheckBox::clicked, this, [this](bool on) {
        settings_.setConfigByname(QStringLiteral("ckOrderIDOn"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(ckMemeberIDOn_, &QCheckBox::clicked, this, [this](bool on) {
        settings_.setConfigByname(QStringLiteral("ckMemeberIDOn"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(btStart_, &QPushButton::clicked, this, &SpreadsheetImportWindow::btStartClick);
    connect(btStopIt_, &QPushButton::clicked, this, &SpreadsheetImportWindow::btStopItClick);
    connect(btLog_, &QPushButton::clicked, this, [this] {
        if (!platform::openDocument(logPath())) sink_.error(QStringLiteral("无法打开日志文件：") + logPath());
    });
    connect(btHidden, &QPushButton::clicked, this, &QDialog::close);

    // The opener fixes the scene.
    (scene == ImportScene::Receivers ? rdMutiPrint_ : rdSJR_)->setChecked(true);
    // The scene group is disabled after the opener's radio button is checked, so the scene cannot
    // change later. setScene then shows the matching box group.
    grpCase_->setEnabled(false);
    setScene(scene);
    // The list's groups until a file gives the columns.
    {
        // Until a file is opened, the list-name box offers 全部列表 plus the distinct group names
        // already in ReceiverList; if the query fails, only 全部列表 remains. Opening a file replaces
        // these entries, because LoadExcelColumn2ComboxList clears every box except a fixed
        // unit-type box.
        auto* cb = boxes_.value(QStringLiteral("cbListName"));
        cb->addItem(QStringLiteral("全部列表"));
        QSqlQuery q(db_.db());
        if (q.exec(QStringLiteral("SELECT DISTINCT \"批打分组\" FROM ReceiverList ORDER BY \"批打分组\"")))
            while (q.next()) cb->addItem(q.value(0).toString().trimmed());
    }
    // With the fixed checkbox on by default, this fills the unit-type box with the two fixed
    // values.
    ckTypeClick();
    platform::FormFaceLoad(this, settings_.userIni());
}

SpreadsheetImportWindow::~SpreadsheetImportWindow() = default;

QString SpreadsheetImportWindow::logPath() const {
    return QDir(settings_.runPath()).filePath(SpreadsheetImport::logFileName());
}

QComboBox* SpreadsheetImportWindow::box(const QString& name) const { return boxes_.value(name); }

// The three criteria always end up equal to the master box, so unchecking repeat judging clears
// all of them.
void SpreadsheetImportWindow::setJudgeRepeated(bool on) {
    ckJudgeRepeated_->setChecked(on);
    for (QCheckBox* c : {ckName_, ckContactor_, ckPhone_}) c->setChecked(on);
}

// With a file open, a scene change reruns the automatic match and refreshes the boxes, since the
// bindable targets differ per scene.
void SpreadsheetImportWindow::setScene(ImportScene scene) {
    import_->setScene(scene);
    grpMutiPrint_->setVisible(scene == ImportScene::Receivers);
    grpAddr_->setVisible(scene == ImportScene::AddressBook);
    if (import_->isOpen()) {
        import_->autoMatch();
        LoadExcelColumn2ComboxList();
    }
}

void SpreadsheetImportWindow::browse() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择Excel数据文件"), QString(),
        QStringLiteral("Excel(*.xls *.xlsx *.csv *.xlw *.et *.ods *.txt);;Excel(*.xlsx);;Excel(*.xls);;"
                       "Excel(*.csv *.txt);;WPS Excel(*.et);;ODS(*.ods)"));
    if (!path.isEmpty()) openFile(path);
}

// The old sheet list is cleared first. On failure the boxes are still refilled, so the previous
// file's columns are dropped, and start stays disabled.
void SpreadsheetImportWindow::openFile(const QString& path) {
    btLog_->setEnabled(false);
    edFile_->setText(QDir::toNativeSeparators(path));
    QString error;
    cboWorkSheets_->clear();
    if (!import_->openFile(path, &error)) {
        btStart_->setEnabled(false);
        LoadExcelColumn2ComboxList();
        sink_.error(QStringLiteral("EXCEL导入错误,") + error);
        return;
    }
    cboWorkSheets_->addItems(import_->sheetNames());
    cboWorkSheets_->setCurrentIndex(import_->sheet());
    LoadExcelColumn2ComboxList();
    // Called after the boxes are refilled. An unfixed unit-type box then gets the columns with
    // nothing chosen, and btReadyMatchClick copies every box's choice into the bindings.
    ckTypeClick();
    btStart_->setEnabled(true);
    lblResult_->showMessage(QStringLiteral("已读取工作表[%1]，标题在第%2行")
                                .arg(cboWorkSheets_->currentText())
                                .arg(import_->titleRow()));
}

void SpreadsheetImportWindow::cboWorkSheetsSelect(int index) {
    if (!import_->isOpen()) return;
    QString error;
    if (!import_->chooseSheet(index, &error)) {
        btStart_->setEnabled(false);
        sink_.error(QStringLiteral("EXCEL导入错误,") + error);
        return;
    }
    LoadExcelColumn2ComboxList();
    ckTypeClick();
    btStart_->setEnabled(true);
}

void SpreadsheetImportWindow::LoadExcelColumn2ComboxList() {
    // Every box starts with an empty entry, so index 0 means unbound. A fixed unit-type box keeps
    // its two values.
    QStringList entries{QString()};
    for (const ColumnEntry& e : import_->columns()) entries << e.text();
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
        if (it.key() == QLatin1String("cbACCType") && ckType_->isChecked()) continue;
        it.value()->clear();
        it.value()->addItems(entries);
    }
    showBindings();
    // A sheet whose first row gives no usable titles leaves only the empty entry in the boxes, and
    // a message names the sheet.
    if (import_->isOpen() && import_->columns().isEmpty())
        sink_.inform(QStringLiteral("Excel的[%1]没有可识别的列(表格第一行必须为非空的列标题，比如：联系人,电话..)!")
                         .arg(cboWorkSheets_->currentText()));
}

void SpreadsheetImportWindow::showBindings() {
    const auto& targets = importTargets();
    for (int i = 0; i < int(targets.size()); ++i) {
        QComboBox* cb = boxes_.value(targets[i].box);
        // Targets without a box, and the fixed unit-type box, keep their contents. A negative
        // binding selects the empty entry, and an entry text that findText cannot find (-1) also
        // falls back to index 0.
        if (!cb || (targets[i].box == QLatin1String("cbACCType") && ckType_->isChecked())) continue;
        const int column = import_->binding(i);
        cb->setCurrentIndex(column < 0 ? 0 : std::max(0, cb->findText(import_->entryOfColumn(column))));
    }
}

void SpreadsheetImportWindow::ckTypeClick() {
    QComboBox* cb = boxes_.value(QStringLiteral("cbACCType"));
    cb->clear();
    // Checked: the two fixed unit types, with the first chosen. Unchecked with a file named: the
    // column entries with nothing chosen, then the bindings are reread from the boxes. Unchecked
    // with no file: the box stays empty.
    if (ckType_->isChecked()) {
        cb->addItems({QStringLiteral("往来单位"), QStringLiteral("我方单位")});
        cb->setCurrentIndex(0);
    } else if (!edFile_->text().isEmpty()) {
        QStringList entries{QString()};
        for (const ColumnEntry& e : import_->columns()) entries << e.text();
        cb->addItems(entries);
        cb->setCurrentIndex(-1);
        btReadyMatchClick();
    }
}

void SpreadsheetImportWindow::btReadyMatchClick() {
    const auto& targets = importTargets();
    for (int i = 0; i < int(targets.size()); ++i) {
        if (targets[i].box.isEmpty()) continue;  // order number and member keep the automatic binding
        QComboBox* cb = boxes_.value(targets[i].box);
        // A target counts only if its scenes flags include the current scene. Targets outside it,
        // and those whose box is not found, are bound to -1, so hidden boxes cannot feed the run.
        const bool inScene = targets[i].scenes & (import_->scene() == ImportScene::AddressBook ? ImportTarget::Book
                                                                                             : ImportTarget::List);
        import_->setBinding(i, cb && inScene ? import_->columnOfEntry(cb->currentText()) : -1);
    }
}

void SpreadsheetImportWindow::btStartClick() {
    // Does nothing without an open file or during a run; the running_ check stops a second start
    // re-entering through processEvents.
    if (!import_->isOpen() || running_) return;
    // Bindings are rebuilt from the boxes just before running, so hand edits made since the last
    // refresh count.
    btReadyMatchClick();
    stop_ = false;
    running_ = true;
    btStopIt_->setEnabled(true);
    btStart_->setEnabled(false);
    ImportOptions& o = import_->options();
    o.byName = ckName_->isChecked();
    o.byContact = ckContactor_->isChecked();
    o.byPhone = ckPhone_->isChecked();
    o.judgeRepeated = ckJudgeRepeated_->isChecked();
    o.alert = ckAlert_->isChecked();
    o.orderIdOn = ckOrderIDOn_->isChecked();
    o.memberIdOn = ckMemeberIDOn_->isChecked();
    o.unitTypeFixed = ckType_->isChecked();
    o.unitType = boxes_.value(QStringLiteral("cbACCType"))->currentText();
    // MaxRows comes from [Import] in the user ini, with 6000 as the default and 1 as the floor.
    o.maxRows = std::max(1, settings_.userIni().readInteger(QStringLiteral("Import"), QStringLiteral("MaxRows"), 6000));
    lblResult_->showMessage(QStringLiteral("正在验证数据文件有效性！"));
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->show();
    // The bar runs from 0 to 1000, so a fraction of 0.25 shows as 250. processEvents here and in
    // the stop check keeps the window painting and lets the stop button set stop_ mid-run.
    auto tick = [this](const ImportProgress& p) {
        progress_->setValue(int(p.fraction * 1000));
        lblResult_->showMessage(QStringLiteral("正在导入第%1行，已导入%2条，跳过%3条").arg(p.row).arg(p.stored).arg(p.skipped));
        QCoreApplication::processEvents();
    };
    result_ = import_->run(sink_, logPath(), tick, [this] {
        QCoreApplication::processEvents();
        return stop_;
    });
    running_ = false;
    btStopIt_->setEnabled(false);
    // A run that never started or that hit a write error leaves the dialog open with start enabled
    // again. The status text and log button are updated only if the run actually ran.
    if (!result_.ran || !result_.writeError.isEmpty()) {  // the run said why; the clerk may free room and go on
        progress_->hide();
        btStart_->setEnabled(true);
        if (result_.ran) {
            lblResult_->showMessage(result_.endText.trimmed());
            btLog_->setEnabled(true);
        }
        return;
    }
    progress_->setValue(progress_->maximum());
    progress_->hide();
    lblResult_->showMessage(result_.endText.trimmed());
    btLog_->setEnabled(true);
    btStart_->setEnabled(true);
    // With automatic log viewing on, the result text is shown only if the log cannot be opened.
    if (ckReadLog_->isChecked()) {
        if (!platform::openDocument(logPath())) sink_.inform(result_.endText, QStringLiteral("导入结束"));
    } else {
        sink_.inform(result_.endText, QStringLiteral("导入结束"));
    }
    // Only a completed run closes the dialog, with the Accepted result.
    accept();
}

void SpreadsheetImportWindow::btStopItClick() {
    // Start stays disabled until the run returns; the run reads stop_ at its next check.
    btStopIt_->setEnabled(false);
    btStart_->setEnabled(false);
    stop_ = true;
}

void SpreadsheetImportWindow::closeEvent(QCloseEvent* e) {
    // Closing during a run only requests a stop and keeps the window open. The layout is saved on
    // a real close only.
    if (running_) {  // the run asks first
        btStopItClick();
        e->ignore();
        return;
    }
    platform::FormFaceSave(this, settings_.userIni());
    QDialog::closeEvent(e);
}

void openSpreadsheetImport(store::Database& db, store::Settings& settings, platform::MessageSink& sink,
                           ImportScene scene, QWidget* parent) {
    // Shown modally on the stack; the call returns after the dialog closes and nothing outlives
    // it.
    SpreadsheetImportWindow w(db, settings, sink, scene, parent);
    // Into the batch list a returning customer gets a slip every day.
    if (scene == ImportScene::Receivers) w.setJudgeRepeated(false);
    w.exec();
}

}  // namespace batch::ui
