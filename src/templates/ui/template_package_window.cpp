/*
 * Builds a dialog that imports templates from a package file and, when both pages are requested,
 * exports stored templates into a new package. Each page pairs a source list with a chosen list,
 * and the helper functions move entries between them. The chosen names go to TemplatePackages,
 * which runs the import or export and reports progress through a callback that refreshes a label.
 * The import list is read from the chosen file with a PackageReader. The export list is filled
 * from the catalog whenever its tab is shown, and that page stays hidden behind a label until the
 * label is clicked more than 20 times while the window is maximized.
 */
#include "templates/ui/template_package_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/form_face.h"
#include "platform/ui/message_box_sink.h"
#include "store/data_folder.h"
#include "store/settings.h"
#include "templates/catalog.h"
#include "templates/template_manager.h"
#include "templates/ui/picture_window.h"

namespace templates::ui {

namespace {

// The object name is what button() later uses to find the button, so it must match the strings
// used in setImportButtons, setExportListButtons and btBrowseExportClick.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// Returns a snapshot of the item texts in row order; the callers hand it to the package code or
// use it for duplicate checks.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Moves the chosen entry (or else the first) from one list to the other.
void moveOne(QListWidget* from, QListWidget* to, bool sorted) {
    // An empty source is a no-op. Otherwise the current item is used, falling back to row 0 when
    // nothing is current.
    if (from->count() == 0) return;
    QListWidgetItem* it = from->currentItem() ? from->currentItem() : from->item(0);
    const QString text = it->text();
    // The source entry is removed before the duplicate check, so a name already in the target is
    // dropped from the source rather than added twice.
    delete from->takeItem(from->row(it));
    if (texts(to).contains(text)) return;
    to->addItem(text);
    if (sorted) to->sortItems();
}

// Each pass makes row 0 current and moves it; the loop ends because every moveOne call removes one
// source item, even one that is a duplicate.
void moveAll(QListWidget* from, QListWidget* to, bool sorted) {
    while (from->count() > 0) {
        from->setCurrentRow(0);
        moveOne(from, to, sorted);
    }
}

QListWidget* makeList(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(240);
    return l;
}

}  // namespace

// ownSink_ exists only when the services carry no sink; sink_ and packages_ read it during
// initialization, so ownSink_ must be declared before both in the class.
TemplatePackageWindow::TemplatePackageWindow(const TemplateServices& services, Pages pages, QWidget* parent)
    : QDialog(parent),
      services_(services),
      ownSink_(services.sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(services.sink ? services.sink : ownSink_.get()),
      packages_(std::make_unique<TemplatePackages>(*services.db, *services.catalog, *sink_, services.runPath,
                                                   services.settings)) {
    setObjectName(QStringLiteral("TfrmBillImportExport"));
    setWindowTitle(QStringLiteral("导入、导出票据格式"));
    // The maximize button matters because the hidden export panel is revealed only in a maximized
    // window.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(buildImportPage(), QStringLiteral("导入青岚票据模板"));
    // With any other Pages value the export page is never built, so its widgets stay null;
    // loadExistingList and setExportListButtons check for that.
    if (pages == Pages::Both) pages_->addTab(buildExportPage(), QStringLiteral("导出青岚票据模板"));
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("lbProgress"));
    progress_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    progress_->hide();
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pages_, 1);
    lay->addWidget(progress_);
    resize(720, 480);
    // In a QDialog, push buttons default to autoDefault, so Enter would press one of them; turning
    // it off on every button, after both pages exist, stops that.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    // The file choosers are replaceable callables; if one is cleared, the browse handlers behave
    // as if the dialog were cancelled.
    chooseImportFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("请选择票据包文件"), QStringLiteral("dd.qpk"),
                                            QStringLiteral("青岚票据包(*.qpk *.qly)"));
    };
    chooseExportFile = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("导出到文件夹:"), proposed,
                                            QStringLiteral("青岚票据包(*.qpk)"));
    };
    // The list of stored templates is reloaded every time the export tab becomes current, which
    // also drops anything previously moved to the chosen list on the source side.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int i) {
        if (pages_->widget(i) && pages_->widget(i)->objectName() == QLatin1String("TabSheetExport")) loadExistingList();
    });
}

