/*
 * Implements the frame every bill window shares: a tool bar of bill commands, the template tabs
 * and list, a form panel with one hidden control per item over the form picture, and an option bar
 * below. A subclass calls buildFrame from its constructor; FormCreate then picks the default
 * template. cbFirstTypeNameChange and initFormType load the template's picture, options and
 * positions, and loadedTypeId_ skips reloading the same one. Values pass by item name through
 * itemText and setItemText, and watchItem marks changes unsaved unless loading_ is set. Bills are
 * stored through BillHistory with the subclass's writeColumns and readColumns, and printed through
 * a PrintJob or, without printers, to a PDF file.
 */
#include "bills/ui/bill_form_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "bills/bill_items.h"
#include "contacts/lookups.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/ui/input_value_dialog.h"
#include "printing/amount_words.h"
#include "printing/item_renderer.h"
#include "printing/pdf_target.h"
#include "printing/ui/control_value_source.h"
#include "store/data_folder.h"
#include "store/settings.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"
#include "templates/ui/item_controls.h"

namespace bills::ui {

namespace items = bills::items;

namespace {

const QString kConfigureCommonTab = QStringLiteral("配置常用模板");
const QString kHint = QStringLiteral("提示");
const int kCheckItemColor = 12171775;  // 0x00BBGGRR: red 255, green 185, blue 185

// Splits a colour stored with red in the lowest byte, then green, then blue: 0x0000FF gives pure
// red and 0xFF0000 pure blue.
QColor fromWindowsColor(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// A pick zone: a small red ring; hatched while the mouse is well inside.
class PickZone : public QLabel {
public:
    // Mouse tracking lets mouseMoveEvent run with no button held, which the hatching needs. The
    // zone is 22 by 22 pixels.
    explicit PickZone(QWidget* parent) : QLabel(parent) {
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        resize(22, 22);
    }
    std::function<void()> onPick;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::red, 2));
        if (hatched_) p.setBrush(QBrush(Qt::red, Qt::BDiagPattern));
        // The ring is inset 2 pixels so the 2-pixel pen is not cut off at the widget's edge.
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // On the 22-pixel zone the inner rectangle spans 6 to 15 on each axis, so the pointer must
        // be at least 6 pixels from every edge. Only a change of state repaints.
        const QRect inner = rect().adjusted(6, 6, -6, -6);  // more than 5 pixels inside
        const bool h = inner.contains(e->position().toPoint());
        if (h != hatched_) {
            hatched_ = h;
            update();
        }
    }
    void leaveEvent(QEvent*) override {
        hatched_ = false;
        update();
    }
    // The pick fires when the left button is released still inside the zone, so pressing and then
    // dragging off cancels it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onPick) onPick();
    }

private:
    bool hatched_ = false;
};

// A frame drawn around an entry control: the control keeps its own look
// over the form picture, the frame only shows where the keyboard or the
// mouse is. Clicks go through it.
class ControlMark : public QWidget {
public:
    // The mark is transparent for mouse events, so clicks and hovers reach the control under it.
    // It takes no focus and stays hidden until cover gives it a control.
    ControlMark(QWidget* parent, QColor color, int pen, int tintAlpha)
        : QWidget(parent), color_(color), pen_(pen), tint_(tintAlpha) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    // Lays the mark over a control, grown by the pen width on each side so the frame falls just
    // outside it, and raises it above the panel's other children. A null or hidden control hides
    // the mark instead. Example: pen 2 over a control at (100, 50) sized 80 by 20 gives (98, 48)
    // sized 84 by 24.
    void cover(QWidget* control) {
        if (!control || control->isHidden()) {
            hide();
            return;
        }
        const int m = pen_;
        setGeometry(control->geometry().adjusted(-m, -m, m, m));
        show();
        raise();
    }

protected:
    // The tint fills only inside the pen, and only when its alpha is above zero. The outline is
    // drawn half a pen in from the edges, so with pen 2 it runs 1 pixel in and lies wholly within
    // the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor tint = color_;
        tint.setAlpha(tint_);
        if (tint_ > 0) p.fillRect(rect().adjusted(pen_, pen_, -pen_, -pen_), tint);
        p.setPen(QPen(color_, pen_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        const qreal h = pen_ / 2.0;
        p.drawRect(QRectF(rect()).adjusted(h, h, -h, -h));
    }

private:
    QColor color_;
    int pen_;
    int tint_;
};

// A drop-down list as wide as its longest entry, never narrower than its box.
void fitListToContents(QComboBox* c) {
    // The property marks a combo already handled, so a second call connects no second handler. The
    // width is recomputed when rows are inserted or the model resets. An empty list keeps its
    // width, and the width is capped at 640 pixels. Only the popup's minimum width changes.
    if (c->property("fitsList").toBool()) return;
    c->setProperty("fitsList", true);
    auto fit = [c] {
        const QFontMetrics fm(c->view()->font());
        int w = 0;
        for (int i = 0; i < c->count(); ++i) w = std::max(w, fm.horizontalAdvance(c->itemText(i)));
        if (w == 0) return;
        // Adds room for the frame on both sides, a scroll bar and 16 pixels of margin.
        w += 2 * c->view()->frameWidth() + c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c) + 16;
        c->view()->setMinimumWidth(std::min(w, 640));
    };
    QObject::connect(c->model(), &QAbstractItemModel::rowsInserted, c, fit);
    QObject::connect(c->model(), &QAbstractItemModel::modelReset, c, fit);
    fit();
}

}  // namespace

// The finder items_ searches this widget; buildFrame gives panelItems_ the form panel.
BillFormFrame::BillFormFrame(const BillKindInfo& kind, BillContext context, QWidget* parent)
    : QWidget(parent), kind_(kind), ctx_(std::move(context)), items_(this) {
    setObjectName(kind_.windowName);
    // Item look-ups treat this widget as the form that owns the controls.
    setProperty("billForm", true);
}

BillFormFrame::~BillFormFrame() {
    // Children going away move the focus: the marks are gone by then.
    disconnect(focusWatch_);
    // Closing takes the focus out of a control, and a handler of the window
    // must not run on a window whose members are gone.
    for (QObject* c : findChildren<QObject*>()) QObject::disconnect(c, nullptr, this, nullptr);
    // Both finders are detached before the QWidget base destroys the children they search.
    items_.setContainer(nullptr);
    panelItems_.setContainer(nullptr);
}

platform::MessageSink& BillFormFrame::sink() const { return *ctx_.sink; }

// A null fn leaves the click unconnected, for the caller to connect its own handler. The print
// commands need that because their handlers return a bool.
QToolButton* BillFormFrame::addButton(const QString& name, const QString& caption,
                                      void (BillFormFrame::*fn)()) {
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::TabFocus);
    if (fn) connect(b, &QToolButton::clicked, this, [this, fn] { (this->*fn)(); });
    toolBar_->addWidget(b);
    return b;
}

