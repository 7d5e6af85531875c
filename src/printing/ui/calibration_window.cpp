/*
 * A modal dialog for setting each bill template's overall print offset, paper size, fill-in area
 * size and paper feed direction. The template list comes from the calibration store. Selecting an
 * entry loads its values into the fields through loadParam and showValues. Almost every edit is
 * written back at once through save(): a finished edit, an arrow click or a feed-direction change
 * each triggers it. A measured error from a printed calibration sheet is applied either to the
 * current template through moveBy or to every template with the same feed through the store's
 * shiftSameFeed. g_open tracks the live window for openWindow.
 */
#include "printing/ui/calibration_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "platform/ui/message_box_sink.h"
#include "printing/ui/print_preview_window.h"
#include "store/database.h"
#include "store/settings.h"

namespace printing::ui {

namespace {

// kSaved and kUnchanged serve both as message-box texts and as window titles after silent saves.
const QString kHint = QStringLiteral("提示");
const QString kSaved = QStringLiteral("票据整体属性修改成功！");
const QString kUnchanged = QStringLiteral("票据整体属性没有变动！");

// The validator accepts up to five digits, with a leading minus only when negative is set, and it
// also accepts an empty text, so readField still decides what is valid. The validator is parented
// to the field and is deleted with it.
QLineEdit* numberField(QWidget* parent, const char* name, bool negative) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Whole numbers only: a typed "." never reaches the field.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(negative ? QStringLiteral("-?\\d{0,5}") : QStringLiteral("\\d{0,5}")), e));
    e->setMaximumWidth(80);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Auto-repeat is off, so holding an arrow moves one step; each step saves.
QToolButton* arrow(QWidget* parent, const char* name, Qt::ArrowType type, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(type);
    b->setToolTip(tip);
    b->setAutoRepeat(false);
    return b;
}

// A length typed in millimetres with at most one decimal, as tenths.
std::optional<int> millimetresToTenths(const QString& text) {
    // Empty text means zero. Text that is not a number, or that is beyond ±300 mm, gives nullopt.
    // For example, "-1.5" becomes -15 tenths and "2" becomes 20.
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double mm = t.toDouble(&ok);
    if (!ok || !std::isfinite(mm) || std::abs(mm) > 300) return std::nullopt;
    return int(std::lround(mm * 10));
}

}  // namespace

namespace {
// The QPointer goes null when the dialog is destroyed, so openWindow returns null once no
// calibration window exists.
QPointer<CalibrationWindow> g_open;
}

CalibrationWindow* CalibrationWindow::openWindow() { return g_open.data(); }

// The window lives on the stack; exec blocks until it closes, and it is destroyed on return.
void openCalibrationWindow(const CalibrationContext& context, QWidget* parent, int templateId) {
    CalibrationWindow w(context, templateId, parent);
    w.exec();
}