TemplatePackageWindow::~TemplatePackageWindow() = default;

// Import page: choose a file, move entries from the package list to the chosen list, then import.
QWidget* TemplatePackageWindow::buildImportPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetImport"));
    edtImportBillsFile_ = new QLineEdit(page);
    edtImportBillsFile_->setObjectName(QStringLiteral("edtImportBillsFile"));
    edtImportBillsFile_->setReadOnly(true);
    edtImportBillsFile_->setPlaceholderText(QStringLiteral("请选择票据包文件"));
    auto* browse = makeButton(page, "btBrowseImport", QStringLiteral("浏览.."));
    lstImpFrom_ = makeList(page, "lstImpFrom");
    lstImpSel_ = makeList(page, "lstImpSel");
    auto* sel = makeButton(page, "btImpSel", QStringLiteral("->"), QStringLiteral("选中加入导入列表"));
    auto* selAll = makeButton(page, "btImpSelAll", QStringLiteral("->>"), QStringLiteral("全部加入导入列表"));
    auto* clear = makeButton(page, "btImpClear", QStringLiteral("X"), QStringLiteral("清空导入列表"));
    ckUpdateBill_ = new QCheckBox(QStringLiteral("更新旧版本单据"), page);
    ckUpdateBill_->setObjectName(QStringLiteral("ckUpdateBill"));
    // This option is fixed on and cannot be changed, and the option beside it is hidden.
    ckUpdateBill_->setChecked(true);
    ckUpdateBill_->setEnabled(false);
    auto* keepOld = new QCheckBox(QStringLiteral("保留旧版本"), page);
    keepOld->setObjectName(QStringLiteral("ckNewBill"));
    keepOld->hide();
    auto* import = makeButton(page, "btImport", QStringLiteral("3.开始导入(&D)"));
    auto* download = new QLabel(QStringLiteral("<a href=\"#\">网上下载</a>"), page);
    download->setObjectName(QStringLiteral("Label8"));
    auto* done = makeButton(page, "Button1", QStringLiteral("完成退出(&X)"));

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("1.请选择要导入的票据包来源(*.qpk)"), page), 0, 0, 1, 3);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtImportBillsFile_, 1);
    fileRow->addWidget(browse);
    grid->addLayout(fileRow, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("2.票据包中的新格式（双击查看票据）."), page), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("3.选中了要导入的票据列表."), page), 2, 2);
    grid->addWidget(lstImpFrom_, 3, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {sel, selAll, clear}) moves->addWidget(b);
    moves->addStretch(1);
    grid->addLayout(moves, 3, 1);
    grid->addWidget(lstImpSel_, 3, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ckUpdateBill_);
    bottom->addWidget(keepOld);
    bottom->addStretch(1);
    bottom->addWidget(download);
    bottom->addWidget(import);
    bottom->addWidget(done);
    grid->addLayout(bottom, 4, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(browse, &QPushButton::clicked, this, &TemplatePackageWindow::btBrowseImportClick);
    connect(sel, &QPushButton::clicked, this, &TemplatePackageWindow::btImpSelClick);
    connect(selAll, &QPushButton::clicked, this, &TemplatePackageWindow::btImpSelAllClick);
    connect(clear, &QPushButton::clicked, this, &TemplatePackageWindow::btImpClearClick);
    connect(import, &QPushButton::clicked, this, &TemplatePackageWindow::btImportClick);
    connect(done, &QPushButton::clicked, this, &QDialog::close);
    // The dialog closes after the link is activated, whether or not openVendorPage is set.
    connect(download, &QLabel::linkActivated, this, [this] {
        if (services_.openVendorPage) services_.openVendorPage(QStringLiteral("/f_xzzx.asp?type=kddPackage"));
        close();
    });
    connect(lstImpFrom_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { previewFromPackage(it->text()); });
    connect(lstImpSel_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { previewFromPackage(it->text()); });
    // The import buttons stay disabled until loadPackageList succeeds with at least one name; they
    // must already exist as named children here, because setImportButtons dereferences the lookups
    // without a null check.
    setImportButtons(false);
    return page;
}