// Called by the subclass constructor rather than this one, so the virtual buildOptions and
// itemDecls reach the subclass's overrides. Steps that look controls up by name (date option
// wiring, option defaults, pick zones) come after the controls they need.
void BillFormFrame::buildFrame() {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolBarCheck"));
    toolBar_->setMovable(false);
    toolBar_->installEventFilter(this);
    addButton(QStringLiteral("btNew"), QStringLiteral("新建(&N)"), &BillFormFrame::btNewClick);
    addButton(QStringLiteral("btSaveCheck"), QStringLiteral("保存(&S)"), &BillFormFrame::btSaveCheckClick);
    addButton(QStringLiteral("btSaveAs"), QStringLiteral("复制(&C)"), &BillFormFrame::btSaveAsClick);
    addButton(QStringLiteral("btOpen"), QStringLiteral("打开(&O)"), &BillFormFrame::btOpenClick);
    toolBar_->addSeparator();
    connect(addButton(QStringLiteral("btPrint1"), QStringLiteral("单张打印(&P)"), nullptr),
            &QToolButton::clicked, this, [this] { btPrint1Click(); });
    connect(addButton(QStringLiteral("btPrintAndSave"), QStringLiteral("打印并保存"), nullptr),
            &QToolButton::clicked, this, [this] { btPrintAndSaveClick(); });
    connect(addButton(QStringLiteral("btMultiPrintF"), QStringLiteral("重复打印"), nullptr),
            &QToolButton::clicked, this, [this] { btMultiPrintFClick(); });
    toolBar_->addSeparator();
    addButton(QStringLiteral("btDesign"), QStringLiteral("设计模式"), &BillFormFrame::btDesignClick);
    addButton(QStringLiteral("btMoveXY"), QStringLiteral("整体偏移"), &BillFormFrame::btMoveXYClick);
    addButton(QStringLiteral("btSaveSKR"), QStringLiteral("存收款人"), &BillFormFrame::btSaveSKRClick);
    toolBar_->addSeparator();
    // Its caption depends on the bar's side, so showToolbarPosition sets it as soon as the button
    // exists.
    addButton(QStringLiteral("btUpOrDown"), QString(), &BillFormFrame::btUpOrDownClick);
    showToolbarPosition();
    addButton(QStringLiteral("btClose"), QStringLiteral("关  闭(&X)"), &BillFormFrame::btCloseClick);
    // Commands served by other windows are disabled when the context lacks them. Copying starts
    // disabled; saveCheck and BrowseOldCheck enable it.
    button(QStringLiteral("btDesign"))->setEnabled(bool(ctx_.runDesign));
    button(QStringLiteral("btMoveXY"))->setEnabled(bool(ctx_.runOffset));
    button(QStringLiteral("btSaveSKR"))->setEnabled(bool(ctx_.editPersonFromBill));
    button(QStringLiteral("btOpen"))->setEnabled(bool(ctx_.openHistory));
    button(QStringLiteral("btSaveAs"))->setEnabled(false);

    panelTab_ = new QWidget(this);
    panelTab_->setObjectName(QStringLiteral("panelTab"));
    auto* tabRow = new QHBoxLayout(panelTab_);
    tabRow->setContentsMargins(2, 2, 2, 2);
    tabs_ = new QTabBar(panelTab_);
    tabs_->setObjectName(QStringLiteral("tbcCheckTypeName"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    // Tabs come and go with the template list; the row keeps its height.
    tabs_->setMinimumHeight(26);
    panelTab_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    typeList_ = new QComboBox(panelTab_);
    typeList_->setObjectName(QStringLiteral("cbFirstTypeName"));
    typeList_->setMinimumWidth(160);
    tabRow->addWidget(tabs_, 1);
    tabRow->addWidget(typeList_);
    // Tab changes made by code set switchingTabs_, so they are not taken as the user picking a
    // template.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        if (!switchingTabs_) tbcCheckTypeNameChange(i);
    });
    connect(typeList_, &QComboBox::activated, this, [this] { cbFirstTypeNameChange(); });

    panelImgBg_ = new QWidget(this);
    panelImgBg_->setObjectName(QStringLiteral("panelImgBg"));
    panelItems_.setContainer(panelImgBg_);
    bgImage_ = new QLabel(panelImgBg_);
    bgImage_->setObjectName(QStringLiteral("bgImage"));
    bgImage_->move(0, 0);
    bgImage_->installEventFilter(this);

    shortbar_ = new QWidget(panelImgBg_);
    shortbar_->setObjectName(QStringLiteral("shortbar"));
    auto* bar = new QHBoxLayout(shortbar_);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(6);
    // The subclass fills the bar here. Everything below that finds option controls by name needs
    // them to exist already.
    buildOptions(bar);
    // Option lists show their whole entry ("0000.00 千位发票", "YYYY年MM月DD日").
    for (QComboBox* c : shortbar_->findChildren<QComboBox*>()) c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The date options of any kind that has them.
    if (QComboBox* format = optionList(QStringLiteral("cfgDateFormat")))
        connect(format, &QComboBox::currentTextChanged, this, [this] { fillDateItems(); });
    if (QCheckBox* c = option(QStringLiteral("cfg2YearChar")))
        connect(c, &QCheckBox::toggled, this, [this] { fillDateItems(); });
    for (const char* nm : {"cfgWantPrintRQ", "cfgNoPrtDate"})
        if (QCheckBox* c = option(QLatin1String(nm)))
            connect(c, &QCheckBox::toggled, this, [this] { applyDateVisibility(); });
    auto* remember = new QToolButton(shortbar_);
    remember->setObjectName(QStringLiteral("btRemember"));
    remember->setText(QStringLiteral("【记住选项】"));
    connect(remember, &QToolButton::clicked, this, &BillFormFrame::btRememberClick);
    bar->addWidget(remember);
    bar->addStretch(1);
    // Takes a snapshot of each option's designed value before any template's settings apply.
    // resetOptions restores from it, and loadCheckBoxsConfig reads it to interpret stored check
    // values.
    for (QWidget* w : optionControls()) {
        if (auto* c = qobject_cast<QCheckBox*>(w)) optionDefaults_.insert(w, c->isChecked());
        else if (auto* c = qobject_cast<QComboBox*>(w)) optionDefaults_.insert(w, c->currentText());
        else if (auto* sp = qobject_cast<QSpinBox*>(w)) optionDefaults_.insert(w, sp->value());
    }

    // SelDate holds the bill date. Its change refills the date items and marks the bill unsaved;
    // markUnsaved skips that while loading.
    selDate_ = new QDateEdit(QDate::currentDate(), panelImgBg_);
    selDate_->setObjectName(QStringLiteral("SelDate"));
    selDate_->setCalendarPopup(true);
    selDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    selDate_->hide();
    connect(selDate_, &QDateEdit::dateChanged, this, [this] {
        fillDateItems();
        markUnsaved();
    });

    // Six tick items exist from the start. loadCheckBox reuses them by name and creates more when
    // a template lists over six captions.
    for (int i = 0; i < 6; ++i) {
        auto* c = new QCheckBox(panelImgBg_);
        c->setObjectName(items::DEFCHECK(i));
        c->hide();
        watchItem(c);
    }
    // Each declared item becomes a hidden control on the form panel.
    for (const ItemDecl& decl : itemDecls()) createItem(decl);

    shpHKR_ = new PickZone(panelImgBg_);
    shpHKR_->setObjectName(QStringLiteral("shpHKR"));
    shpHKR_->setToolTip(QStringLiteral("点击选取销货单位"));
    static_cast<PickZone*>(shpHKR_)->onPick = [this] { pickParty(true); };
    shpSKR_ = new PickZone(panelImgBg_);
    shpSKR_->setObjectName(QStringLiteral("shpSKR"));
    shpSKR_->setToolTip(QStringLiteral("点击选取购货单位"));
    static_cast<PickZone*>(shpSKR_)->onPick = [this] { pickParty(false); };
    // Pick zones appear only when an address book picker was given; initFormType places them
    // beside their party names.
    shpHKR_->setVisible(bool(ctx_.fetchOnePerson));
    shpSKR_->setVisible(bool(ctx_.fetchOnePerson));

    // The focus mark is a 2-pixel frame with a light tint; the hover mark is a 1-pixel
    // half-transparent frame with no tint.
    focusMark_ = new ControlMark(panelImgBg_, QColor(30, 110, 230), 2, 36);
    focusMark_->setObjectName(QStringLiteral("focusMark"));
    hoverMark_ = new ControlMark(panelImgBg_, QColor(30, 110, 230, 110), 1, 0);
    hoverMark_->setObjectName(QStringLiteral("hoverMark"));
    // The connection is kept so the destructor can cut this application-wide signal before
    // children are deleted.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget* old, QWidget* now) { focusMoved(old, now); });

    // The layout then holds the tool bar, tabs, form panel and a stretch at indexes 0 to 3;
    // applyToolbarPosition counts on that order.
    outer_->addWidget(toolBar_);
    outer_->addWidget(panelTab_);
    outer_->addWidget(panelImgBg_);
    outer_->addStretch(0);
}

// Makes the control for one item on the form panel: named after the item so look-ups by name find
// it, hidden, and watched for changes and events.
QWidget* BillFormFrame::createItem(const ItemDecl& decl) {
    QWidget* w = nullptr;
    switch (decl.kind) {
        case ItemKind::Edit: {
            auto* e = new QLineEdit(panelImgBg_);
            // Edits and memos drop their frames so they sit on the boxes of the form picture.
            e->setFrame(false);
            e->setPlaceholderText(QString());
            w = e;
            break;
        }
        case ItemKind::Combo: {
            auto* c = new QComboBox(panelImgBg_);
            c->setEditable(true);
            // Combos stay editable, and NoInsert keeps typed text out of their lists.
            c->setInsertPolicy(QComboBox::NoInsert);
            w = c;
            break;
        }
        case ItemKind::Memo: {
            auto* m = new QPlainTextEdit(panelImgBg_);
            m->setFrameShape(QFrame::NoFrame);
            // Tab moves to the next control instead of typing a tab into the memo.
            m->setTabChangesFocus(true);
            w = m;
            break;
        }
        case ItemKind::Label:
            w = new QLabel(panelImgBg_);
            break;
        case ItemKind::Check:
            w = new QCheckBox(panelImgBg_);
            break;
        case ItemKind::Line: {
            auto* f = new QFrame(panelImgBg_);
            f->setFrameShape(QFrame::HLine);
            w = f;
            break;
        }
        case ItemKind::Picture:
            w = new QLabel(panelImgBg_);
            break;
    }
    w->setObjectName(decl.name);
    forgetItemControls();
    if (!decl.hint.isEmpty()) w->setToolTip(decl.hint);
    w->hide();
    watchItem(w);
    return w;
}

// Any change of a control whose value the bill keeps makes the bill unsaved,
// whoever made it: typing, a list pick, a contact from the address book.
void BillFormFrame::watchItem(QWidget* w) {
    // The property stops a control being watched twice, so a repeated call adds no second handler.
    // The filter gives eventFilter the control's enter and leave events. A change marks the bill
    // unsaved only when not loading, and only for items savedItem accepts or tick items, whose
    // names start with DEFCHECK in any case.
    if (w->property("watchedItem").toBool()) return;
    w->setProperty("watchedItem", true);
    w->installEventFilter(this);
    auto changed = [this, w] {
        const QString name = w->objectName();
        if (loading_) return;
        if (savedItem(name) || name.startsWith(QLatin1String("DEFCHECK"), Qt::CaseInsensitive)) markUnsaved();
    };
    if (auto* e = qobject_cast<QLineEdit*>(w)) connect(e, &QLineEdit::textChanged, this, changed);
    else if (auto* c = qobject_cast<QComboBox*>(w)) connect(c, &QComboBox::editTextChanged, this, changed);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) connect(m, &QPlainTextEdit::textChanged, this, changed);
    else if (auto* b = qobject_cast<QCheckBox*>(w)) connect(b, &QCheckBox::toggled, this, changed);
}