// Without a sink in the context, the window owns a message-box sink and sink_ points at it;
// otherwise sink_ borrows the context's sink. With no database in the context, the store gets a
// default QSqlDatabase.
CalibrationWindow::CalibrationWindow(const CalibrationContext& context, int templateId, QWidget* parent)
    : QDialog(parent),
      ctx_(context),
      ownSink_(context.sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(context.sink ? context.sink : ownSink_.get()),
      store_(context.db ? context.db->db() : QSqlDatabase()),
      requestedId_(templateId) {
    setObjectName(QStringLiteral("TfrmPrintOffset"));
    setWindowTitle(QStringLiteral("打印整体偏移调整"));
    g_open = this;
    setModal(true);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("listCheckTypeName"));
    list_->setMinimumWidth(220);

    auto* top = new QLabel(this);
    top->setObjectName(QStringLiteral("lbWebLink"));
    top->setText(QStringLiteral("<a href=\"#\">>>到青岚网站看看推荐的整体偏移设置</a>"));
    // The link is only shown when the context can open the vendor page; its query carries the
    // current kind name.
    top->setVisible(bool(ctx_.openVendorPage));
    connect(top, &QLabel::linkActivated, this, [this] {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("rail"), QStringLiteral("prtmatch.asp"));
        q.addQueryItem(QStringLiteral("type"), typeName_);
        if (ctx_.openVendorPage) ctx_.openVendorPage(QStringLiteral("/f_khzx.asp"), q);
    });

    // Offsets.
    auto* gMove = new QGroupBox(QStringLiteral("票据整体打印偏移( 负号表示相反方向 )"), this);
    lbTypeName_ = label(gMove, QStringLiteral("请左侧选择要设定单据种类"), "lbTypeName");
    lbTypeName_->setStyleSheet(QStringLiteral("color: #0000c0; font-weight: bold"));
    xMove_ = numberField(gMove, "XMove", true);
    yMove_ = numberField(gMove, "YMove", true);
    lbMoveX_ = label(gMove, QString(), "lbMoveX");
    lbMoveY_ = label(gMove, QString(), "lbMoveY");
    xMove_->setToolTip(QStringLiteral("正数向右，负数向左；每次点击箭头移动1毫米"));
    yMove_->setToolTip(QStringLiteral("正数向下，负数向上；每次点击箭头移动1毫米"));
    auto* upDown1 = new QWidget(gMove);
    upDown1->setObjectName(QStringLiteral("UpDown1"));
    auto* left = arrow(upDown1, "UpDown1Left", Qt::LeftArrow, QStringLiteral("向左移1毫米"));
    auto* right = arrow(upDown1, "UpDown1Right", Qt::RightArrow, QStringLiteral("向右移1毫米"));
    auto* l1 = new QHBoxLayout(upDown1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->setSpacing(0);
    l1->addWidget(left);
    l1->addWidget(right);
    auto* upDown2 = new QWidget(gMove);
    upDown2->setObjectName(QStringLiteral("UpDown2"));
    auto* up = arrow(upDown2, "UpDown2Up", Qt::UpArrow, QStringLiteral("向上移1毫米"));
    auto* down = arrow(upDown2, "UpDown2Down", Qt::DownArrow, QStringLiteral("向下移1毫米"));
    auto* l2 = new QHBoxLayout(upDown2);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->setSpacing(0);
    l2->addWidget(up);
    l2->addWidget(down);
    auto* gm = new QGridLayout(gMove);
    gm->addWidget(lbTypeName_, 0, 0, 1, 5);
    gm->addWidget(label(gMove, QStringLiteral("整体打印右移：")), 1, 0);
    gm->addWidget(xMove_, 1, 1);
    gm->addWidget(upDown1, 1, 2);
    gm->addWidget(label(gMove, QStringLiteral("(0.1毫米)")), 1, 3);
    gm->addWidget(lbMoveX_, 1, 4);
    gm->addWidget(label(gMove, QStringLiteral("整体打印下移：")), 2, 0);
    gm->addWidget(yMove_, 2, 1);
    gm->addWidget(upDown2, 2, 2);
    gm->addWidget(label(gMove, QStringLiteral("(0.1毫米)")), 2, 3);
    gm->addWidget(lbMoveY_, 2, 4);
    gm->setColumnStretch(4, 1);

    // Calibration sheet and the measured error.
    auto* gSheet = new QGroupBox(QStringLiteral("校准页（打印后放在票据上量出偏差）"), this);
    auto* btSheet = new QPushButton(QStringLiteral("打印校准页"), gSheet);
    btSheet->setObjectName(QStringLiteral("btPrintSheet"));
    // The sheet button needs both a print target and a catalog, since printSheet dereferences
    // both.
    btSheet->setEnabled(ctx_.print && ctx_.catalog);
    errX_ = new QLineEdit(gSheet);
    errX_->setObjectName(QStringLiteral("edtErrX"));
    errY_ = new QLineEdit(gSheet);
    errY_->setObjectName(QStringLiteral("edtErrY"));
    for (QLineEdit* e : {errX_, errY_}) {
        // The measured error takes an optional minus, up to three digits and at most one decimal,
        // matching what millimetresToTenths expects.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,3}(\\.\\d?)?")), e));
        e->setMaximumWidth(70);
        e->setAlignment(Qt::AlignRight);
    }
    errX_->setToolTip(QStringLiteral("打印内容要向右移填正数，向左移填负数"));
    errY_->setToolTip(QStringLiteral("打印内容要向下移填正数，向上移填负数"));
    ckApplyAll_ = new QCheckBox(QStringLiteral("应用到同一打印机的所有模板"), gSheet);
    ckApplyAll_->setObjectName(QStringLiteral("ckApplyAll"));
    ckApplyAll_->setToolTip(QStringLiteral("偏差来自打印机本身时，同一台打印机打印的每个模板都偏一样多；\n"
                                           "只调整与当前模板进纸方向相同的模板（含隐藏的模板）"));
    // Every bill goes to the bound bill printer: its error is every template's.
    ckApplyAll_->setChecked(ctx_.settings &&
                            !ctx_.settings->getConfigByname(QStringLiteral("DefaultPrinter")).trimmed().isEmpty());
    auto* btErr = new QPushButton(QStringLiteral("按测量误差调整"), gSheet);
    btErr->setObjectName(QStringLiteral("btApplyError"));
    lbErrResult_ = label(gSheet, QString(), "lbErrResult");
    lbErrResult_->setStyleSheet(QStringLiteral("color: #006000"));
    auto hint = [gSheet](const QString& text) {
        QLabel* l = label(gSheet, text);
        l->setStyleSheet(QStringLiteral("color: #606060"));
        return l;
    };
    auto* gs = new QGridLayout(gSheet);
    gs->addWidget(btSheet, 0, 0, 1, 2);
    gs->addWidget(hint(QStringLiteral("把校准页叠在票据上，量出打印内容还需移动多少毫米：")), 0, 2, 1, 3);
    gs->addWidget(label(gSheet, QStringLiteral("还需右移：")), 1, 0);
    gs->addWidget(errX_, 1, 1);
    gs->addWidget(label(gSheet, QStringLiteral("毫米")), 1, 2);
    gs->addWidget(hint(QStringLiteral("向右为正，向左填负数（例如 -1.5）")), 1, 3, 1, 2);
    gs->addWidget(label(gSheet, QStringLiteral("还需下移：")), 2, 0);
    gs->addWidget(errY_, 2, 1);
    gs->addWidget(label(gSheet, QStringLiteral("毫米")), 2, 2);
    gs->addWidget(hint(QStringLiteral("向下为正，向上填负数")), 2, 3, 1, 2);
    gs->addWidget(ckApplyAll_, 3, 0, 1, 4);
    gs->addWidget(btErr, 3, 4);
    gs->addWidget(lbErrResult_, 4, 0, 1, 5);
    gs->setColumnStretch(3, 1);

    // Feed direction.
    auto* gDir = new QGroupBox(QStringLiteral("打印机进纸方向（平推一般是纵向）"), this);
    rdZX_ = new QRadioButton(QStringLiteral("纵向"), gDir);
    rdZX_->setObjectName(QStringLiteral("rdZX"));
    rdHX_ = new QRadioButton(QStringLiteral("横向"), gDir);
    rdHX_->setObjectName(QStringLiteral("rdHX"));
    rdZX_->setChecked(true);
    auto* picZX = label(gDir, QStringLiteral("<a href=\"zx\">纵向进纸图示</a>"), "lbPicZX");
    auto* picHX = label(gDir, QStringLiteral("<a href=\"hx\">横向进纸图示</a>"), "lbPicHX");
    connect(picZX, &QLabel::linkActivated, this, [this] { showFeedPicture(false); });
    connect(picHX, &QLabel::linkActivated, this, [this] { showFeedPicture(true); });
    auto* gd = new QHBoxLayout(gDir);
    gd->addWidget(rdZX_);
    gd->addWidget(picZX);
    gd->addSpacing(24);
    gd->addWidget(rdHX_);
    gd->addWidget(picHX);
    gd->addStretch();

    // Paper.
    auto* gPaper = new QGroupBox(QStringLiteral("票据实际大小( 影响预览效果，不影响打印效果)"), this);
    pWidth_ = numberField(gPaper, "edtPWidth", false);
    pHeight_ = numberField(gPaper, "edtPHeight", false);
    lbWidth_ = label(gPaper, QString(), "lbWidth");
    lbHeight_ = label(gPaper, QString(), "lbHeight");
    auto* gp = new QGridLayout(gPaper);
    gp->addWidget(label(gPaper, QStringLiteral("票面宽：")), 0, 0);
    gp->addWidget(pWidth_, 0, 1);
    gp->addWidget(label(gPaper, QStringLiteral("(0.1毫米)")), 0, 2);
    gp->addWidget(lbWidth_, 0, 3);
    gp->addWidget(label(gPaper, QStringLiteral("票面高：")), 1, 0);
    gp->addWidget(pHeight_, 1, 1);
    gp->addWidget(label(gPaper, QStringLiteral("(0.1毫米)")), 1, 2);
    gp->addWidget(lbHeight_, 1, 3);
    gp->setColumnStretch(3, 1);

    // Fill-in area.
    auto* gArea = new QGroupBox(QStringLiteral("软件填开界面大小（影响填单界面，不影响打印效果）"), this);
    tWidth_ = numberField(gArea, "edtTWidth", false);
    tHeight_ = numberField(gArea, "edtTHeight", false);
    for (QLineEdit* e : {tWidth_, tHeight_}) {
        e->setReadOnly(true);
        e->setToolTip(QStringLiteral("双击后可修改"));
        // The area fields start read-only; eventFilter toggles them on double-click.
        e->installEventFilter(this);
    }
    auto* ga = new QGridLayout(gArea);
    ga->addWidget(label(gArea, QStringLiteral("界面宽：")), 0, 0);
    ga->addWidget(tWidth_, 0, 1);
    ga->addWidget(label(gArea, QStringLiteral("(像素)")), 0, 2);
    ga->addWidget(label(gArea, QStringLiteral("界面高：")), 1, 0);
    ga->addWidget(tHeight_, 1, 1);
    ga->addWidget(label(gArea, QStringLiteral("(像素)")), 1, 2);
    ga->setColumnStretch(3, 1);

    auto* btDesign = new QPushButton(QStringLiteral("整体上差不多，我要调整某单项的打印位置"), this);
    btDesign->setObjectName(QStringLiteral("btDesign"));
    btDesign->setEnabled(bool(ctx_.runDesign));
    auto* btPreview = new QPushButton(QStringLiteral("预览"), this);
    btPreview->setObjectName(QStringLiteral("btPreview"));
    btPreview->setEnabled(ctx_.catalog && ctx_.db);
    auto* btSave = new QPushButton(QStringLiteral("保存整体设置"), this);
    btSave->setObjectName(QStringLiteral("btSaveMove"));
    auto* btClose = new QPushButton(QStringLiteral("结束设置"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btSave->setDefault(true);

    auto* right_ = new QVBoxLayout;
    right_->addWidget(top);
    right_->addWidget(gMove);
    right_->addWidget(gSheet);
    right_->addWidget(gDir);
    right_->addWidget(gPaper);
    right_->addWidget(gArea);
    right_->addWidget(btDesign);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btPreview);
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btClose);
    right_->addLayout(buttons);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(list_);
    lay->addLayout(right_, 1);

    // On creation the paper fields show the default paper.
    pWidth_->setText(QStringLiteral("2300"));
    pHeight_->setText(QStringLiteral("1270"));
    refreshLabels();

    // The fill-in area fields are not in this list, so their edits are saved only along with
    // another save. The modified flag is cleared before saving, so a later editingFinished without
    // new typing, such as the focus loss after Return, does not save a second time.
    for (QLineEdit* e : {xMove_, yMove_, pWidth_, pHeight_}) {
        connect(e, &QLineEdit::textChanged, this, &CalibrationWindow::refreshLabels);
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (e->isModified()) {
                e->setModified(false);
                saveSilently();
            }
        });
    }
    // Each arrow moves 10 tenths, which is 1 mm.
    connect(left, &QToolButton::clicked, this, [this] { moveBy(-10, 0); });
    connect(right, &QToolButton::clicked, this, [this] { moveBy(10, 0); });
    connect(up, &QToolButton::clicked, this, [this] { moveBy(0, -10); });
    connect(down, &QToolButton::clicked, this, [this] { moveBy(0, 10); });
    connect(list_, &QListWidget::itemClicked, this, [this] { loadParam(); });
    connect(rdZX_, &QRadioButton::clicked, this, [this] { saveSilently(); });
    connect(rdHX_, &QRadioButton::clicked, this, [this] { saveSilently(); });
    connect(btSave, &QPushButton::clicked, this, &CalibrationWindow::btSaveMoveClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btSheet, &QPushButton::clicked, this, &CalibrationWindow::printSheet);
    connect(btErr, &QPushButton::clicked, this, &CalibrationWindow::applyMeasuredError);
    // The designer receives the current template id before it runs; the dialog then closes.
    connect(btDesign, &QPushButton::clicked, this, [this] {
        if (ctx_.setCurrentTemplateId) ctx_.setCurrentTemplateId(typeId_);
        if (ctx_.runDesign) ctx_.runDesign();
        close();
    });
    // The preview window is modal and reads the stored template, not unsaved field text.
    connect(btPreview, &QPushButton::clicked, this, [this] {
        if (typeId_ <= 0) {
            sink_->inform(QStringLiteral("请选择要设置的票据类型！"), kHint);
            return;
        }
        PrintPreviewWindow preview(*ctx_.catalog, *ctx_.db, sink_, typeId_, this);
        preview.exec();
    });
    resize(860, 600);
}