// Export page: a placeholder label covers the page until constructionClicked swaps it for the
// panel.
QWidget* TemplatePackageWindow::buildExportPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetExport"));
    construction_ = new QLabel(QStringLiteral("\n\n\n\n\n正在建设中.."), page);
    construction_->setObjectName(QStringLiteral("lbConstruction"));
    construction_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The window filters the label's events so that mouse releases on it can be counted.
    construction_->installEventFilter(this);

    exportPanel_ = new QWidget(page);
    exportPanel_->setObjectName(QStringLiteral("pnlExport"));
    listExpExists_ = makeList(exportPanel_, "listExpExists");
    listExpSel_ = makeList(exportPanel_, "ListExpSel");
    auto* sel = makeButton(exportPanel_, "btESelect", QStringLiteral("->"), QStringLiteral("选中导出"));
    auto* selAll = makeButton(exportPanel_, "btESelAll", QStringLiteral("->>"), QStringLiteral("全部导出"));
    auto* clear = makeButton(exportPanel_, "btEClear", QStringLiteral("X"), QStringLiteral("清空选中列表"));
    edtExportFolder_ = new QLineEdit(exportPanel_);
    edtExportFolder_->setObjectName(QStringLiteral("edtExportFolder"));
    edtExportFolder_->setReadOnly(true);
    auto* browse = makeButton(exportPanel_, "btBrowseExport", QStringLiteral("2.浏览.."));
    auto* run = makeButton(exportPanel_, "btExport", QStringLiteral("3.开始导出(&D)"));
    auto* exit = makeButton(exportPanel_, "btExit", QStringLiteral("完成退出(&X)"));
    auto* grid = new QGridLayout(exportPanel_);
    grid->addWidget(new QLabel(QStringLiteral("系统已有票据列表："), exportPanel_), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("1.选中的需要导出的票据："), exportPanel_), 0, 2);
    grid->addWidget(listExpExists_, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {sel, selAll, clear}) moves->addWidget(b);
    moves->addStretch(1);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(listExpSel_, 1, 2);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("导出到文件夹:"), exportPanel_));
    fileRow->addWidget(edtExportFolder_, 1);
    fileRow->addWidget(browse);
    fileRow->addWidget(run);
    fileRow->addWidget(exit);
    grid->addLayout(fileRow, 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    exportPanel_->hide();

    auto* lay = new QVBoxLayout(page);
    lay->addWidget(construction_);
    lay->addWidget(exportPanel_, 1);

    connect(sel, &QPushButton::clicked, this, &TemplatePackageWindow::btESelectClick);
    connect(selAll, &QPushButton::clicked, this, &TemplatePackageWindow::btESelAllClick);
    connect(clear, &QPushButton::clicked, this, &TemplatePackageWindow::btEClearClick);
    connect(browse, &QPushButton::clicked, this, &TemplatePackageWindow::btBrowseExportClick);
    connect(run, &QPushButton::clicked, this, &TemplatePackageWindow::btExportClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    connect(listExpExists_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { previewFromDatabase(it->text()); });
    // Export stays disabled until btBrowseExportClick accepts a .qpk file name.
    run->setEnabled(false);
    setExportListButtons(false);
    return page;
}

// Looks up any descendant button by object name; returns null if no such button exists.
QPushButton* TemplatePackageWindow::button(const QString& name) const { return findChild<QPushButton*>(name); }

void TemplatePackageWindow::setImportButtons(bool on) {
    for (const char* n : {"btImport", "btImpSel", "btImpSelAll", "btImpClear"})
        button(QString::fromLatin1(n))->setEnabled(on);
}

// The null check lets this run when the export page was never built.
void TemplatePackageWindow::setExportListButtons(bool on) {
    for (const char* n : {"btESelect", "btESelAll", "btEClear"})
        if (QPushButton* b = button(QString::fromLatin1(n))) b->setEnabled(on);
}

void TemplatePackageWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Form layout is loaded on every show and saved on close, only when settings are available.
    if (services_.settings) platform::FormFaceLoad(this, services_.settings->userIni());
}

void TemplatePackageWindow::closeEvent(QCloseEvent* event) {
    if (services_.settings) platform::FormFaceSave(this, services_.settings->userIni());
    QDialog::closeEvent(event);
}