// Items of the kind that the member did not declare still get a control, so
// a template that places them fills and prints them.
void BillFormFrame::ensureKindItems() {
    // Adds controls for the kind's catalogue items that the subclass did not declare. Types
    // compare case-insensitively: LINE, IMAGE and SHAPE get no control, CHECKBOX a check box,
    // LABEL a label and anything else an edit, with the catalogue label as tooltip. findItem is
    // used, so an absent name does not stop a strict build.
    for (const auto& k : ctx_.catalog->loadKindItems(kind_.kindName)) {
        if (findItem(k.name)) continue;
        const QString t = k.type.toUpper();
        if (t == QLatin1String("LINE") || t == QLatin1String("IMAGE") || t == QLatin1String("SHAPE")) continue;
        ItemDecl s{k.name, t == QLatin1String("CHECKBOX") ? ItemKind::Check
                           : t == QLatin1String("LABEL")  ? ItemKind::Label
                                                          : ItemKind::Edit,
                   k.label};
        createItem(s);
    }
}

// Finds a button by the name the frame gave it; a renamed button is found through buttonAliases_.
// Returns null before the tool bar exists.
QToolButton* BillFormFrame::button(const QString& name) const {
    return toolBar_ ? toolBar_->findChild<QToolButton*>(buttonAliases_.value(name, name)) : nullptr;
}

// Lets a subclass rename and recaption a frame button while frame code keeps finding it by the old
// name. An empty caption keeps the text, and an unknown name does nothing.
void BillFormFrame::renameButton(const QString& frameName, const QString& newName, const QString& caption) {
    QToolButton* b = button(frameName);
    if (!b) return;
    b->setObjectName(newName);
    if (!caption.isEmpty()) b->setText(caption);
    buttonAliases_.insert(frameName, newName);
}

namespace {
// A misspelt item name stops a debug build or a test run at once instead of
// silently doing nothing.
bool strictItemNames() {
#ifndef NDEBUG
    // Debug builds are always strict; release builds are strict only when the environment variable
    // is set, which is read once.
    return true;
#else
    static const bool strict = qEnvironmentVariableIsSet("BILLPRINT_STRICT_ITEMS");
    return strict;
#endif
}
}  // namespace

// Look-up for items the code counts on: a missing one aborts with qFatal when names are strict,
// and gives null otherwise. findItem is the quiet form for items that may be absent.
QWidget* BillFormFrame::item(const QString& name) const {
    QWidget* w = items_.find(name);
    if (!w && strictItemNames())
        qFatal("%s has no item named %s", qPrintable(kind_.windowName), qPrintable(name));
    return w;
}

QWidget* BillFormFrame::findItem(const QString& name) const { return items_.find(name); }

// Reads any item kind as text. A check box gives "√" when ticked and empty otherwise; other
// control types, such as a date edit or a line, give empty text.
QString BillFormFrame::itemText(const QString& name) const {
    QWidget* w = item(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* c = qobject_cast<QCheckBox*>(w)) return c->isChecked() ? QStringLiteral("√") : QString();
    return QString();
}

// Writes only when the text differs, so change handlers (unsaved mark, twins, derived amounts) run
// only for real changes. Labels are always set; check boxes, date edits and lines are left
// untouched.
void BillFormFrame::setItemText(const QString& name, const QString& text) {
    QWidget* w = item(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != text) e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->currentText() != text) c->setEditText(text);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        if (m->toPlainText() != text) m->setPlainText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    }
}

// isHidden reads the item's own hidden flag, so the answer holds before the window is first shown,
// when isVisible would be false for every item.
bool BillFormFrame::itemVisible(const QString& name) const {
    QWidget* w = item(name);
    return w && !w->isHidden();
}

// Loading a stored bill or clearing for a new one sets loading_, so those changes do not count as
// edits.
void BillFormFrame::markUnsaved() {
    if (!loading_) state_.edit();
}

// The currency list's value is stored under another key. Reading and remembering options both go
// through here, so the two agree.
QString BillFormFrame::optionKey(const QString& controlName) const {
    if (controlName == QLatin1String("cfgMoneyType")) return QStringLiteral("cfgDefaultMoney");
    return controlName;
}

QCheckBox* BillFormFrame::option(const QString& name) const {
    return shortbar_ ? shortbar_->findChild<QCheckBox*>(name) : nullptr;
}

QComboBox* BillFormFrame::optionList(const QString& name) const {
    return shortbar_ ? shortbar_->findChild<QComboBox*>(name) : nullptr;
}

// ---------------------------------------------------------------- money

void BillFormFrame::setMoneyName(const QString& name) {
    // An empty name stands for the default currency. The cached code is dropped so getMoneyCode
    // looks up the new name. The list follows with its signals blocked, so its handlers do not
    // run, and a name the list lacks leaves the list as it is.
    moneyName_ = name.isEmpty() ? QStringLiteral("人民币") : name;
    moneyCodeCached_ = false;
    moneyCode_.clear();
    if (QComboBox* list = optionList(QStringLiteral("cfgMoneyType"))) {
        const int i = list->findText(moneyName_);
        if (i >= 0 && list->currentIndex() != i) {
            const QSignalBlocker block(list);
            list->setCurrentIndex(i);
        }
    }
}

// Looks the code up once per currency name; without lookups the empty result is cached too.
QString BillFormFrame::getMoneyCode() {
    if (!moneyCodeCached_) {
        moneyCode_ = ctx_.lookups ? ctx_.lookups->getMoneyCodeByName(moneyName_) : QString();
        moneyCodeCached_ = true;
    }
    return moneyCode_;
}

QStringList BillFormFrame::moneyTypeList() const {
    QStringList money = ctx_.lookups ? ctx_.lookups->loadMoneyTypeList() : QStringList();
    // The default currency is always offered, prepended when the lookups lack it.
    if (!money.contains(QStringLiteral("人民币"))) money.prepend(QStringLiteral("人民币"));
    return money;
}

// Eight number ranges, from tens up to hundreds of millions. Leading spaces right-align the digit
// patterns, so every entry has the same length.
const QStringList& BillFormFrame::digitRangeFormats() {
    static const QStringList f = {
        QStringLiteral("       00.00 十位发票"),   QStringLiteral("      000.00 百位发票"),
        QStringLiteral("     0000.00 千位发票"),   QStringLiteral("    00000.00 万位发票"),
        QStringLiteral("   000000.00 十万位发票"), QStringLiteral("  0000000.00 百万位发票"),
        QStringLiteral(" 00000000.00 千万位发票"), QStringLiteral("000000000.00 亿位发票")};
    return f;
}

// ---------------------------------------------------------------- date items

QStringList BillFormFrame::dateItems() const {
    // The items that show or hide with the date options; a subclass adds its own twins of the
    // date.
    return {items::zdNian, items::zdYue, items::zdRi, items::zdNianYueRi, items::SelDate};
}

// The item that print-and-save empties before taking the bill as a new one. A kind that returns
// empty keeps every item.
QString BillFormFrame::nextBillClears() const { return items::zdPJBH; }

// Writes the year, month and day items from SelDate. The year is short only when a two-digit
// option exists and is ticked.
void BillFormFrame::fillDateItems() {
    const QDate d = selDate_->date();
    const QCheckBox* twoDigit = option(QStringLiteral("cfg2YearChar"));
    setItemText(items::zdNian, printing::yearItemText(d.year(), twoDigit && twoDigit->isChecked()));
    setItemText(items::zdYue, printing::twoDigitItemText(d.month()));
    setItemText(items::zdRi, printing::twoDigitItemText(d.day()));
    // Only a kind with a date format has a full date.
    if (const QComboBox* format = optionList(QStringLiteral("cfgDateFormat")))
        setItemText(items::zdNianYueRi,
                    printing::fullDateText(QDateTime(d, QTime::currentTime()), format->currentText()));
}

// Repositioning needs the template's cache, so nothing happens before a template is loaded. A kind
// with cfgWantPrintRQ shows the dates when that option is ticked. Otherwise they show unless
// cfgNoPrtDate is ticked, and with neither option they show.
void BillFormFrame::applyDateVisibility() {
    if (!cacheIni_) return;
    const QCheckBox* print = option(QStringLiteral("cfgWantPrintRQ"));
    const QCheckBox* noPrint = option(QStringLiteral("cfgNoPrtDate"));
    const bool shown = print ? print->isChecked() : !(noPrint && noPrint->isChecked());
    for (const QString& name : dateItems()) {
        if (!shown) {
            item(name)->hide();
            continue;
        }
        // Back where the template puts it; the date items are filled anew below.
        const QString keep = itemText(name);
        templates::ui::setFormCtlPositionFromIni(name, cacheIni_.get(), this);
        // SelDate is skipped because the text calls do not apply to a date edit.
        if (name != items::SelDate) setItemText(name, keep);
    }
    // Only shown dates are refilled from SelDate.
    if (shown) fillDateItems();
}

// ---------------------------------------------------------------- option bar

BillFormFrame::OptionRows::OptionRows(QWidget* bar) : box_(new QWidget(bar)), rows_(new QVBoxLayout(box_)) {
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(1);
    newRow();
}