CalibrationWindow::~CalibrationWindow() = default;

void CalibrationWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The list is filled and values loaded only on the first show; later shows keep the current
    // selection.
    if (shown_) return;
    shown_ = true;
    fillList();
    loadParam();
    if (ctx_.settings) platform::FormFaceLoad(this, ctx_.settings->userIni());
}

// Only the window's layout state is written here.
void CalibrationWindow::closeEvent(QCloseEvent* e) {
    // Every change is saved as it is made: closing never asks.
    if (ctx_.settings) platform::FormFaceSave(this, ctx_.settings->userIni());
    QDialog::closeEvent(e);
}

// Returning true swallows the double-click, so it only toggles the field and does not select text.
bool CalibrationWindow::eventFilter(QObject* watched, QEvent* event) {
    // Double-clicking a fill-in area field lets it be edited (and again locks it).
    if (event->type() == QEvent::MouseButtonDblClick && (watched == tWidth_ || watched == tHeight_)) {
        auto* e = static_cast<QLineEdit*>(watched);
        e->setReadOnly(!e->isReadOnly());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A failed listing leaves the list empty. The requested id selects its first matching row. If it
// is not found, the user is told and the first row is used; an empty list leaves nothing current.
void CalibrationWindow::fillList() {
    list_->clear();
    QString why;
    const auto entries = store_.listTemplates(&why);
    if (!entries) {
        sink_->error(QStringLiteral("读取票据模板列表失败：") + why, kHint);
        return;
    }
    int pick = -1;
    for (const auto& e : *entries) {
        auto* item = new QListWidgetItem(e.name, list_);
        item->setData(Qt::UserRole, e.id);
        if (e.id == requestedId_ && pick < 0) pick = list_->count() - 1;
    }
    if (pick < 0 && requestedId_ > 0)
        sink_->inform(QStringLiteral("没有找到编号为") + QString::number(requestedId_) +
                          QStringLiteral("的票据，请查看是否存在或被隐藏。"),
                      kHint);
    if (pick < 0 && list_->count() > 0) pick = 0;
    list_->setCurrentRow(pick);
    if (list_->currentItem())
        lbTypeName_->setText(QStringLiteral("当前调整：") + list_->currentItem()->text());
}

// The store is looked up by the item's display text. On Missing, only the two offset fields are
// zeroed; typeId_, the other fields and the title keep their previous values.
void CalibrationWindow::loadParam() {
    if (!list_->currentItem() && list_->count() > 0) list_->setCurrentRow(0);
    const QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    int id = 0;
    QString name;
    CalibrationValues v;
    QString why;
    switch (store_.load(item->text(), &id, &name, &v, &why)) {
        case CalibrationStore::Load::Failed:
            sink_->error(QStringLiteral("读取票据整体属性失败：") + why, kHint);
            return;
        case CalibrationStore::Load::Missing:
            xMove_->setText(QStringLiteral("0"));
            yMove_->setText(QStringLiteral("0"));
            return;
        case CalibrationStore::Load::Found:
            break;
    }
    typeId_ = id;
    typeName_ = name;
    setWindowTitle(name + u'-' + QString::number(id));
    lbTypeName_->setText(QStringLiteral("当前调整：") + item->text());
    showValues(v);
}

// Every modified flag is cleared, so text set here never triggers a save in the editingFinished
// handlers.
void CalibrationWindow::showValues(const CalibrationValues& v) {
    xMove_->setText(QString::number(v.xMove));
    yMove_->setText(QString::number(v.yMove));
    tHeight_->setText(QString::number(v.tHeight));
    tWidth_->setText(QString::number(v.tWidth));
    pHeight_->setText(QString::number(v.pHeight));
    pWidth_->setText(QString::number(v.pWidth));
    for (QLineEdit* e : {xMove_, yMove_, tHeight_, tWidth_, pHeight_, pWidth_}) e->setModified(false);
    (v.landscape ? rdHX_ : rdZX_)->setChecked(true);
}

// An offset label empties while its text does not parse, for example a lone "-" being typed; a
// paper label keeps its last value instead.
void CalibrationWindow::refreshLabels() {
    bool ok = false;
    int n = xMove_->text().toInt(&ok);
    lbMoveX_->setText(ok ? centimetreText(n) : QString());
    n = yMove_->text().toInt(&ok);
    lbMoveY_->setText(ok ? centimetreText(n) : QString());
    n = pWidth_->text().toInt(&ok);
    if (ok) lbWidth_->setText(centimetreText(n));
    n = pHeight_->text().toInt(&ok);
    if (ok) lbHeight_->setText(centimetreText(n));
}

// Fields are read in table order through member pointers. The first one that fails readField
// against its range stops the save, tells the user and takes focus.
std::optional<CalibrationValues> CalibrationWindow::fieldValues() {
    struct Field {
        QLineEdit* edit;
        FieldRange range;
        const char* caption;
        int CalibrationValues::* member;
    };
    const Field fields[] = {
        {xMove_, kMoveRange, "整体打印右移", &CalibrationValues::xMove},
        {yMove_, kMoveRange, "整体打印下移", &CalibrationValues::yMove},
        {tWidth_, kTWidthRange, "界面宽", &CalibrationValues::tWidth},
        {tHeight_, kTHeightRange, "界面高", &CalibrationValues::tHeight},
        {pWidth_, kPWidthRange, "票面宽", &CalibrationValues::pWidth},
        {pHeight_, kPHeightRange, "票面高", &CalibrationValues::pHeight},
    };
    CalibrationValues v;
    for (const Field& f : fields) {
        const auto n = readField(f.edit->text(), f.range);
        if (!n) {
            sink_->inform(QStringLiteral("“") + QString::fromUtf8(f.caption) +
                              QStringLiteral("”需要输入整数，没有保存。"),
                          kHint);
            f.edit->setFocus();
            return std::nullopt;
        }
        v.*f.member = *n;
    }
    // Anything other than the portrait button counts as landscape.
    v.landscape = !rdZX_->isChecked();
    return v;
}

// Returns -2 when nothing was attempted (no template selected, or a field failed); otherwise it
// returns the store's result. Callers treat a negative result as failure, 0 as unchanged and a
// positive one as written.
int CalibrationWindow::save() {
    if (typeId_ <= 0) {
        sink_->inform(QStringLiteral("请选择要设置的票据类型！"), kHint);
        return -2;
    }
    const auto v = fieldValues();
    if (!v) return -2;
    // A clamped value shows as it was stored.
    const bool modified[] = {xMove_->isModified(), yMove_->isModified()};
    showValues(*v);
    xMove_->setModified(modified[0]);
    yMove_->setModified(modified[1]);
    QString why;
    const int n = store_.save(typeId_, *v, &why);
    if (n < 0) sink_->error(QStringLiteral("保存失败：") + why, kHint);
    return n;
}

// -2 has already been reported by save, and a store failure has been reported as an error. Only 0
// or a positive result gets a message here and retitles the window to the current template.
bool CalibrationWindow::btSaveMoveClick() {
    const int n = save();
    if (n == -2) return false;
    if (n > 0) sink_->inform(kSaved, kHint);
    else if (n == 0) sink_->inform(kUnchanged, kHint);
    if (n >= 0) setWindowTitle(lbTypeName_->text());
    return n > 0;
}

// Outcomes are shown in the title instead of a message box; errors still reach the sink through
// save.
bool CalibrationWindow::saveSilently() {
    const int n = save();
    if (n > 0) setWindowTitle(kSaved);
    else if (n == 0) setWindowTitle(kUnchanged);
    return n > 0;
}

// An unreadable offset counts as 0 before the step, and the sum is clamped to the move range. For
// example, an empty X field with dx 10 becomes "10", and that is saved at once.
bool CalibrationWindow::moveBy(int dx, int dy) {
    if (typeId_ <= 0) {
        sink_->inform(QStringLiteral("请在左侧选择要设置的快递单据！"), kHint);
        return false;
    }
    const auto x = readField(xMove_->text(), kMoveRange);
    const auto y = readField(yMove_->text(), kMoveRange);
    xMove_->setText(QString::number(kMoveRange.clamp(x.value_or(0) + dx)));
    yMove_->setText(QString::number(kMoveRange.clamp(y.value_or(0) + dy)));
    return saveSilently();
}

// For example, "1.5" and an empty Y field give dx 15 and dy 0. Without apply-all, that is
// moveBy(15, 0) on this template. Two zeros return without saving or clearing the fields.
void CalibrationWindow::applyMeasuredError() {
    const auto dx = millimetresToTenths(errX_->text());
    const auto dy = millimetresToTenths(errY_->text());
    if (!dx || !dy) {
        sink_->inform(QStringLiteral("请输入量出的偏差毫米数，例如 1.5 或 -2"), kHint);
        return;
    }
    if (*dx == 0 && *dy == 0) return;
    if (typeId_ <= 0) {
        sink_->inform(QStringLiteral("请在左侧选择要设置的快递单据！"), kHint);
        return;
    }
    int changed = 0;
    if (ckApplyAll_->isChecked()) {
        // What the fields show is stored first, so the error adds to it.
        if (save() < 0) return;
        QString why;
        // Only templates with the same feed direction as the radio buttons are shifted. The
        // selection is then reloaded so the fields show the shifted stored values.
        changed = store_.shiftSameFeed(*dx, *dy, rdHX_->isChecked(), &why);
        if (changed < 0) {
            sink_->error(QStringLiteral("保存失败：") + why, kHint);
            return;
        }
        loadParam();
        setWindowTitle(kSaved);
    } else {
        if (!moveBy(*dx, *dy)) return;
        changed = 1;
    }
    // For example, 15 gives "+1.5", -20 gives "-2" and 0 gives "0".
    auto mm = [](int tenths) { return (tenths > 0 ? QStringLiteral("+") : QString()) + QString::number(tenths / 10.0); };
    lbErrResult_->setText(QStringLiteral("已调整 %1 个模板的整体偏移：右移 %2 毫米，下移 %3 毫米。")
                              .arg(changed)
                              .arg(mm(*dx), mm(*dy)));
    // The inputs are cleared only after a successful adjustment, so the same error is not applied
    // twice by accident.
    errX_->clear();
    errY_->clear();
}

void CalibrationWindow::printSheet() {
    if (typeId_ <= 0) {
        sink_->inform(QStringLiteral("请选择要设置的票据类型！"), kHint);
        return;
    }
    // When either dependency is missing, nothing is saved or printed.
    if (!ctx_.print || !ctx_.catalog) return;
    // The sheet prints what is stored: a value typed but not yet saved
    // would print at a place the bills never use.
    if (save() < 0) return;
    printCalibrationSheet(*ctx_.print, *ctx_.catalog, typeId_);
}

// The picture dialog is non-modal and deletes itself on close. Closer's parent is the dialog, so
// any press on the picture closes it. It returns false so the label still receives the press.
void CalibrationWindow::showFeedPicture(bool landscape) {
    auto* dlg = new QDialog(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setObjectName(landscape ? QStringLiteral("FeedPictureHX") : QStringLiteral("FeedPictureZX"));
    dlg->setWindowTitle(landscape ? QStringLiteral("横向进纸图示") : QStringLiteral("纵向进纸图示"));
    auto* pic = new QLabel(dlg);
    pic->setPixmap(feedIllustration(landscape));
    pic->setFixedSize(400, 400);
    pic->setToolTip(QStringLiteral("单击关闭"));
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pic);
    struct Closer : QObject {
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) static_cast<QWidget*>(parent())->close();
            return false;
        }
    };
    pic->installEventFilter(new Closer(dlg));
    dlg->setFixedSize(400, 400);
    dlg->show();
}