bool TemplatePackageWindow::eventFilter(QObject* watched, QEvent* event) {
    // Mouse releases on the placeholder label are consumed here and counted; every other event
    // goes to the base filter.
    if (watched == construction_ && event->type() == QEvent::MouseButtonRelease) {
        constructionClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TemplatePackageWindow::constructionClicked() {
    // The export is kept out of everyday reach.
    ++constructionClicks_;
    // The counter keeps growing while the window is not maximized, so once it is past 20, the next
    // click in a maximized window reveals the panel.
    if (constructionClicks_ > 20 && isMaximized()) {
        construction_->hide();
        exportPanel_->show();
    }
}

// ------------------------------------------------------------------ import

void TemplatePackageWindow::btBrowseImportClick() {
    // The extension check is a case-insensitive substring test, so ".qpk" or ".qly" anywhere in
    // the path is accepted.
    const QString file = chooseImportFile ? chooseImportFile() : QString();
    if (file.isEmpty()) {
        edtImportBillsFile_->clear();
        packageFile_.clear();
        setImportButtons(false);
    }
    if (file.contains(QLatin1String(".qly"), Qt::CaseInsensitive) ||
        file.contains(QLatin1String(".qpk"), Qt::CaseInsensitive)) {
        edtImportBillsFile_->setText(QDir::toNativeSeparators(file));
        packageFile_ = file;
        // Both lists are cleared first because loadPackageList appends to the source list.
        lstImpFrom_->clear();
        lstImpSel_->clear();
        loadPackageList();
        // After loading, the first package entry is moved to the chosen list straight away.
        if (lstImpFrom_->count() > 0) {
            lstImpFrom_->setCurrentRow(0);
            btImpSelClick();
        }
        return;
    }
    // Any other choice leaves no package selected and shows a hint.
    edtImportBillsFile_->clear();
    packageFile_.clear();
    sink_->inform(QStringLiteral("请选择标准的青岚票据包，例如：中国银行进账单.qpk"));
}

// Any read failure, or an empty package, leaves the import buttons disabled. Only a non-empty name
// list enables them.
void TemplatePackageWindow::loadPackageList() {
    PackageReader reader;
    QString why;
    if (!reader.open(packageFile_, &why)) {
        setImportButtons(false);
        sink_->error(TemplatePackages::accessError());
        return;
    }
    const QStringList names = reader.fullNames(&why);
    // fullNames reports failure through why rather than a return value, so a non-empty why counts
    // as an error even if names came back.
    if (!why.isEmpty()) {
        setImportButtons(false);
        sink_->error(TemplatePackages::accessError());
        return;
    }
    lstImpFrom_->addItems(names);
    if (names.isEmpty()) {
        setImportButtons(false);
        sink_->inform(QStringLiteral("抱歉,青岚从包里找不到可用于导入的票据！"));
        return;
    }
    setImportButtons(true);
}

void TemplatePackageWindow::btImpSelClick() { moveOne(lstImpFrom_, lstImpSel_, false); }
void TemplatePackageWindow::btImpSelAllClick() { moveAll(lstImpFrom_, lstImpSel_, false); }

// Clearing also rebuilds the source list from the package, so every entry returns to its starting
// place.
void TemplatePackageWindow::btImpClearClick() {
    lstImpSel_->clear();
    lstImpFrom_->clear();
    if (!packageFile_.isEmpty()) loadPackageList();
}

void TemplatePackageWindow::showProgress(int done, int total) {
    progress_->setText(QStringLiteral("%1/%2").arg(done).arg(total));
    progress_->show();
    progress_->repaint();
    // Pumping events, without user input, lets the label repaint during a long run, while clicks
    // cannot start a second run in the meantime.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TemplatePackageWindow::btImportClick() {
    const QStringList names = texts(lstImpSel_);
    if (names.isEmpty()) {
        sink_->inform(QStringLiteral("请选择要导入的票据！"));
        return;
    }
    // The wait cursor is restored and the progress label hidden once importPackage returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    packages_->importPackage(packageFile_, names, [this](int d, int t) { showProgress(d, t); });
    QApplication::restoreOverrideCursor();
    progress_->hide();
}

void TemplatePackageWindow::previewFromPackage(const QString& fullName) {
    // The package is reopened for each preview, so the preview does not depend on any reader kept
    // from loadPackageList.
    PackageReader reader;
    QString why;
    if (!reader.open(packageFile_, &why)) {
        sink_->error(TemplatePackages::accessError());
        return;
    }
    const auto t = reader.loadTemplate(fullName, &why);
    // A missing template, an empty picture or a failed JPEG check all end in the same message,
    // with why appended on a new line when it has text.
    if (!t || t->picture.isEmpty() || !checkJpegPicture(t->picture, &why)) {
        sink_->inform(QStringLiteral("没有有效的图片文件~") + (why.isEmpty() ? QString() : u'\n' + why));
        return;
    }
    auto* w = new PictureWindow(this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->showPicture(fullName, QImage::fromData(t->picture, "JPG"), QSize(750, 400));
    w->show();
}

// Previews a stored template from its picture file; an empty path from picturePath returns
// silently, and a failed read shows the reader's error text.
void TemplatePackageWindow::previewFromDatabase(const QString& fullName) {
    TemplateManager manager(*services_.db, *services_.catalog, *sink_, services_.runPath);
    const QString path = manager.picturePath(fullName);
    if (path.isEmpty()) return;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        sink_->error(reader.errorString());
        return;
    }
    auto* w = new PictureWindow(this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->showPicture(fullName, image, QSize(750, 400));
    w->show();
}

// ------------------------------------------------------------------ export

void TemplatePackageWindow::loadExistingList() {
    // Returns early when the export page was never built.
    if (!listExpExists_) return;
    listExpExists_->clear();
    QStringList names;
    for (const TemplateInfo& t : services_.catalog->loadTemplates()) names << t.fullName;
    // Names are sorted so they match the sorted chosen list that moveOne keeps on this page.
    names.sort();
    listExpExists_->addItems(names);
    if (names.isEmpty()) {
        setExportListButtons(false);
        sink_->inform(QStringLiteral("系统还没有导入任何的可用票据！"));
        return;
    }
    setExportListButtons(true);
}

void TemplatePackageWindow::btESelectClick() { moveOne(listExpExists_, listExpSel_, true); }
void TemplatePackageWindow::btESelAllClick() { moveAll(listExpExists_, listExpSel_, true); }

// Clearing reloads the stored list, bringing back the entries that moving had removed.
void TemplatePackageWindow::btEClearClick() {
    listExpSel_->clear();
    loadExistingList();
}

void TemplatePackageWindow::btBrowseExportClick() {
    // The suggested file name is derived from the currently chosen names, so choosing names before
    // browsing affects the suggestion.
    const QString file = chooseExportFile ? chooseExportFile(TemplatePackages::proposedPackageName(texts(listExpSel_)))
                                          : QString();
    QPushButton* run = button(QStringLiteral("btExport"));
    if (file.isEmpty()) {
        run->setEnabled(false);
        return;
    }
    if (file.contains(QLatin1String(".qpk"), Qt::CaseInsensitive)) {
        edtExportFolder_->setText(QDir::toNativeSeparators(file));
        // The raw path goes into a property, while the field shows native separators;
        // btExportClick reads the property.
        edtExportFolder_->setProperty("file", file);
        run->setEnabled(true);
        return;
    }
    edtExportFolder_->clear();
    run->setEnabled(false);
    sink_->inform(QStringLiteral("请选择或输入标准的票据包，例如：顺风快递07.qpk、天地达.qpk"));
}

void TemplatePackageWindow::btExportClick() {
    const QStringList names = texts(listExpSel_);
    if (names.isEmpty()) {
        sink_->inform(QStringLiteral("还没有选择要导出的票据格式！"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This relies on btBrowseExportClick having stored a path, since the export button is enabled
    // only after that.
    packages_->exportPackage(edtExportFolder_->property("file").toString(), names,
                             [this](int d, int t) { showProgress(d, t); });
    QApplication::restoreOverrideCursor();
    progress_->hide();
}

}  // namespace templates::ui