void BillFormFrame::OptionRows::newRow() {
    // A stretch closes the row before, so its options stay packed to the left.
    if (row_) row_->addStretch(1);
    row_ = new QHBoxLayout;
    row_->setSpacing(8);
    rows_->addLayout(row_);
}

QCheckBox* BillFormFrame::OptionRows::check(const char* name, const QString& caption, bool on, const QString& hint) {
    auto* c = new QCheckBox(caption, box_);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    if (!hint.isEmpty()) c->setToolTip(hint);
    row_->addWidget(c);
    return c;
}

QComboBox* BillFormFrame::OptionRows::list(const char* name, const QString& caption, const QStringList& items,
                                           const QString& current) {
    auto* l = new QLabel(caption, box_);
    auto* c = new QComboBox(box_);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    // A current value missing from the entries selects the first entry.
    const int i = c->findText(current);
    c->setCurrentIndex(i >= 0 ? i : 0);
    l->setBuddy(c);
    row_->addWidget(l);
    row_->addWidget(c);
    return c;
}

QSpinBox* BillFormFrame::OptionRows::spin(const char* name, const QString& caption, int low, int high, int value) {
    auto* l = new QLabel(caption, box_);
    auto* sp = new QSpinBox(box_);
    sp->setObjectName(QLatin1String(name));
    sp->setRange(low, high);
    sp->setValue(value);
    l->setBuddy(sp);
    row_->addWidget(l);
    row_->addWidget(sp);
    return sp;
}

void BillFormFrame::OptionRows::add(QWidget* w) {
    w->setParent(box_);
    row_->addWidget(w);
}

// Closes the current row and puts a wrapping notice under it, 2 points smaller but at least 6
// points. row_ is null afterwards, so newRow must come before any further option.
void BillFormFrame::OptionRows::notice(const QString& text) {
    row_->addStretch(1);
    row_ = nullptr;
    auto* notice = new QLabel(text, box_);
    notice->setObjectName(QStringLiteral("lbNotice"));
    notice->setWordWrap(true);
    QFont f = notice->font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 2));
    notice->setFont(f);
    rows_->addWidget(notice);
}

// Unlike watchItem, this marks the bill unsaved on every change regardless of savedItem, then runs
// fn. An item that is not an edit, combo or memo gets no handler.
void BillFormFrame::trackChanges(const QString& itemName, std::function<void()> fn) {
    QWidget* w = item(itemName);
    auto handler = [this, fn] {
        markUnsaved();
        if (fn) fn();
    };
    if (auto* e = qobject_cast<QLineEdit*>(w)) connect(e, &QLineEdit::textChanged, this, handler);
    else if (auto* c = qobject_cast<QComboBox*>(w)) connect(c, &QComboBox::editTextChanged, this, handler);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) connect(m, &QPlainTextEdit::textChanged, this, handler);
}

// Copies one way, from a zd item to its printed cg item, on each change of the zd text, including
// changes made by setItemText. The cg item is not synced until its source first changes.
void BillFormFrame::twin(const QString& zdName, const QString& cgName) {
    QWidget* w = item(zdName);
    auto copy = [this, zdName, cgName] { setItemText(cgName, itemText(zdName)); };
    if (auto* e = qobject_cast<QLineEdit*>(w)) connect(e, &QLineEdit::textChanged, this, copy);
    else if (auto* c = qobject_cast<QComboBox*>(w)) connect(c, &QComboBox::editTextChanged, this, copy);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) connect(m, &QPlainTextEdit::textChanged, this, copy);
}

// Collects the option controls at any depth under the bar whose names start with cfg and that are
// check boxes, lists or spin boxes. Other widgets, such as the remember button, are left out.
QList<QWidget*> BillFormFrame::optionControls() const {
    QList<QWidget*> out;
    for (QWidget* w : shortbar_->findChildren<QWidget*>()) {
        const QString n = w->objectName();
        if (n.startsWith(QLatin1String("cfg")) &&
            (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w)))
            out << w;
    }
    return out;
}

// Reads a value stored for the template in its cached layout file; loadCheckBoxsConfig treats
// empty as nothing stored.
QString BillFormFrame::optionValue(const QString& option) const {
    return templates::LayoutCache::getInifCheckConfigByName(cacheIni_.get(), option);
}

// With defaultOn, anything but "0" counts as on, including empty; otherwise only "1" does. An
// empty value therefore yields defaultOn itself.
bool BillFormFrame::optionOn(const QString& option, bool defaultOn) const {
    const QString v = optionValue(option);
    return defaultOn ? v != QLatin1String("0") : v == QLatin1String("1");
}

// ---------------------------------------------------------------- life cycle

bool BillFormFrame::FormCreate() {
    // Returns false, leaving the window without a template, when the kind has no default template.
    // The kind's extra items are created first so that positioning reaches them.
    showSaveMessage_ = true;
    state_.newBill();
    ensureKindItems();
    const int id = ctx_.catalog->loadDefaultCheckTypeId(kind_.kindName);
    if (id <= 0) return false;
    if (ctx_.setCurrentTemplateId) ctx_.setCurrentTemplateId(id);
    loadDefaultInOrOutInfo();
    selDate_->setDate(QDate::currentDate());
    fillDateItems();
    if (typeList_->count() == 0) reloadTypeNameList();
    currentTypeId_ = id;
    setCurrentCheckType(ctx_.catalog->loadCheckTypeLastNameByID(id));
    // Zeroing loadedTypeId_ makes cbFirstTypeNameChange load the template fully. The tabs are
    // built last, so they can mark the template that is now current.
    loadedTypeId_ = 0;
    cbFirstTypeNameChange();
    buildCommonBlocks();
    return true;
}

// FormShow runs on the first show only.
void BillFormFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!placementRestored_) {
        placementRestored_ = true;
        FormShow();
    }
}

// Names the user settings section that holds this window's position and bar side.
QString BillFormFrame::placementSection() const { return kind_.windowName.toUpper(); }

void BillFormFrame::FormShow() {
    restorePlacement();
    // The main window's background popup stays off while the bill is open; FormCloseQuery turns it
    // back on.
    if (ctx_.setBackgroundPopupEnabled) ctx_.setBackgroundPopupEnabled(false);
    // Every entry control leaves the input method as the user has it.
    for (QWidget* w : panelImgBg_->findChildren<QWidget*>())
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
    // Every combo, including options and the template list, gets a popup as wide as its entries.
    for (QComboBox* c : findChildren<QComboBox*>()) fitListToContents(c);
}

// The entry control that w belongs to: w itself or the control it is part
// of (the edit of a combo box, the viewport of a memo), laid on the form.
QWidget* BillFormFrame::entryControlOf(QWidget* w) const {
    // Climbs from w to the form panel's direct child, the control w belongs to. The picture, the
    // option bar, the marks and anything that is not an edit, combo, memo or date edit give null.
    if (!w || !panelImgBg_) return nullptr;
    while (w && w->parentWidget() != panelImgBg_) w = w->parentWidget();
    if (!w || w == bgImage_ || w == shortbar_ || w == focusMark_ || w == hoverMark_) return nullptr;
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QPlainTextEdit*>(w) &&
        !qobject_cast<QDateEdit*>(w))
        return nullptr;
    return w;
}

// Repaints the control that lost focus so no cursor stays drawn. The focus mark moves to the new
// control inside this window, or hides when focus left it, and the hover mark leaves a focused
// control.
void BillFormFrame::focusMoved(QWidget* old, QWidget* now) {
    // A control that lost the keyboard repaints at once: no cursor mark stays.
    if (old && isAncestorOf(old)) {
        old->update();
        if (QWidget* c = entryControlOf(old)) c->update();
    }
    QWidget* control = now && isAncestorOf(now) ? entryControlOf(now) : nullptr;
    static_cast<ControlMark*>(focusMark_)->cover(control);
    if (control) hoverMark_->hide();
}

// Acts only on focus gained by a mouse click. The popup opens after the event loop finishes the
// click, and only if the list has entries, still holds focus and is not already open.
void BillFormFrame::openListAfterClick(QComboBox* list, QEvent* focusIn) {
    if (!list || focusIn->type() != QEvent::FocusIn ||
        static_cast<QFocusEvent*>(focusIn)->reason() != Qt::MouseFocusReason)
        return;
    // After the click itself: a click on the arrow has opened it already.
    QTimer::singleShot(0, list, [list] {
        QWidget* f = QApplication::focusWidget();
        if (list->count() > 0 && (f == list || list->isAncestorOf(f)) && !list->view()->isVisible())
            list->showPopup();
    });
}

// Restores the bar side and position, moving the MDI sub-window when there is one. The position is
// set only when either key exists; a missing key reads as 0.
void BillFormFrame::restorePlacement() {
    if (!ctx_.settings) return;
    platform::IniFile& ini = ctx_.settings->userIni();
    const QString sec = placementSection();
    applyToolbarPosition(ini.readString(sec, QStringLiteral("PositionBar")) == QLatin1String("bottom"));
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (ini.valueExists(sec, QStringLiteral("PositionX")) || ini.valueExists(sec, QStringLiteral("PositionY")))
        frame->move(ini.readInteger(sec, QStringLiteral("PositionX"), 0),
                    ini.readInteger(sec, QStringLiteral("PositionY"), 0));
}