// Drawing happens in a 400-unit square scaled to size, so every coordinate below assumes 400.
QPixmap feedIllustration(bool landscape, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 400.0;
    p.scale(s, s);
    // The printer seen from above, its slot at the top.
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(220, 220, 225));
    p.drawRoundedRect(QRectF(40, 40, 320, 90), 12, 12);
    p.setBrush(QColor(90, 90, 95));
    p.drawRect(QRectF(70, 120, 260, 10));
    // The slip: narrow side first for portrait feed, long side first for landscape.
    const QRectF slip = landscape ? QRectF(80, 150, 240, 140) : QRectF(130, 150, 140, 230);
    p.setBrush(QColor(255, 250, 225));
    p.setPen(QPen(QColor(150, 110, 40), 2));
    p.drawRect(slip);
    p.setPen(QPen(QColor(190, 160, 110), 1));
    // Guide lines run every 22 units from 25 below the slip's top and stop 10 above its bottom.
    for (double y = slip.top() + 25; y < slip.bottom() - 10; y += 22)
        p.drawLine(QPointF(slip.left() + 12, y), QPointF(slip.right() - 12, y));
    // The text of the form reads along the slip; its head enters first.
    QFont f = p.font();
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(QColor(150, 40, 40));
    p.drawText(slip.adjusted(0, 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("票头"));
    // Feed arrow.
    p.setPen(QPen(QColor(20, 90, 200), 4));
    // The arrow goes 30 units right of the slip unless that would pass 380. Both slips here stay
    // inside: 300 for portrait and 350 for landscape.
    const double ax = slip.right() + 30 > 380 ? slip.left() - 30 : slip.right() + 30;
    p.drawLine(QPointF(ax, slip.bottom()), QPointF(ax, slip.top()));
    QPainterPath head;
    head.moveTo(ax, slip.top() - 6);
    head.lineTo(ax - 10, slip.top() + 12);
    head.lineTo(ax + 10, slip.top() + 12);
    head.closeSubpath();
    p.fillPath(head, QColor(20, 90, 200));
    p.setPen(Qt::black);
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 400, 36), Qt::AlignCenter,
               landscape ? QStringLiteral("横向进纸：长边先进入打印机") : QStringLiteral("纵向进纸：短边先进入打印机"));
    return pm;
}

}  // namespace printing::ui