// One batch stores the position and bar side together.
void BillFormFrame::storePlacement() {
    if (!ctx_.settings) return;
    platform::IniFile& ini = ctx_.settings->userIni();
    const QString sec = placementSection();
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    ini.beginBatch();
    ini.writeInteger(sec, QStringLiteral("PositionX"), frame->x());
    ini.writeInteger(sec, QStringLiteral("PositionY"), frame->y());
    ini.writeString(sec, QStringLiteral("PositionBar"),
                    toolbarAtBottom_ ? QStringLiteral("bottom") : QStringLiteral("top"));
    ini.endBatch();
}

// Runs on every close. The background popup is re-enabled first, even if the close is then
// refused. Only an unsaved bill whose key item is filled asks, and a no closes without saving. The
// placement is stored only when the close goes ahead.
bool BillFormFrame::FormCloseQuery() {
    if (ctx_.setBackgroundPopupEnabled) ctx_.setBackgroundPopupEnabled(true);
    if (!isSaved() && keyItemFilled()) {
        if (sink().askYesNo(kind_.closeQuestion, kind_.closeCaption)) {
            // A refused or failed save keeps the window open: nothing typed is lost.
            if (!save()) return false;
        }
    }
    storePlacement();
    return true;
}

// A refused close ignores the event. Otherwise the cache handle is dropped and the main window is
// told, with -1, that no template is current.
void BillFormFrame::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    cacheIni_.reset();
    if (ctx_.setCurrentTemplateId) ctx_.setCurrentTemplateId(-1);
    // Inside the main window the sub-window closes (and is destroyed) with us.
    event->accept();
}

// ---------------------------------------------------------------- templates

void BillFormFrame::reloadTypeNameList() {
    // Refills the template list from the catalogue, keeping the selection by text when that
    // template still exists.
    const QString keep = typeList_->currentText();
    typeList_->clear();
    typeList_->addItems(ctx_.catalog->loadCheckTypeLastNameList(kind_.kindName));
    const int i = typeList_->findText(keep);
    if (i >= 0) typeList_->setCurrentIndex(i);
}

// Rebuilds the tabs for the common templates, with the configure tab last, while switchingTabs_
// stops any tab change from loading a template. The tab of the list's current template is
// selected, or none when it has no tab.
void BillFormFrame::buildCommonBlocks() {
    switchingTabs_ = true;
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (const QString& n : ctx_.catalog->loadCommonTypeLastNameList(kind_.kindName)) tabs_->addTab(n);
    tabs_->addTab(kConfigureCommonTab);
    const QString current = typeList_->currentText();
    tabs_->setCurrentIndex(-1);
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabText(i) == current) tabs_->setCurrentIndex(i);
    switchingTabs_ = false;
}

// Brings the list and tabs to the template name. Returns true only when the list had to change and
// the name was found. It returns false when the list already showed the name or the name is
// unknown.
bool BillFormFrame::setCurrentCheckType(const QString& name) {
    bool found = false;
    if (typeList_->currentText() != name) {
        const int i = typeList_->findText(name);
        if (i >= 0) {
            typeList_->setCurrentIndex(i);
            found = true;
        }
    }
    if (tabs_->currentIndex() < 0 || tabs_->tabText(tabs_->currentIndex()) != name) {
        switchingTabs_ = true;
        for (int i = 0; i < tabs_->count(); ++i)
            if (tabs_->tabText(i) == name) tabs_->setCurrentIndex(i);
        switchingTabs_ = false;
    }
    return found;
}

// Pending entry is finished before anything else changes. The configure tab opens template
// management when available, rebuilds the list and tabs, and then returns to the current
// template's tab. For any other tab, true from setCurrentCheckType loads that template. False with
// the list already on the name does nothing; otherwise the name is unknown and the user is told.
void BillFormFrame::tbcCheckTypeNameChange(int index) {
    if (index < 0) return;
    finishPendingEntry();
    const QString text = tabs_->tabText(index);
    if (text == kConfigureCommonTab) {
        if (ctx_.openTemplateManagement) {
            ctx_.openTemplateManagement(currentTypeId_);
            reloadTypeNameList();
            buildCommonBlocks();
        }
        // Back to the template that was current.
        const QString current = typeList_->currentText();
        switchingTabs_ = true;
        tabs_->setCurrentIndex(-1);
        for (int i = 0; i < tabs_->count(); ++i)
            if (tabs_->tabText(i) == current) tabs_->setCurrentIndex(i);
        switchingTabs_ = false;
        return;
    }
    if (setCurrentCheckType(text)) {
        cbFirstTypeNameChange();
    } else if (typeList_->currentText() != text) {
        sink().inform(QStringLiteral("模板(") + text +
                          QStringLiteral(")不存在或被重命名了，请关闭填单界面并重新填开,以刷新模板列表！"),
                      kHint);
    }
}

QString BillFormFrame::currentTemplateName() const { return typeList_->currentText(); }

void BillFormFrame::updateCaptionForTemplate() {
    setWindowTitle(kind_.kindName + QStringLiteral("（") + typeList_->currentText() +
                   QStringLiteral("）-ID=") + QString::number(billId()));
}

// Marks the bill edited and resolves the listed template to an ID; an unknown name keeps the
// previous ID. It then loads the template, updates the caption and the main window, aligns the
// tabs and lets the subclass react.
void BillFormFrame::cbFirstTypeNameChange() {
    state_.edit();
    const QString name = typeList_->currentText();
    const int id = ctx_.catalog->loadCheckTypeIDByFirstAndLastName(kind_.kindName, name);
    if (id > 0) currentTypeId_ = id;
    initFormType();
    updateCaptionForTemplate();
    if (ctx_.setCurrentTemplateId) ctx_.setCurrentTemplateId(currentTypeId_);
    setCurrentCheckType(name);
    afterTemplateLoaded();
}

// Reopens the layout cache for the current template on every call. The picture, options, positions
// and pick zones reload only when the current template differs from the loaded one; callers zero
// loadedTypeId_ to force that.
void BillFormFrame::initFormType() {
    cacheIni_.reset();
    cacheIni_ = ctx_.cache->OpenCheckInif(currentTypeId_);
    setProperty("templateId", currentTypeId_);
    if (currentTypeId_ == loadedTypeId_) return;
    loadParam(currentTypeId_, typeList_->currentText());
    loadCheckBoxsConfig();
    templates::ui::setFormControlsPosition(*ctx_.catalog, kind_.kindName, this, cacheIni_.get());
    // The pick zones sit at the top-right corner of their party's name.
    auto placeZone = [](QLabel* zone, QWidget* anchor) {
        if (!zone || !anchor || anchor->isHidden()) {
            if (zone) zone->hide();
            return;
        }
        // Off the arrow of a drop-down: just before it.
        int right = anchor->geometry().right() + 2;
        if (auto* combo = qobject_cast<QComboBox*>(anchor)) {
            QStyleOptionComboBox o;
            o.initFrom(combo);
            o.editable = combo->isEditable();
            const QRect arrow =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, combo);
            // For a combo, the zone's right edge goes 1 pixel left of the arrow. When the style
            // gives no arrow rectangle, the arrow is taken as the last 20 pixels.
            right = anchor->x() + (arrow.isValid() ? arrow.left() : anchor->width() - 20) - 1;
        }
        // Example: an edit whose geometry ends at x 300 gives right = 302, so a 22-wide zone
        // starts at x 280. The zone is centred vertically on the anchor's top edge.
        zone->move(right - zone->width(), anchor->y() - zone->height() / 2);
        zone->show();
        zone->raise();
    };
    if (ctx_.fetchOnePerson) {
        const QString own = pickZoneAnchor(true), other = pickZoneAnchor(false);
        placeZone(shpHKR_, own.isEmpty() ? nullptr : item(own));
        placeZone(shpSKR_, other.isEmpty() ? nullptr : item(other));
    }
    afterOptionsLoaded();
    // Recorded last, after afterOptionsLoaded, so the template counts as loaded only once all of
    // it is in place.
    loadedTypeId_ = currentTypeId_;
}

// Sizes the picture, option bar and panel to the template. A size of zero or less falls back to
// 300 by 200, and anything above 5000 is capped. An empty image name uses the default picture; an
// image that is missing or fails to load leaves the label's previous pixmap.
void BillFormFrame::loadParam(int templateId, const QString&) {
    const auto t = ctx_.catalog->loadTemplate(templateId);
    if (!t) return;
    loadCheckBox(t->checkBoxs);
    // The form at true size, so each control sits on its box; only a size
    // that is not there at all falls back to something usable.
    const int w = t->tWidth > 0 ? std::min(t->tWidth, 5000) : 300;
    const int h = t->tHeight > 0 ? std::min(t->tHeight, 5000) : 200;
    QString file = store::DataFolder::plainFileName(t->imgFile);
    if (file.isEmpty()) file = QStringLiteral("dhd_default.jpg");
    const QString path = store::DataFolder::imageDir() + file;
    QPixmap pic;
    if (QFile::exists(path) && pic.load(path)) {
        bgImage_->setPixmap(pic.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    bgImage_->setGeometry(0, 0, w, h);
    bgImage_->lower();
    // The bar is at least 28 high. Example: a 600-wide form whose options need 820 gets an
    // 820-wide bar and panel, while formWidth_ stays 600.
    const int barH = std::max(shortbar_->sizeHint().height(), 28);
    // Options never squeezed below what their texts need, even under a
    // narrow form: the bar (and the panel) is then wider than the picture.
    const int barW = std::max(w, shortbar_->minimumSizeHint().width());
    shortbar_->setGeometry(0, h, barW, barH);
    panelImgBg_->setFixedSize(barW, h + barH);
    formWidth_ = w;
    // Every command stays in sight, not behind the tool bar's overflow
    // arrow, also over a narrow form.
    toolBar_->setMinimumWidth(toolBar_->sizeHint().width());
    // The window then takes the size of the new panel.
    adjustSize();
}

// Restores each option to the value buildFrame recorded, with its signals blocked. A list value no
// longer offered is typed in when the list is editable and left alone otherwise.
void BillFormFrame::resetOptions() {
    for (auto it = optionDefaults_.begin(); it != optionDefaults_.end(); ++it) {
        QWidget* w = it.key();
        const QSignalBlocker block(w);
        if (auto* c = qobject_cast<QCheckBox*>(w)) c->setChecked(it.value().toBool());
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            const int i = c->findText(it.value().toString());
            if (i >= 0) c->setCurrentIndex(i);
            else if (c->isEditable()) c->setEditText(it.value().toString());
        } else if (auto* sp = qobject_cast<QSpinBox*>(w)) sp->setValue(it.value().toInt());
    }
}

// Each option's signals are blocked while it is set, so handlers such as the receipt's code
// drawing do not run once per option; initFormType calls afterOptionsLoaded afterwards. An empty
// stored value keeps the designed value, and a non-numeric spin value is ignored.
void BillFormFrame::loadCheckBoxsConfig() {
    // A template without a stored option gets the designed value, not the
    // previous template's.
    resetOptions();
    for (QWidget* w : optionControls()) {
        const QString v = optionValue(optionKey(w->objectName()));
        if (v.isEmpty()) continue;
        const QSignalBlocker block(w);
        // An option ticked by design is unticked only by "0", any other only ticked by "1".
        if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setChecked(optionDefaults_.value(w).toBool() ? v != QLatin1String("0") : v == QLatin1String("1"));
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            const int i = c->findText(v);
            if (i >= 0) c->setCurrentIndex(i);
            else if (c->isEditable()) c->setEditText(v);
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            bool ok = false;
            const int n = v.toInt(&ok);
            if (ok) s->setValue(n);
        }
    }
}

// ---------------------------------------------------------------- check items

void BillFormFrame::loadCheckBox(const QString& titles) {
    // Replaces the tick items with the template's comma-separated captions. Earlier items are
    // hidden and dropped from checkItems_, and an empty caption list leaves none. Tick item i is
    // named DEFCHECK(i), reused when it exists and created otherwise. Each starts hidden and
    // offset by 20 and 30 pixels per index.
    for (QCheckBox* c : checkItems_) c->hide();
    checkItems_.clear();
    const QString t = titles.trimmed();
    if (t.isEmpty()) return;
    const QStringList parts = printing::splitText(t, QStringLiteral(","));
    for (int i = 0; i < parts.size(); ++i) {
        const QString name = items::DEFCHECK(i);
        auto* c = qobject_cast<QCheckBox*>(findItem(name));
        if (!c) {
            c = new QCheckBox(panelImgBg_);
            c->setObjectName(name);
            forgetItemControls();
            watchItem(c);
        }
        c->setText(parts[i]);
        c->setToolTip(parts[i]);
        c->setAutoFillBackground(true);
        QPalette p = c->palette();
        p.setColor(QPalette::Window, fromWindowsColor(kCheckItemColor));
        c->setPalette(p);
        c->move(i * 20, i * 30);
        c->hide();
        checkItems_.push_back(c);
    }
}

// Joins the captions of the ticked items with commas; save stores the result in the kind's tick
// column.
QString BillFormFrame::getItemCheckTitle() const {
    QStringList out;
    for (const QCheckBox* c : checkItems_)
        if (c->isChecked()) out << c->text();
    return out.join(u',');
}

void BillFormFrame::setItemCheckTitle(const QString& titles) {
    // Exactly the saved ticks: one left from the bill before would print.
    const QStringList wanted = titles.isEmpty() ? QStringList() : titles.split(u',');
    // Example: stored "A,C" with items A, B and C ticks A and C and unticks B; captions must match
    // exactly.
    for (QCheckBox* c : checkItems_) c->setChecked(wanted.contains(c->text()));
}

// When a default drawer is configured, the own side starts filled from that contact.
void BillFormFrame::loadDefaultInOrOutInfo() {
    if (!ctx_.defaultDrawer) return;
    if (const auto p = ctx_.defaultDrawer()) setOwnSide(*p);
}

// ---------------------------------------------------------------- bills

void BillFormFrame::btNewClick() {
    // clearBillValues runs inside a LoadingScope, so clearing does not mark the bill unsaved. The
    // date reset and afterNew run after that scope ends.
    state_.newBill();
    {
        const LoadingScope loading(*this);
        clearBillValues();
    }
    setWindowTitle(kind_.newCaption);
    selDate_->setDate(QDate::currentDate());
    fillDateItems();
    afterNew();
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
}

void BillFormFrame::btSaveCheckClick() { saveCheck(); }

// A failed savePreCheck still enables copying. A history bill is refused. An unchanged bill is
// reported and counts as saved only when it has an ID. After any save attempt, copying is enabled
// and saved messages are switched back on.
bool BillFormFrame::saveCheck() {
    if (!savePreCheck()) {
        button(QStringLiteral("btSaveAs"))->setEnabled(true);
        return false;
    }
    if (isHistory()) {
        sink().inform(historySaveRefusedMessage(), kHint);
        return false;
    }
    if (isSaved()) {
        sink().inform(QStringLiteral("没有改动,无需保存~"), kHint);
        return billId() > 0;
    }
    const bool ok = save();
    button(QStringLiteral("btSaveAs"))->setEnabled(true);
    showSaveMessage_ = true;
    return ok;
}

// Also called by FormCloseQuery. A history bill is saved only as a new one, after a yes, with an
// offer to set its date to today.
bool BillFormFrame::save() {
    if (!savePreconditions()) return false;
    const QString caption = QStringLiteral("单据保存");
    if (isHistory()) {
        if (!sink().askYesNo(QStringLiteral("该单据来自历史单据，历史单据不能修改！\n另存为新单据吗？"), caption))
            return false;
        state_.saveAsNew();
        const QDate today = QDate::currentDate();
        if (selDate_->date() != today &&
            sink().askYesNo(QStringLiteral("票据的日期与当前日期不符！\n修正为当前日期吗？(修正后日期：") +
                                today.toString(QStringLiteral("yyyy-MM-dd")) + u')',
                            caption))
            selDate_->setDate(today);
    }
    if (isSaved()) {
        sink().inform(QStringLiteral("已经保存过了！"), kHint);
        return true;
    }
    // The row starts with the template name and the tick captions, plus the used status for kinds
    // that keep one; writeColumns adds the kind's own columns.
    BillRow row;
    row.insert(QStringLiteral("模板种类"), typeList_->currentText());
    row.insert(kind_.checkTitlesColumn, getItemCheckTitle());
    if (kind_.hasStatus) row.insert(QStringLiteral("票据状态"), QStringLiteral("已用"));
    writeColumns(row);
    BillHistory history(*ctx_.db, kind_);
    const auto result = history.saveRow(billId(), row);
    // A voided bill and a failed write both return false and leave the state as it was. An insert
    // or an update records the returned ID.
    switch (result.outcome) {
        case BillHistory::Outcome::Void:
            sink().inform(QStringLiteral("票据已经作废,保存失败！"), kHint);
            return false;
        case BillHistory::Outcome::Failed:
            sink().error(QStringLiteral("保存失败！") + result.error, QStringLiteral("错误"));
            return false;
        case BillHistory::Outcome::Inserted:
        case BillHistory::Outcome::Updated:
            break;
    }
    state_.saved(result.billId);
    // Messages are off during print-and-save, and a kind with an empty message text shows none.
    if (showSaveMessage_) {
        const bool edited = result.outcome == BillHistory::Outcome::Updated;
        const QString text = edited ? kind_.savedEditMessage : kind_.savedNewMessage;
        if (!text.isEmpty()) sink().inform(text, kHint);
    }
    setWindowTitle(kind_.kindName + u'(' + typeList_->currentText() + QStringLiteral(")-ID=") +
                   QString::number(billId()));
    // The caption and the billSaved signal both carry the ID just recorded.
    emit billSaved(billId());
    return true;
}

// Turns a saved bill into a new one with the same values; only the state and caption change. A
// bill whose ID is -1 is already new.
void BillFormFrame::btSaveAsClick() {
    if (billId() == -1) {
        sink().inform(QStringLiteral("未保存单据不需要复制即为一张新单！"), kHint);
        return;
    }
    state_.newBill();
    QString c = kind_.kindName + u'-' + typeList_->currentText() + QStringLiteral(" ID=") + QString::number(-1);
    if (!c.contains(QStringLiteral("复制"))) c = QStringLiteral("已复制保存过的单据为一张新单~");
    setWindowTitle(c);
}

// Keeps the values on screen but treats them as a new bill.
void BillFormFrame::takeFilledAsNew() {
    state_.newBill();
    setWindowTitle(kind_.newCaption);
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
}

// Opens a stored bill. A non-numeric ID reads as -1, and an empty template name means the current
// one. A switch to the bill's template forces a full reload by setting loadedTypeId_ to -1; an
// unknown template keeps the current one. An ID of zero or less loads no row but still goes
// through state_.open.
void BillFormFrame::BrowseOldCheck(const QString& templateName, const QString& billIdText) {
    bool ok = false;
    int id = billIdText.trimmed().toInt(&ok);
    if (!ok) id = -1;
    if (templateName != typeList_->currentText()) {
        const QString name = templateName.isEmpty() ? typeList_->currentText() : templateName;
        const int tid = ctx_.catalog->loadCheckTypeIDByFirstAndLastName(kind_.kindName, name);
        if (tid > 0) {
            setCurrentCheckType(name);
            loadedTypeId_ = -1;
            currentTypeId_ = tid;
            cbFirstTypeNameChange();
        }
    }
    QString status;
    if (id > 0) {
        QString error;
        const auto row = BillHistory(*ctx_.db, kind_).loadRow(id, &error);
        if (!row) {
            sink().error(QStringLiteral("调出历史数据失败！") + error, QStringLiteral("错误"));
            // What the window shows is not that row: a kind without status
            // shows it as history, so no save writes it there; any other
            // kind keeps the bill it had.
            state_.openFailed(id, kind_.hasStatus);
            if (isHistory()) {
                setWindowTitle(historyCaptionPrefix() + QString::number(id) + u')');
                button(QStringLiteral("btSaveAs"))->setEnabled(true);
            }
            return;
        }
        // Everything set from the row happens inside one LoadingScope, so none of it marks the
        // bill unsaved.
        const LoadingScope loading(*this);
        setItemCheckTitle(row->value(kind_.checkTitlesColumn));
        const QString dateColumn = savedDateColumn();
        if (!dateColumn.isEmpty()) {
            const QString d = row->value(dateColumn).trimmed();
            // The stored date is tried as ISO, then as date and time with a space, then as a date
            // in its first ten characters. A value matching none leaves SelDate unchanged, but the
            // date items are refilled either way.
            QDateTime when = QDateTime::fromString(d, Qt::ISODate);
            if (!when.isValid()) when = QDateTime::fromString(d, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!when.isValid()) when = QDateTime(QDate::fromString(d.left(10), QStringLiteral("yyyy-MM-dd")), QTime());
            if (when.isValid()) {
                // Signals are blocked so the date change does not run its handler; fillDateItems
                // below does the refill.
                const QSignalBlocker block(selDate_);
                selDate_->setDate(when.date());
            }
            fillDateItems();
        }
        readColumns(*row);
        status = row->value(QStringLiteral("票据状态"));
    }
    state_.open(id, status, kind_.hasStatus);
    if (isHistory())
        setWindowTitle(historyCaptionPrefix() + QString::number(billId()) + u')');
    else
        setWindowTitle(reopenCaptionKind() + QStringLiteral("（流水号为：") + QString::number(id) + u')');
    // Copying is offered only for a bill that counts as saved.
    button(QStringLiteral("btSaveAs"))->setEnabled(isSaved());
    // Inside an MDI area the sub-window is shown and raised as well.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->show();
        sub->raise();
    }
    show();
    raise();
}

// ---------------------------------------------------------------- printing

printing::PrintJob::Prepared BillFormFrame::PrintPrepare() {
    // The kind's print rules are dereferenced here, so they must exist. Each call replaces job_
    // with a new job on the shared print service. Without a template, the list is made visible
    // when the rules ask for it.
    const auto* rules = printing::BillKindRules::forKind(kind_.kindName);
    // The option may have been switched in the menu since the last print.
    ctx_.print->loadOptions();
    job_ = std::make_unique<printing::PrintJob>(*ctx_.print, *ctx_.catalog, *rules);
    const auto r = job_->PrintPrepare(currentTypeId_, typeList_->currentText());
    if (r == printing::PrintJob::Prepared::NoTemplate && rules->revealTemplateList) typeList_->setVisible(true);
    return r;
}

void BillFormFrame::PrinterTransBegin(int copies) {
    if (job_) job_->PrinterTransBegin(copies);
}

void BillFormFrame::SendCheckToPrinter() {
    if (!job_) return;
    printing::ui::ControlValueSource values(panelItems_, ctx_.sink, ctx_.settings);
    // Values are read from the controls on the form panel.
    job_->SendCheckToPrinter(values, moneyCodeForPrint());
}

void BillFormFrame::SendCheckToPrinter(printing::ValueSource& values) {
    if (job_) job_->SendCheckToPrinter(values, moneyCodeForPrint());
}

// Takes a snapshot of the catalogue items that have a control on the panel. Hidden ones are marked
// hidden, shown ones get the value a print would receive, and items without a control are left
// out.
printing::MapValueSource BillFormFrame::currentValues() const {
    printing::MapValueSource out;
    printing::ui::ControlValueSource values(panelItems_, ctx_.sink, ctx_.settings);
    for (const auto& k : ctx_.catalog->loadKindItems(kind_.kindName)) {
        QWidget* w = panelItems_.find(k.name);
        if (!w) continue;
        if (w->isHidden()) out.setHidden(k.name);
        else out.setValue(k.name, values.getControlValue(k.name));
    }
    return out;
}

void BillFormFrame::NewCheckPage() {
    if (job_) job_->NewCheckPage();
}

void BillFormFrame::PrinterTransEnd() {
    if (job_) job_->PrinterTransEnd();
}

void BillFormFrame::AbortPrint() {
    if (job_) job_->AbortPrint();
}

// copies goes to PrinterTransBegin. With no printers and a template chosen, a PDF file replaces
// the printer; with no template the normal path runs, so PrintPrepare can report it.
bool BillFormFrame::runPrint(int copies) {
    // Without a printer the PDF file is offered at once; a bill without a
    // template still says so first.
    if (ctx_.print->printerNames().isEmpty() && !typeList_->currentText().trimmed().isEmpty())
        return printToPdfFile(copies);
    const auto prepared = PrintPrepare();
    if (prepared != printing::PrintJob::Prepared::Ready) return false;
    PrinterTransBegin(copies);
    SendCheckToPrinter();
    // A printer failure on the way clears the ready flag and is reported.
    const bool ok = ctx_.print->printerReady;
    // The ready flag was read before PrinterTransEnd closes the job.
    PrinterTransEnd();
    return ok;
}

// Without a printer the bill can still go out: as a PDF file of the
// template's paper with every value where the printer would put it.
bool BillFormFrame::printToPdfFile(int copies) {
    // Proposes the documents folder, or home when that is unavailable, with a name made of the
    // kind, the template and a yyyyMMdd-hhmmss stamp.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QString name = store::DataFolder::plainFileName(kind_.kindName + u'-' + typeList_->currentText());
    const QString proposed = QDir(folder).filePath(
        name + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) + QStringLiteral(".pdf"));
    QString file = ctx_.askPdfPath ? ctx_.askPdfPath(this, proposed)
                                   : QFileDialog::getSaveFileName(this, QStringLiteral("没有可用的打印机，把单据保存为PDF文件"),
                                                                  proposed, QStringLiteral("PDF 文件 (*.pdf)"));
    if (file.isEmpty()) return false;
    // A chosen name without the .pdf ending gets it.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");

    // A separate target, service and job print to the file, leaving the shared service and job_
    // untouched. Success needs the service still ready and the file present afterwards; only then
    // does the shared service report the path.
    printing::PdfTarget target(file);
    printing::PrintService service(target, sink(), ctx_.settings);
    printing::PrintJob job(service, *ctx_.catalog, *printing::BillKindRules::forKind(kind_.kindName));
    if (job.PrintPrepare(currentTypeId_, typeList_->currentText()) != printing::PrintJob::Prepared::Ready) return false;
    job.PrinterTransBegin(copies);
    printing::ui::ControlValueSource values(panelItems_, ctx_.sink, ctx_.settings);
    job.SendCheckToPrinter(values, moneyCodeForPrint());
    const bool ok = service.printerReady;
    job.PrinterTransEnd();
    if (!ok || !QFileInfo::exists(file)) return false;
    ctx_.print->report(QStringLiteral("没有打印机，单据已保存为PDF文件：") + QDir::toNativeSeparators(file));
    return true;
}

// The button stays disabled while runPrint runs.
bool BillFormFrame::btPrint1Click() {
    QToolButton* b = button(QStringLiteral("btPrint1"));
    b->setEnabled(false);
    const bool ok = runPrint(1);
    b->setEnabled(true);
    return ok;
}

bool BillFormFrame::btPrintAndSaveClick() {
    QToolButton* b = button(QStringLiteral("btPrintAndSave"));
    // Saved messages are off for the whole sequence and back on at the end, whatever the outcome.
    showSaveMessage_ = false;
    b->setEnabled(false);
    // Each step only after the one before it worked: no save of a bill that
    // did not print, no copy of a bill that did not save.
    bool ok = btPrint1Click();
    if (ok) ok = saveCheck();
    if (ok) {
        // After a good save, the bill number item, when the kind names one, is emptied. The bill
        // then becomes a new copy of itself for the next one, with copying disabled again.
        if (const QString number = nextBillClears(); !number.isEmpty()) setItemText(number, QString());
        btSaveAsClick();
        button(QStringLiteral("btSaveAs"))->setEnabled(false);
    }
    b->setEnabled(true);
    showSaveMessage_ = true;
    return ok;
}

bool BillFormFrame::btMultiPrintFClick() {
    // Uses the context's input dialog, or the platform dialog when none was given. Cancel gives
    // empty text and ends quietly; text that is not an integer is reported.
    const auto ask = ctx_.askValue ? ctx_.askValue : [](QWidget* parent, const QString& title, const QString& def,
                                                        const QString& type) {
        return platform::giveMeAnValue(parent, title, def, type);
    };
    const QString answer = ask(this, QStringLiteral("输入重复打印的张数"), QStringLiteral("1"),
                               QStringLiteral("integer"));
    if (answer.trimmed().isEmpty()) return false;
    bool ok = false;
    const int n = answer.trimmed().toInt(&ok);
    if (!ok) {
        sink().inform(QStringLiteral("输入错误的数字！"), kHint);
        return false;
    }
    // All three print buttons stay disabled while the copies print.
    const QStringList names = {QStringLiteral("btPrint1"), QStringLiteral("btPrintAndSave"),
                               QStringLiteral("btMultiPrintF")};
    for (const QString& nm : names) button(nm)->setEnabled(false);
    const bool printed = runPrint(n);
    for (const QString& nm : names) button(nm)->setEnabled(true);
    return printed;
}

// ---------------------------------------------------------------- commands

void BillFormFrame::btDesignClick() {
    // After runDesign returns, the layout is reloaded so moved items take their new places.
    if (!ctx_.runDesign) return;
    ctx_.runDesign(this);
    reloadLayout();
}

// Zeroing loadedTypeId_ makes initFormType reload everything for the current template.
void BillFormFrame::reloadTemplate() {
    loadedTypeId_ = 0;
    initFormType();
}

// Rebuilds the template's layout file and repositions the controls; the picture size and options
// are not reloaded. loadedTypeId_ is zero while positioning and is restored afterwards.
void BillFormFrame::reloadLayout() {
    forgetItemControls();
    ctx_.cache->buildCheckIniFile(currentTypeId_);
    loadedTypeId_ = 0;
    cacheIni_.reset();
    cacheIni_ = ctx_.cache->OpenCheckInif(currentTypeId_);
    templates::ui::setFormControlsPosition(*ctx_.catalog, kind_.kindName, this, cacheIni_.get());
    loadedTypeId_ = currentTypeId_;
    afterTemplateLoaded();
}

// The main window learns the template first, even without a calibration command. After
// calibration, loadParam resizes and repaints the form.
void BillFormFrame::btMoveXYClick() {
    if (ctx_.setCurrentTemplateId) ctx_.setCurrentTemplateId(currentTypeId_);
    if (!ctx_.runOffset) return;
    ctx_.runOffset(currentTypeId_);
    // The calibration may have changed the fill-in area of the template.
    loadParam(currentTypeId_, QString());
}

// Stores each option's current value for this template under optionKey's name: check boxes as "1"
// or "0", lists by their text, spin boxes as numbers. The first failed write stops everything,
// with no message and no rebuild.
void BillFormFrame::btRememberClick() {
    for (QWidget* w : optionControls()) {
        QString v;
        if (auto* c = qobject_cast<QCheckBox*>(w)) v = c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else if (auto* c = qobject_cast<QComboBox*>(w)) v = c->currentText();
        else if (auto* s = qobject_cast<QSpinBox*>(w)) v = QString::number(s->value());
        if (!ctx_.cache->setCheckConfigByName(currentTypeId_, optionKey(w->objectName()), v)) return;
    }
    sink().inform(QStringLiteral("打印勾选及选项已记住！"), kHint);
    ctx_.cache->buildCheckIniFile(currentTypeId_);
    // Only the cache is read again: the bill on screen stays as it is.
    cacheIni_.reset();
    cacheIni_ = ctx_.cache->OpenCheckInif(currentTypeId_);
}

// beforePartyPick lets the subclass act before the picker opens; a cancelled pick changes nothing.
void BillFormFrame::pickParty(bool ownSide) {
    if (!ctx_.fetchOnePerson) return;
    beforePartyPick(ownSide);
    const auto p = ownSide ? ctx_.fetchOnePerson(this, contacts::kOwnUnit, ownSideTitle())
                           : ctx_.fetchOnePerson(this, contacts::kOtherUnit, counterPartyTitle());
    if (!p) return;
    if (ownSide) setOwnSide(*p);
    else setCounterParty(*p);
}

// Hands the counter party to the address book editor as an other-unit contact;
// fillCounterPartyForSave adds the kind's own fields.
void BillFormFrame::btSaveSKRClick() {
    if (!ctx_.editPersonFromBill) return;
    contacts::TPerson p;
    QString name = counterPartyName();
    // The pick placeholders (the receipt's payee, the slip's receiver) are no name.
    if (name == printing::kReceiverPlaceholder || name == QStringLiteral("单击我或红圈选择收款人...:)")) name.clear();
    p.Name = name;
    p.Group = contacts::kOtherUnit;
    p.UnitType = contacts::kOtherUnit;
    fillCounterPartyForSave(p);
    ctx_.editPersonFromBill(this, p);
}

// Moves the bar to the top (index 0) or to the end of the layout, after the stretch (index 3 once
// the bar is removed), then relabels the toggle.
void BillFormFrame::applyToolbarPosition(bool bottom) {
    toolbarAtBottom_ = bottom;
    outer_->removeWidget(toolBar_);
    if (bottom) outer_->insertWidget(3, toolBar_);
    else outer_->insertWidget(0, toolBar_);
    showToolbarPosition();
    // Pictures below their captions at the bottom, above them at the top.
    for (QToolButton* b : toolBar_->findChildren<QToolButton*>())
        b->setLayoutDirection(Qt::LeftToRight);
}

// The button says where it moves the bar, not where the bar is.
void BillFormFrame::showToolbarPosition() {
    QToolButton* b = button(QStringLiteral("btUpOrDown"));
    if (!b) return;
    b->setText(toolbarAtBottom_ ? QStringLiteral("按钮置顶") : QStringLiteral("按钮置底"));
    b->setToolTip(toolbarAtBottom_ ? QStringLiteral("把这一排按钮移回票据上方")
                                   : QStringLiteral("把这一排按钮移到票据下方，靠近填写的位置"));
}

void BillFormFrame::btUpOrDownClick() { applyToolbarPosition(!toolbarAtBottom_); }

void BillFormFrame::btOpenClick() {
    if (ctx_.openHistory) ctx_.openHistory(this);
}

void BillFormFrame::btCloseClick() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

namespace {

// The check box whose caption on the form picture lies at a point of the
// panel: the nearest one on that line ending left of it, within a caption's
// reach. The form prints the captions; the controls are only the boxes.
QCheckBox* checkBoxCaptionedAt(QWidget* panel, const QPoint& at) {
    // Example: for a click at x 150, boxes on its line ending at x 100 and x 130 give gaps of 50
    // and 20, so the one at 130 is chosen. A box ending at or right of 150, or more than 110
    // pixels to the left, is never taken. The click must lie within 4 pixels of the box
    // vertically.
    constexpr int kReach = 110;  // pixels: a caption of up to six characters
    QCheckBox* best = nullptr;
    int bestGap = kReach + 1;
    for (QCheckBox* c : panel->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        if (!c->isVisible() || !c->isEnabled()) continue;
        const QRect g = c->geometry();
        const int gap = at.x() - g.right();
        if (gap <= 0 || gap >= bestGap || at.y() < g.top() - 4 || at.y() > g.bottom() + 4) continue;
        best = c;
        bestGap = gap;
    }
    return best;
}

}  // namespace

// Serves the tool bar, the item controls and the picture. Every event goes on to QWidget
// afterwards, except a picture click that toggled a box.
bool BillFormFrame::eventFilter(QObject* watched, QEvent* event) {
    // Buttons added, renamed or given a menu later (the express slip's) widen
    // the bar: every command stays in sight, never behind an overflow arrow
    // that does nothing outside a main window.
    if (watched == toolBar_ && event->type() == QEvent::LayoutRequest &&
        toolBar_->minimumWidth() != toolBar_->sizeHint().width()) {
        toolBar_->setMinimumWidth(toolBar_->sizeHint().width());
        // The window does not grow by itself once it is shown.
        QTimer::singleShot(0, this, [this] {
            QWidget* w = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
            const int need = w->minimumSizeHint().width();
            if (w->width() < need) w->resize(need, w->height());
        });
    }
    // Entering an entry control itself, not one of its inner parts, shows the hover mark unless
    // that control already holds the focus mark; leaving hides it.
    if (hoverMark_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* control = w ? entryControlOf(w) : nullptr;
        if (control && control == w) {
            const bool focused = control == entryControlOf(QApplication::focusWidget());
            if (event->type() == QEvent::Enter && !focused) static_cast<ControlMark*>(hoverMark_)->cover(control);
            else hoverMark_->hide();
        }
    }
    // A click on the picture toggles the tick item whose printed caption lies under it and
    // consumes the click. Otherwise focus goes to SelDate, else to the full date item when it is
    // shown, else to the template list.
    if (watched == bgImage_ && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = bgImage_->mapTo(panelImgBg_, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (QCheckBox* c = checkBoxCaptionedAt(panelImgBg_, at)) {
            c->setFocus(Qt::MouseFocusReason);
            c->toggle();
            return true;
        }
        if (!selDate_->isHidden()) selDate_->setFocus();
        else if (QWidget* w = findItem(items::zdNianYueRi); w && !w->isHidden()) w->setFocus();
        else typeList_->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace bills::ui
