/*
 * A dialog for placing one template's entry controls over its form picture. The user picks a kind
 * and a template, then selects a control from the list or on the form. The control can be moved or
 * resized by dragging, by arrow keys, with the step buttons or through the position fields.
 * Controls are rebuilt from the catalog each time the template is reloaded, and the fields, hidden
 * box, default value and font label describe the selected control. Every save goes through
 * ScreenLayoutEditor as one undo step. saved_ tracks edits still to store, which selecting another
 * control, previewing or closing stores first.
 */
#include "design/ui/form_design_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "design/snapping.h"
#include "design/ui/template_designer.h"
#include "platform/message_sink.h"
#include "printing/item_renderer.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

namespace design::ui {

namespace {

const QString kCaption = QStringLiteral("提示");
// Background of item controls that are neither selected nor the one selected just before.
const QColor kEditColour(175, 186, 231);        // 15186607
const QColor kUnselectedColour(160, 177, 243);  // 15970720

// A pick zone or ruled line on the form: a frame or a line, no fill.
class ShapeControl : public QWidget {
  public:
    // The designShape property lets isShape recognise these controls without a cast, and the
    // translucent background keeps the form picture visible inside the frame.
    ShapeControl(bool line, QWidget* parent) : QWidget(parent), line_(line) {
        setAttribute(Qt::WA_TranslucentBackground);
        setProperty("designShape", true);
    }
    void setPen(const QColor& c, int width) {
        pen_ = c;
        width_ = width;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A line control is already one pixel thick across, because setControlsPosition sizes it
        // that way, so it is simply filled.
        if (line_) {
            p.fillRect(rect(), pen_);
            return;
        }
        QPen pen(pen_);
        pen.setWidth(width_);
        p.setPen(pen);
        // The frame is inset by half the pen so the stroke stays inside the widget: pen 2 gives
        // adjusted(1, 1, -1, -1) and pen 1 gives adjusted(0, 0, -1, -1).
        p.drawRect(rect().adjusted(width_ / 2, width_ / 2, -(width_ + 1) / 2, -(width_ + 1) / 2));
    }

  private:
    bool line_;
    QColor pen_ = Qt::red;
    int width_ = 2;
};

bool isShape(const QWidget* w) {
    return w && w->property("designShape").toBool();
}

// Lets the window see keys before its controls do.
class KeyPreview : public QObject {
  public:
    KeyPreview(QObject* parent, std::function<bool(QObject*, QEvent*)> fn)
        : QObject(parent), fn_(std::move(fn)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // fn decides only for key presses and releases; every other event passes through
        // untouched.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        return fn_(watched, event);
    }

  private:
    std::function<bool(QObject*, QEvent*)> fn_;
};

}  // namespace

// The undo stack belongs to the dialog and is handed to the editor, so each save becomes a step
// that the undo and redo actions below can replay.
FormDesignWindow::FormDesignWindow(FormDesignContext ctx, QWidget* parent)
    : QDialog(parent), ctx_(std::move(ctx)) {
    setObjectName(QStringLiteral("TfmCheckDesign"));
    setWindowTitle(QStringLiteral("模板设计"));
    undo_ = new QUndoStack(this);
    editor_ = std::make_unique<ScreenLayoutEditor>(ctx_.db->db(), undo_);
    // After an undo or redo the rows hold other values than the controls show. saved_ is set first
    // so that reselecting does not write the old field values back. The form is then rebuilt by
    // force, and the selection is found again by name because rebuilding replaces every control.
    connect(editor_.get(), &ScreenLayoutEditor::rowsRestored, this,
            [this](bool ok, const QString& e) {
                if (!ok) ctx_.sink->error(QStringLiteral("保存设置失败！") + e, kCaption);
                const QString name = selected_ ? selected_->objectName() : QString();
                saved_ = true;
                initFormType(true);
                if (QWidget* c = itemControl(name)) selectControl(c);
            });
    buildUi();
    fillKinds();
    keys_ = new KeyPreview(this, [this](QObject* o, QEvent* e) { return previewKey(o, e); });
    // Installed on the application so keys reach previewKey before the focused spin box or edit
    // sees them; the destructor removes it again.
    qApp->installEventFilter(keys_);
}

FormDesignWindow::~FormDesignWindow() {
    qApp->removeEventFilter(keys_);
}

bool FormDesignWindow::previewKey(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool arrow = k->key() == Qt::Key_Left || k->key() == Qt::Key_Right ||
                       k->key() == Qt::Key_Up || k->key() == Qt::Key_Down;
    // Only Ctrl- or Shift-modified arrows count, only with a selection, and only for widgets of
    // this window; anything else goes on as usual.
    if (!arrow || !(k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) || !selected_ ||
        (w != this && !isAncestorOf(w)))
        return false;
    // Both press and release are swallowed so the focused field does not react too. The step runs
    // only on release, and auto-repeat releases are skipped, so holding a key gives one step when
    // it is let go.
    if (event->type() == QEvent::KeyRelease && !k->isAutoRepeat()) keyAction(k);
    return true;
}

void FormDesignWindow::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto* top = new QGroupBox(this);
    topGroup_ = top;
    auto* tl = new QHBoxLayout(top);
    cbCheckTypeNameList_ = new QComboBox(top);
    cbCheckTypeNameList_->setObjectName(QStringLiteral("cbCheckTypeNameList"));
    cbTypeLastName_ = new QComboBox(top);
    cbTypeLastName_->setObjectName(QStringLiteral("cbTypeLastName"));
    cbTypeLastName_->setToolTip(
        QStringLiteral("快递单类型-您可以在系统管理-快递单筛选中修改默快递单"));
    cbTypeLastName_->setMinimumWidth(220);
    auto* refresh = new QPushButton(QStringLiteral("刷 新(&R)"), top);
    refresh->setObjectName(QStringLiteral("btRefreshCheck"));
    tl->addWidget(new QLabel(QStringLiteral("1、选中票据种类："), top));
    tl->addWidget(cbCheckTypeNameList_);
    tl->addWidget(new QLabel(QStringLiteral("2、选中票据模板："), top));
    tl->addWidget(cbTypeLastName_);
    tl->addWidget(refresh);
    tl->addStretch();
    outer->addWidget(top);
    connect(refresh, &QPushButton::clicked, this, [this] { initFormType(true); });
    // loading_ is set while openFor and switchKind fill the combo boxes themselves, so those text
    // changes do not start another switch.
    connect(cbCheckTypeNameList_, &QComboBox::currentTextChanged, this, [this](const QString& k) {
        if (!loading_) switchKind(k);
    });
    connect(cbTypeLastName_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (loading_ || t.isEmpty()) return;
        // An unknown kind and template pair keeps the current template. Without force,
        // initFormType reloads only when the id differs from the one on show.
        const int id = ctx_.catalog->loadCheckTypeIDByFirstAndLastName(kind_, t);
        if (id <= 0) return;
        templateId_ = id;
        initFormType();
        setWindowTitle(QStringLiteral("票据设计调整（") + kind_ + QStringLiteral("-") + t +
                       QStringLiteral("）,ID=") + QString::number(id));
    });

    split_ = new QSplitter(this);
    auto* split = split_;
    outer->addWidget(split, 1);
    listCtlLabel_ = new QListWidget(split);
    listCtlLabel_->setObjectName(QStringLiteral("listCtlLabel"));
    listCtlLabel_->setMinimumWidth(120);
    split->addWidget(listCtlLabel_);
    connect(listCtlLabel_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { listCtlLabelClick(it->text()); });
    listCtlLabel_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listCtlLabel_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu m;
        m.addAction(QStringLiteral("全选"), this, [this] {
            for (int i = 0; i < listCtlLabel_->count(); ++i)
                listCtlLabel_->item(i)->setCheckState(Qt::Checked);
        });
        m.addAction(QStringLiteral("反选"), this, [this] {
            for (int i = 0; i < listCtlLabel_->count(); ++i) {
                auto* it = listCtlLabel_->item(i);
                it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
        });
        m.addAction(QStringLiteral("加入到分组"))->setEnabled(false);
        m.addAction(QStringLiteral("批量设置属性"))->setEnabled(false);
        m.addAction(QStringLiteral("勾选项目定义"), this, &FormDesignWindow::nCheckBoxSetClick);
        m.exec(listCtlLabel_->mapToGlobal(at));
    });

    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({150, 950});
    pages_ = new QTabWidget(right);
    pages_->setObjectName(QStringLiteral("PageControl"));
    rl->addWidget(pages_);

    auto* page = new QWidget;
    // Four short rows, so the form below keeps most of the screen.
    auto* g = new QVBoxLayout(page);
    auto* placeRow = new QHBoxLayout;
    auto* stepRow = new QHBoxLayout;
    auto* valueRow = new QHBoxLayout;
    auto* buttons = new QHBoxLayout;
    for (QHBoxLayout* r : {placeRow, stepRow, valueRow, buttons}) g->addLayout(r);
    // Keyboard tracking is off, so valueChanged fires when a value is committed rather than on
    // each digit, and it moves the selected control at once. editingFinished also stores the
    // control and reports in the window title. settingFields_ silences both handlers while
    // showFields fills the boxes.
    auto spin = [&](const char* name, int lo, int hi, int init) {
        auto* s = new QSpinBox(page);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(lo, hi);
        s->setValue(init);
        s->setKeyboardTracking(false);
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (settingFields_) return;
            if (!selected_) {
                say(QStringLiteral("请选择左侧需要配置或修改的项目！"));
                return;
            }
            applyFields();
        });
        connect(s, &QSpinBox::editingFinished, this, [this] {
            if (settingFields_ || !selected_) return;
            applyFields();
            btSaveCheckClick(Report::Caption);
        });
        return s;
    };
    // The spin box ranges are those of ScreenFieldRanges, so a field never holds a value that
    // clamp would change.
    srcX_ = spin("SrcX", ScreenFieldRanges::minX, ScreenFieldRanges::maxX, 30);
    srcY_ = spin("SrcY", ScreenFieldRanges::minY, ScreenFieldRanges::maxY, 30);
    srcH_ = spin("SrcH", ScreenFieldRanges::minH, ScreenFieldRanges::maxH, 14);
    srcW_ = spin("SrcW", ScreenFieldRanges::minW, ScreenFieldRanges::maxW, 20);
    const QString px = QStringLiteral("像素");
    for (const auto& [caption, box] :
         {std::pair{QStringLiteral("横向X:"), srcX_}, std::pair{QStringLiteral("纵向Y:"), srcY_},
          std::pair{QStringLiteral("输入框宽:"), srcW_},
          std::pair{QStringLiteral("输入框高:"), srcH_}}) {
        placeRow->addWidget(new QLabel(caption));
        placeRow->addWidget(box);
        placeRow->addWidget(new QLabel(px));
        placeRow->addSpacing(12);
    }
    placeRow->addStretch();
    barMM_ = new QSlider(Qt::Horizontal, page);
    barMM_->setObjectName(QStringLiteral("barMM"));
    // Step size in pixels for the four move buttons, read at each click.
    barMM_->setRange(1, 40);
    barMM_->setValue(3);
    barMM_->setToolTip(QStringLiteral("每次移动的步长"));
    auto* stepValue = new QLabel(QStringLiteral("3"), page);
    connect(barMM_, &QSlider::valueChanged, stepValue,
            [stepValue](int v) { stepValue->setNum(v); });
    barMM_->setFixedWidth(160);
    stepValue->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("40")) + 4);
    stepRow->addWidget(new QLabel(QStringLiteral("移动步长:")));
    stepRow->addWidget(barMM_);
    stepRow->addWidget(stepValue);
    stepRow->addSpacing(12);
    auto* moves = stepRow;
    auto moveButton = [&](const char* name, const QString& text, const QString& hint, int dx,
                          int dy) {
        auto* b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        moves->addWidget(b);
        // dx and dy are unit directions; with the slider at 3, a click on the left button calls
        // step(-3, 0).
        connect(b, &QToolButton::clicked, this,
                [this, dx, dy] { step(dx * barMM_->value(), dy * barMM_->value()); });
    };
    moveButton("btRunU", QStringLiteral("上"), QStringLiteral("点1下=所选项目上移"), 0, -1);
    moveButton("btRunL", QStringLiteral("左"), QStringLiteral("点1下=所选项目左移"), -1, 0);
    moveButton("btRunR", QStringLiteral("右"), QStringLiteral("点1下=所选项目右移"), 1, 0);
    moveButton("btRunD", QStringLiteral("下"), QStringLiteral("点1下=所选项目下移"), 0, 1);
    stepRow->addSpacing(12);
    ckHidden_ = new QCheckBox(QStringLiteral("隐藏[不打印或不填写]"), page);
    ckHidden_->setObjectName(QStringLiteral("ckHidden"));
    stepRow->addWidget(ckHidden_);
    stepRow->addStretch();
    // Hiding only changes the form and marks the selection unsaved. It is stored on the next save,
    // such as when another control is chosen or the window closes.
    connect(ckHidden_, &QCheckBox::toggled, this, [this](bool hide) {
        if (loading_ || settingFields_ || !selected_) return;
        selected_->setVisible(!hide);
        if (!hide) selected_->raise();
        saved_ = false;
    });
    edtDefaultVal_ = new QLineEdit(page);
    edtDefaultVal_->setObjectName(QStringLiteral("edtDefaultVal"));
    edtDefaultVal_->setToolTip(QStringLiteral("默认值，勾中填写V"));
    valueRow->addWidget(new QLabel(QStringLiteral("默认值填写内容:")));
    valueRow->addWidget(edtDefaultVal_, 1);
    valueRow->addSpacing(12);
    connect(edtDefaultVal_, &QLineEdit::editingFinished, this, [this] {
        if (selected_ && !settingFields_) btSaveCheckClick(Report::Caption);
    });
    lbFont_ = new QLabel(QStringLiteral("打印预览字体,ABC,abc,123"), page);
    lbFont_->setObjectName(QStringLiteral("lbFont"));
    {
        // As tall as the largest print size from the start, so choosing an
        // item never moves the form below.
        QLabel probe(lbFont_->text());
        probe.setFont(printing::itemFont(QStringLiteral("宋体"), 20, true, true, true));
        lbFont_->setFixedHeight(probe.sizeHint().height());
    }
    valueRow->addWidget(lbFont_, 1);
    auto* save = new QPushButton(QStringLiteral("保存设置"), page);
    save->setObjectName(QStringLiteral("btSaveCheck"));
    auto* preview = new QPushButton(QStringLiteral("设置打印参数"), page);
    preview->setObjectName(QStringLiteral("btPreview"));
    buttons->addWidget(save);
    buttons->addWidget(preview);
    // The actions are added to the dialog so their shortcuts work wherever focus is inside it; the
    // tool buttons only show them.
    QAction* undoAction = undo_->createUndoAction(this, QStringLiteral("撤销"));
    undoAction->setShortcut(QKeySequence::Undo);
    QAction* redoAction = undo_->createRedoAction(this, QStringLiteral("重做"));
    redoAction->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    addAction(undoAction);
    addAction(redoAction);
    for (QAction* a : {undoAction, redoAction}) {
        auto* b = new QToolButton(page);
        b->setDefaultAction(a);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(save, &QPushButton::clicked, this, [this] { btSaveCheckClick(Report::Box); });
    connect(preview, &QPushButton::clicked, this, &FormDesignWindow::btPreviewClick);
    pages_->addTab(page, QStringLiteral("录单项目界面显示配置"));

    auto* offset = new QWidget;
    auto* ol = new QVBoxLayout(offset);
    offsetNote_ = new QLabel(offset);
    offsetNote_->setObjectName(QStringLiteral("lbOffsetNote"));
    offsetNote_->setWordWrap(true);
    ol->addWidget(offsetNote_);
    ol->addStretch();
    offsetPage_ = pages_->addTab(offset, QStringLiteral("整体打印偏移"));
    // Each time the offset tab becomes current, the calibration window opens for the current
    // template, when the context provides one.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i != offsetPage_) return;
        if (!ctx_.openCalibration) {
            offsetNote_->setText(
                QStringLiteral("打印整体偏移调整窗口还没有提供，暂时不能在这里调整整体打印偏移。"));
            return;
        }
        offsetNote_->setText(QStringLiteral("已打开打印整体偏移调整窗口。"));
        ctx_.openCalibration(this, templateId_);
    });

    // The maintenance console exists only for an administrator.
    if (ctx_.isAdministrator && ctx_.isAdministrator()) {
        // This tab is built only when the callback is set and answers true. Its command panel
        // stays hidden until statusBarClicked has counted enough clicks.
        auto* heron = new QWidget;
        heron->setObjectName(QStringLiteral("TabHeron"));
        auto* hl = new QVBoxLayout(heron);
        hl->addWidget(new QLabel(
            QStringLiteral("该模块仅供青岚特权维护使用,系统觉得你好像不是青岚！"), heron));
        panelSpecial_ = new QWidget(heron);
        panelSpecial_->setObjectName(QStringLiteral("panelSpecial"));
        auto* pl = new QHBoxLayout(panelSpecial_);
        edtRunSql_ = new QLineEdit(panelSpecial_);
        edtRunSql_->setObjectName(QStringLiteral("edtRunSql"));
        auto* run = new QPushButton(QStringLiteral("运行"), panelSpecial_);
        run->setObjectName(QStringLiteral("btRunSQL"));
        auto* which = new QPushButton(QStringLiteral("单据ID是多少呢？"), panelSpecial_);
        pl->addWidget(new QLabel(QStringLiteral("命令:"), panelSpecial_));
        pl->addWidget(edtRunSql_, 1);
        pl->addWidget(run);
        pl->addWidget(which);
        connect(run, &QPushButton::clicked, this, &FormDesignWindow::btRunSQLClick);
        connect(which, &QPushButton::clicked, this,
                [this] { ctx_.sink->inform(QString::number(templateId_), kCaption); });
        panelSpecial_->hide();
        hl->addWidget(panelSpecial_);
        hl->addStretch();
        pages_->addTab(heron, QStringLiteral("青岚通道"));
    }

    scroll_ = new QScrollArea(right);
    auto* scroll = scroll_;
    panelImgBg_ = new QWidget;
    panelImgBg_->setObjectName(QStringLiteral("panelImgBg"));
    bgImage_ = new QLabel(panelImgBg_);
    bgImage_->setObjectName(QStringLiteral("bgImage"));
    bgImage_->setMouseTracking(true);
    // The picture label reports pointer positions and clicks through eventFilter; mouse tracking
    // makes moves arrive without a pressed button.
    bgImage_->installEventFilter(this);
    scroll->setWidget(panelImgBg_);
    rl->addWidget(scroll, 1);

    status_ = new QStatusBar(this);
    status1_ = new QLabel(status_);
    status2_ = new QLabel(status_);
    // Messages live in the status bar: a message that appears or goes
    // must never move the form under the pointer.
    lbMessage_ = new QLabel(status_);
    lbMessage_->setObjectName(QStringLiteral("lbMessage"));
    lbMessage_->setAutoFillBackground(true);
    lbMessage_->setMinimumWidth(1);
    // Chinese text stands taller than the empty label: the bar keeps the
    // taller height from the start.
    const int textHeight = QLabel(QStringLiteral("拖动了【数量】Ag"), this).sizeHint().height();
    for (QLabel* l : {status1_, status2_, lbMessage_}) l->setMinimumHeight(textHeight);
    status1_->setMinimumWidth(160);
    status2_->setMinimumWidth(100);
    status_->addWidget(status1_);
    status_->addWidget(status2_);
    status_->addWidget(lbMessage_, 1);
    // Presses on the status bar and its two panels feed statusBarClicked; lbMessage_ is not
    // watched.
    status_->installEventFilter(this);
    status1_->installEventFilter(this);
    status2_->installEventFilter(this);
    outer->addWidget(status_);

    flash_ = new QTimer(this);
    flash_->setInterval(2000);
    // Every two seconds, while there is text, the message background alternates between yellow and
    // the window colour. msgTicks_ goes back to 0 after 10000, so it never overflows.
    connect(flash_, &QTimer::timeout, this, [this] {
        if (lbMessage_->text().isEmpty()) return;
        msgTicks_ = msgTicks_ >= 10000 ? 0 : msgTicks_ + 1;
        QPalette p = lbMessage_->palette();
        p.setColor(QPalette::Window,
                   msgTicks_ % 2 ? QColor(Qt::yellow) : palette().color(QPalette::Window));
        lbMessage_->setPalette(p);
    });
    flash_->start();
}

void FormDesignWindow::fillKinds() {
    // Signals are blocked so that clearing and refilling the list do not call switchKind.
    const QSignalBlocker b(cbCheckTypeNameList_);
    cbCheckTypeNameList_->clear();
    cbCheckTypeNameList_->addItems(ctx_.catalog->loadCheckTypeFirstNameList());
}

// The template is chosen in this order: the given id, then the host's current template, then the
// default template of the current kind or of the catalog's default kind. If none is found or it
// cannot be loaded, the user is told and false is returned.
bool FormDesignWindow::openFor(int templateId) {
    int id = templateId;
    if (id <= 0 && ctx_.currentTemplateId) id = ctx_.currentTemplateId();
    if (id <= 0) {
        const QString kind = kind_.isEmpty() ? ctx_.catalog->loadDefaultTypeFirstName() : kind_;
        if (!kind.isEmpty()) id = ctx_.catalog->loadDefaultCheckTypeId(kind);
    }
    if (id <= 0 || !ctx_.catalog->loadTemplate(id)) {
        ctx_.sink->inform(QStringLiteral("系统没有任何可用的模板信息，请确保软件数据完整~"),
                          kCaption);
        return false;
    }
    templateId_ = id;
    kind_ = ctx_.catalog->loadCheckTypeFirstNameByID(id);
    // loading_ covers the combo filling so it triggers neither switchKind nor a template change of
    // its own.
    loading_ = true;
    cbCheckTypeNameList_->setCurrentText(kind_);
    cbTypeLastName_->clear();
    cbTypeLastName_->addItems(ctx_.catalog->loadCheckTypeLastNameList(kind_));
    cbTypeLastName_->setCurrentText(ctx_.catalog->loadCheckTypeLastNameByID(id));
    loading_ = false;
    // Without force, a window reopened on the template already shown keeps its controls and
    // selection.
    initFormType();
    setWindowTitle(QStringLiteral("票据设计调整（") + kind_ + QStringLiteral("-") +
                   cbTypeLastName_->currentText() + QStringLiteral("）,ID=") + QString::number(id));
    return true;
}

void FormDesignWindow::switchKind(const QString& kind) {
    if (kind.isEmpty()) return;
    kind_ = kind;
    loading_ = true;
    cbTypeLastName_->clear();
    cbTypeLastName_->addItems(ctx_.catalog->loadCheckTypeLastNameList(kind));
    loading_ = false;
    // The current template is kept when it already belongs to the new kind; otherwise the kind's
    // default replaces it. Without a default nothing more happens, and the list stays refilled
    // while the form is unchanged.
    if (ctx_.catalog->loadCheckTypeFirstNameByID(templateId_) != kind) {
        const int id = ctx_.catalog->loadDefaultCheckTypeId(kind);
        if (id <= 0) return;
        templateId_ = id;
    }
    loading_ = true;
    cbTypeLastName_->setCurrentText(ctx_.catalog->loadCheckTypeLastNameByID(templateId_));
    loading_ = false;
    initFormType(true);
}

// The order matters. The editor gets the id before anything reads rows, the picture is sized
// before controls are placed, and check-box captions are set only once the controls exist. The
// selection is cleared because setControlsPosition replaced every control.
void FormDesignWindow::initFormType(bool force) {
    if (!force && shownId_ == templateId_) return;
    editor_->setTemplate(templateId_);
    status1_->setText(QStringLiteral("没有选中调整项目！"));
    // The item list depends only on the kind, so it is rebuilt only when the kind changes.
    if (kind_ != loadedKind_) loadItemList();
    loadParam();
    setControlsPosition();
    if (templateId_ > 0) loadCheckBox();
    shownId_ = templateId_;
    selected_ = nullptr;
    previous_ = nullptr;
}

void FormDesignWindow::loadItemList() {
    listCtlLabel_->clear();
    auto items = ctx_.catalog->loadKindItems(kind_);
    // Higher showOrd comes first, and the stable sort keeps catalog order among equal values.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.showOrd > b.showOrd; });
    for (const auto& k : items) {
        auto* it = new QListWidgetItem(k.label, listCtlLabel_);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    loadedKind_ = kind_;
}

void FormDesignWindow::loadParam() {
    const auto t = ctx_.catalog->loadTemplate(templateId_);
    if (!t) return;
    // A non-positive size falls back to 300 × 200 and larger ones are capped at 5000; the picture
    // is stretched to exactly that size, with the aspect ratio ignored.
    const int w = t->tWidth > 0 ? std::min(t->tWidth, 5000) : 300;
    const int h = t->tHeight > 0 ? std::min(t->tHeight, 5000) : 200;
    QString file = store::DataFolder::plainFileName(t->imgFile);
    if (file.isEmpty()) file = QStringLiteral("dhd_default.jpg");
    QPixmap pic;
    // When the image cannot be loaded, the label and panel still take the new size.
    if (pic.load(store::DataFolder::imageDir() + file))
        bgImage_->setPixmap(pic.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    bgImage_->setGeometry(0, 0, w, h);
    panelImgBg_->setFixedSize(w, h);
    fitToForm();
}

void FormDesignWindow::fitToForm() {
    if (isMaximized() || isFullScreen()) return;
    // What the form at true size needs, plus everything around it.
    const int listWidth = std::max(split_->sizes().value(0), 120);
    const QMargins m = layout()->contentsMargins();
    const int gap = layout()->spacing();
    const int frame = 2 * scroll_->frameWidth();
    // The width adds up the margins, the list, the splitter handle and the scroll frame; the
    // height adds the top group, the tab page, the status bar, three layout gaps and the frame.
    // Both are added around the form at its true size.
    const QSize want(
        m.left() + m.right() + listWidth + split_->handleWidth() + frame + panelImgBg_->width(),
        m.top() + m.bottom() + topGroup_->sizeHint().height() + pages_->sizeHint().height() +
            status_->sizeHint().height() + 3 * gap + frame + panelImgBg_->height());
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect room = s ? s->availableGeometry() : QRect(0, 0, 1366, 768);
    const int titleBar = isVisible() ? std::max(frameGeometry().height() - height(), 0) : 32;
    const QSize most(room.width(), room.height() - titleBar);
    // Whatever does not fit scrolls, and its scroll bar needs room too.
    const int vbar =
        want.height() > most.height() ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    const int hbar =
        want.width() > most.width() ? scroll_->horizontalScrollBar()->sizeHint().height() : 0;
    // The size is capped by the screen; the list keeps its width and the form side gets the rest.
    resize((want + QSize(vbar, hbar)).boundedTo(most));
    split_->setSizes({listWidth, std::max(1, split_->width() - listWidth - split_->handleWidth())});
    if (isVisible()) {
        // A larger form must not push the window off the screen.
        QRect r = frameGeometry();
        // For example, on a screen from x 0 to 1365 with a 1400-wide frame, max(0, -34) makes the
        // upper bound 0, so the left edge goes to 0.
        r.moveLeft(
            std::clamp(r.left(), room.left(), std::max(room.left(), room.right() - r.width() + 1)));
        r.moveTop(
            std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() - r.height() + 1)));
        move(r.topLeft());
    }
}

void FormDesignWindow::setControlsPosition() {
    for (QWidget* c : panelImgBg_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c != bgImage_) c->deleteLater(), c->setObjectName(QString()), c->hide();
    labels_.clear();
    types_.clear();
    // A control is made for each item of the kind, with an empty type counting as TEXT; each
    // placed control then takes its place from the template's row.
    for (const auto& k : ctx_.catalog->loadKindItems(kind_))
        placeControl(
            k.name.toUpper(),
            k.type.trimmed().isEmpty() ? QStringLiteral("TEXT") : k.type.trimmed().toUpper(),
            k.label);
    // Rows of the template by item name; the first of duplicates counts.
    QHash<QString, templates::TemplateItem> rows;
    for (const auto& r : ctx_.catalog->loadTemplateItems(templateId_))
        if (!rows.contains(r.name.toUpper())) rows.insert(r.name.toUpper(), r);
    for (auto it = types_.begin(); it != types_.end(); ++it) {
        QWidget* c = itemControl(it.key());
        if (!c) continue;
        const auto r = rows.value(it.key());
        // Lines are drawn one pixel thick: horizontal when the stored height is below the width,
        // vertical otherwise.
        if (it.value() == QLatin1String("LINE")) {
            if (r.srcH < r.srcW)
                c->setGeometry(r.srcX, r.srcY, r.srcW, 1);
            else
                c->setGeometry(r.srcX, r.srcY, 1, r.srcH);
        } else {
            c->setGeometry(r.srcX, r.srcY, r.srcW, r.srcH);
        }
        // A control whose item has no row in the template, or whose row is not to be shown, stays
        // hidden.
        c->setVisible(rows.contains(it.key()) && r.needShow);
        // Text controls show the default value, or the label when there is none.
        if (auto* e = qobject_cast<QLineEdit*>(c))
            e->setText(r.initValue.isEmpty() ? labels_.value(it.key()) : r.initValue);
        if (auto* l = qobject_cast<QLabel*>(c))
            l->setText(r.initValue.isEmpty() ? labels_.value(it.key()) : r.initValue);
    }
}

// Only controls made here are entered in labels_ and types_, and that entry is what makes
// eventFilter and the list treat them as item controls; other kinds cannot be selected.
void FormDesignWindow::placeControl(const QString& name, const QString& type,
                                    const QString& label) {
    QWidget* c = nullptr;
    if (type == QLatin1String("TEXT")) {
        auto* e = new QLineEdit(panelImgBg_);
        e->setFrame(false);
        e->setReadOnly(true);
        e->resize(50, 18);
        c = e;
    } else if (type == QLatin1String("SHAPE") || type == QLatin1String("LINE")) {
        auto* s = new ShapeControl(type == QLatin1String("LINE"), panelImgBg_);
        s->resize(60, 20);
        c = s;
    } else if (type == QLatin1String("CHECKBOX")) {
        auto* b = new QCheckBox(label, panelImgBg_);
        b->resize(60, 20);
        c = b;
    } else if (type == QLatin1String("LABEL")) {
        auto* l = new QLabel(label, panelImgBg_);
        l->resize(50, 16);
        c = l;
    } else {
        return;  // pictures and unknown kinds have no control
    }
    c->setObjectName(name);
    c->setToolTip(label);
    c->setCursor(Qt::SizeAllCursor);
    // The dialog filters the control's mouse events so that it can select and drag it.
    c->installEventFilter(this);
    labels_.insert(name, label);
    types_.insert(name, type);
    paintControlStyle(c, false);
    c->show();
}

void FormDesignWindow::loadCheckBox() {
    // Titles go in order to DEFCHECK0, DEFCHECK1 and so on: "A,B" gives DEFCHECK0 the caption A
    // and DEFCHECK1 the caption B. A title without such a control is skipped.
    const QStringList titles = printing::splitText(editor_->checkBoxs(), QStringLiteral(","));
    for (int i = 0; i < titles.size(); ++i)
        if (auto* b = qobject_cast<QCheckBox*>(itemControl(QStringLiteral("DEFCHECK%1").arg(i))))
            b->setText(titles[i]);
}

QWidget* FormDesignWindow::itemControl(const QString& name) const {
    // The match ignores case. The picture label never matches, and neither do controls awaiting
    // deletion, whose names were cleared.
    if (name.isEmpty()) return nullptr;
    for (QWidget* c : panelImgBg_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c != bgImage_ && c->objectName().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void FormDesignWindow::paintControlStyle(QWidget* c, bool selected) {
    if (!c) return;
    const QString type = types_.value(c->objectName());
    // Shapes show their state by pen: red when selected, otherwise black at one pixel for lines
    // and blue at two pixels for frames.
    if (isShape(c)) {
        static_cast<ShapeControl*>(c)->setPen(
            selected ? QColor(Qt::red)
                     : (type == QLatin1String("LINE") ? QColor(Qt::black) : QColor(Qt::blue)),
            type == QLatin1String("LINE") ? 1 : 2);
        return;
    }
    // selectControl sets previous_ before painting, so the control selected just before gets
    // kUnselectedColour.
    const QColor bg =
        selected ? QColor(Qt::red) : (c == previous_ ? kUnselectedColour : kEditColour);
    // Labels stay transparent unless selected.
    if (qobject_cast<QLabel*>(c)) {
        c->setAutoFillBackground(selected);
        c->setStyleSheet(selected ? QStringLiteral("background: red;") : QString());
        return;
    }
    c->setStyleSheet(QStringLiteral("background: %1;").arg(bg.name()));
}

void FormDesignWindow::say(const QString& text) {
    lbMessage_->setText(text);
    lbMessage_->setToolTip(text);
    // Clearing also drops any flash colour left on the label.
    if (text.isEmpty()) lbMessage_->setPalette(palette());
}

QString FormDesignWindow::messageText() const {
    return lbMessage_->text();
}

QString FormDesignWindow::statusText(int panel) const {
    return panel == 0 ? status1_->text() : status2_->text();
}

void FormDesignWindow::showFields(const QRect& r) {
    // The guard keeps the spin boxes' handlers from moving or saving the control while the values
    // are set here.
    settingFields_ = true;
    const QRect c = ScreenFieldRanges::clamp(r);
    srcX_->setValue(c.x());
    srcY_->setValue(c.y());
    srcW_->setValue(c.width());
    srcH_->setValue(c.height());
    settingFields_ = false;
}

QRect FormDesignWindow::fieldRect() const {
    return QRect(srcX_->value(), srcY_->value(), srcW_->value(), srcH_->value());
}

void FormDesignWindow::applyFields() {
    if (selected_) selected_->setGeometry(fieldRect());
}

void FormDesignWindow::listCtlLabelClick(const QString& label) {
    QString name;
    // When labels repeat, the last matching name found in labels_ wins; no match leaves name
    // empty, and itemControl returns nothing.
    for (auto it = labels_.begin(); it != labels_.end(); ++it)
        if (it.value() == label) name = it.key();
    QWidget* c = itemControl(name);
    if (!c) {
        ctx_.sink->inform(QStringLiteral("找不到对应的项目定义~~"), kCaption);
        return;
    }
    selectControl(c);
}

void FormDesignWindow::selectControl(QWidget* c) {
    if (!c) return;
    // Pending edits of the old selection are stored quietly before selected_ changes, since
    // btSaveCheckClick always saves whatever selected_ is.
    if (!saved_ && selected_ && selected_ != c) btSaveCheckClick(Report::Quiet);
    previous_ = selected_;
    selected_ = c;
    paintControlStyle(previous_, false);
    paintControlStyle(c, true);
    const QString name = c->objectName();
    // Guarded so that setting the box neither hides the control nor marks it unsaved.
    settingFields_ = true;
    ckHidden_->setChecked(!c->isVisible());
    settingFields_ = false;
    if (c->isVisible()) c->raise();
    int count = 0;
    QString error;
    const auto row = editor_->readRow(name, &count, &error);
    // With no row and no error, the control's current place is shown and a row is inserted at
    // once, with a message box. On a read error the fields keep their previous values.
    if (!row && error.isEmpty()) {
        status1_->setText(QStringLiteral("还没有该项打印配置信息,添加一个！"));
        showFields(c->geometry());
        btSaveCheckClick(Report::Box);
    } else if (row) {
        showFields(row->fields);
        settingFields_ = true;
        edtDefaultVal_->setText(row->initValue);
        ckHidden_->setChecked(!row->shown);
        settingFields_ = false;
        // The control moves to the stored place, as clamped by the fields.
        c->setGeometry(fieldRect());
        QFont f = printing::itemFont(row->fontName, row->fontSize, row->bold, row->italic,
                                     row->underline);
        lbFont_->setFont(f);
        // Font name and size travel as properties of lbFont_, where btSaveCheckClick reads them
        // back.
        lbFont_->setProperty("fontName", row->fontName);
        lbFont_->setProperty("fontSize", row->fontSize);
        status1_->setText(QStringLiteral("当前调整:") + labels_.value(name));
    }
    status2_->setText(name);
}

// Box reports success in a message box, Caption in the window title, and Quiet not at all. The
// item is built from the fields and lbFont_, not from the control's geometry.
bool FormDesignWindow::btSaveCheckClick(Report report) {
    if (!selected_) {
        const QString t = QStringLiteral("部分未启用项目，可以点击左侧列表中的数据项目选中！");
        if (report == Report::Box)
            ctx_.sink->inform(t, kCaption);
        else
            say(t);
        return false;
    }
    const QString name = selected_->objectName();
    ScreenItem item;
    item.name = name;
    item.label = labels_.value(name);
    item.kindType = types_.value(name);
    if (auto* b = qobject_cast<QCheckBox*>(selected_.data())) item.caption = b->text();
    item.rect = fieldRect();
    item.hidden = ckHidden_->isChecked();
    item.defaultValue = edtDefaultVal_->text();
    item.fontName = lbFont_->property("fontName").toString();
    item.fontSize = lbFont_->property("fontSize").toInt();
    item.bold = lbFont_->font().bold();
    item.italic = lbFont_->font().italic();
    item.underline = lbFont_->font().underline();
    QString error;
    switch (editor_->saveItem(item, &error)) {
        case ScreenLayoutEditor::Save::Updated:
        case ScreenLayoutEditor::Save::Inserted: {
            if (selected_->isVisible()) selected_->raise();
            const QString t =
                QStringLiteral("' ") + item.label + QStringLiteral("' 打印细节修改成功！");
            if (report == Report::Box)
                ctx_.sink->inform(t, kCaption);
            else if (report == Report::Caption)
                setWindowTitle(t);
            saved_ = true;
            return true;
        }
        case ScreenLayoutEditor::Save::Duplicate:
            say(QStringLiteral("错误:CKControlTable ") + name + QStringLiteral(" not found!"));
            saved_ = false;
            return false;
        case ScreenLayoutEditor::Save::Gone:
            ctx_.sink->inform(QStringLiteral("该模板已被删除，设计窗口将关闭，未保存任何修改。"),
                              kCaption);
            finished_ = true;  // nothing of a deleted template is rebuilt
            // Queued so that reject runs after the current handler returns; finished_ stops finish
            // from saving or rebuilding anything.
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return false;
        case ScreenLayoutEditor::Save::Failed:
            break;
    }
    ctx_.sink->error(QStringLiteral("保存设置失败！"), kCaption);
    // Show what is stored, not what was hoped for.
    if (const auto row = editor_->readRow(name)) {
        showFields(row->fields);
        selected_->setGeometry(fieldRect());
    }
    return false;
}

void FormDesignWindow::step(int dx, int dy) {
    if (!selected_) {
        say(QStringLiteral("请选取或点中需要配置或修改的项目！"));
        return;
    }
    selected_->move(selected_->pos() + QPoint(dx, dy));
    // The fields keep their width and height and take the new position, clamped. A control moved
    // to x 2 shows 5, and 5 is what gets saved.
    showFields(QRect(selected_->pos(), QSize(srcW_->value(), srcH_->value())));
    say(QStringLiteral("移动填写项目并不会影响打印位置"));
    btSaveCheckClick(Report::Caption);
}

bool FormDesignWindow::keyAction(QKeyEvent* k) {
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    if (!selected_ || (!ctrl && !shift)) return false;
    const KeyStep s = keyStep(selected_->geometry(), k->key(), ctrl, shift, bgImage_->size());
    if (!s.handled) return false;
    selected_->setGeometry(s.rect);
    showFields(s.rect);
    if (!s.message.isEmpty()) say(s.message);
    // Key steps are not saved at once; saved_ false makes the next selection change, preview or
    // close store them.
    saved_ = false;
    return true;
}

void FormDesignWindow::dragControl(QWidget* c, const QPoint& topLeft, bool freeMove) {
    QPoint p = topLeft;
    // Unless Alt is held, the new top-left snaps within 4 pixels to an edge or centre of any other
    // visible control.
    if (!freeMove) {
        std::vector<QRect> others;
        for (QWidget* o :
             panelImgBg_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (o != c && o != bgImage_ && o->isVisible()) others.push_back(o->geometry());
        p += snapOffset(QRect(p, c->size()), others, 4);
    }
    c->move(p);
    moved_ = true;
    settingFields_ = true;
    // Only the position fields change during a drag; the guard keeps their handlers from setting
    // the control's geometry again.
    srcX_->setValue(std::clamp(p.x(), ScreenFieldRanges::minX, ScreenFieldRanges::maxX));
    srcY_->setValue(std::clamp(p.y(), ScreenFieldRanges::minY, ScreenFieldRanges::maxY));
    settingFields_ = false;
    QString what = c->toolTip();
    // The message names a text control by its shown text and any other control by its tooltip,
    // which holds the label.
    if (auto* e = qobject_cast<QLineEdit*>(c)) what = e->text();
    say(QStringLiteral("拖动了【") + what +
        QStringLiteral("】(精确移动请试试，Ctrl+方向键),拖动不会影响打印位置！"));
}

void FormDesignWindow::dropControl() {
    // Each release of a dragged control saves quietly, even when the control did not move.
    dragged_ = nullptr;
    if (!selected_) return;
    moved_ = false;
    btSaveCheckClick(Report::Quiet);
}

void FormDesignWindow::nCheckBoxSetClick() {
    // Needs a template and the askValue callback; an empty or unchanged answer writes nothing.
    if (templateId_ <= 0 || !ctx_.askValue) return;
    const QString current = editor_->checkBoxs();
    const QString answer =
        ctx_.askValue(this, QStringLiteral("输入勾选项目(以逗号分隔,最多13个,不得重复)："), current,
                      QStringLiteral("string"));
    if (answer.isEmpty() || answer == current) return;
    QString error;
    // An empty error means cleaning left no text, so the user is told about invalid characters
    // instead of a database failure.
    if (!editor_->saveCheckBoxs(answer, &error)) {
        if (error.isEmpty())
            ctx_.sink->inform(QStringLiteral("输入了无效的字符(引号\\?\\*\\(\\)\\%)!"), kCaption);
        else
            ctx_.sink->error(QStringLiteral("保存设置失败！") + error, kCaption);
        return;
    }
    // The reload is forced so the check-box captions show the stored titles.
    initFormType(true);
}

void FormDesignWindow::btPreviewClick() {
    // Pending edits are stored first so the designer reads them.
    if (!saved_ && selected_) btSaveCheckClick(Report::Caption);
    TemplateDesigner designer(ctx_.db->db(), *ctx_.sink, this);
    designer.setSettings(ctx_.settings);
    designer.setPrintService(ctx_.print);
    if (!designer.setCheckTypeID(templateId_)) return;
    // Lets listeners set up the designer before its modal loop starts.
    emit printDesignerOpening(&designer);
    designer.exec();
    say(QString());
    // The designer may have changed default values and styles.
    const QString name = selected_ ? selected_->objectName() : QString();
    // saved_ is set before reloading so that reselecting does not write the old fields over
    // changes made in the designer.
    saved_ = true;
    initFormType(true);
    if (QWidget* c = itemControl(name)) selectControl(c);
}

void FormDesignWindow::statusBarClicked() {
    // Counts presses on the bar and its two panels for the life of the window. The 31st press
    // shows the console, and only when the console was built.
    ++statusClicks_;
    if (panelSpecial_ && statusClicks_ > 30) panelSpecial_->show();
}

bool FormDesignWindow::consoleVisible() const {
    return panelSpecial_ && !panelSpecial_->isHidden();
}

void FormDesignWindow::btRunSQLClick() {
    // Checks again that the console is shown and the user is an administrator, then asks before
    // anything runs.
    if (!consoleVisible() || !ctx_.isAdministrator || !ctx_.isAdministrator()) return;
    const QString sql = edtRunSql_->text().trimmed();
    if (sql.isEmpty()) return;
    if (!ctx_.sink->askYesNo(
            QStringLiteral("将先把数据库备份到 Data/backup/ 再执行这条命令，确定执行吗？\r\n") +
                sql,
            kCaption))
        return;
    QString backup, error;
    // The backup goes to Data/backup/ under the run path. On failure the user sees a general
    // message, not the database's text.
    if (!runMaintenanceStatement(ctx_.db->db(), sql,
                                 store::DataFolder::runPath() + QStringLiteral("Data/backup/"),
                                 &backup, &error)) {
        ctx_.sink->error(QStringLiteral("命令不正确！"), kCaption);
        return;
    }
    ctx_.sink->inform(QStringLiteral("命令已执行，执行前的数据库已备份到：") + backup, kCaption);
}

bool FormDesignWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Status bar presses are only counted and never consumed.
    if (watched == status_ || watched == status1_ || watched == status2_) {
        if (type == QEvent::MouseButtonPress) statusBarClicked();
        return false;
    }
    if (watched == bgImage_) {
        if (type == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Moving over the picture shows the pointer position in the first panel; a press on
            // the bare picture stores pending edits quietly.
            status1_->setText(QStringLiteral("(%1,%2)").arg(p.x() + 2).arg(p.y()));
        } else if (type == QEvent::MouseButtonPress && selected_) {
            btSaveCheckClick(Report::Quiet);
        }
        return false;
    }
    auto* c = qobject_cast<QWidget*>(watched);
    // Item controls are recognised by their entry in types_. All their mouse events, right presses
    // and double clicks included, are consumed, so an edit or check box never reacts on its own.
    if (c && c->parentWidget() == panelImgBg_ && types_.contains(c->objectName())) {
        auto* m = static_cast<QMouseEvent*>(event);
        switch (type) {
            case QEvent::MouseButtonPress:
                if (m->button() != Qt::LeftButton) return true;
                selectControl(c);
                dragged_ = c;
                // The drag remembers the global pointer and the control's position at the press,
                // and focus moves to ckHidden_.
                grab_ = m->globalPosition().toPoint();
                dragFrom_ = c->pos();
                moved_ = false;
                ckHidden_->setFocus();
                return true;
            case QEvent::MouseMove:
                // The new top-left is the start plus the pointer travel: from (100, 50) grabbed at
                // (400, 300), a pointer at (410, 297) gives (110, 47). Holding Alt skips snapping.
                if (dragged_ == c && (m->buttons() & Qt::LeftButton))
                    dragControl(c, dragFrom_ + m->globalPosition().toPoint() - grab_,
                                m->modifiers() & Qt::AltModifier);
                return true;
            case QEvent::MouseButtonRelease:
                if (dragged_ == c) dropControl();
                return true;
            case QEvent::MouseButtonDblClick:
                return true;
            default:
                return false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormDesignWindow::finish() {
    // Runs once, whether the dialog closes or is rejected. A Gone save sets finished_ beforehand,
    // so nothing is saved or rebuilt for a deleted template.
    if (finished_) return;
    finished_ = true;
    if (!saved_ && selected_) btSaveCheckClick(Report::Quiet);
    // After the pending edits are stored, buildCheckIniFile runs for the template whenever a cache
    // is provided.
    if (templateId_ > 0 && ctx_.cache) ctx_.cache->buildCheckIniFile(templateId_);
}

void FormDesignWindow::closeEvent(QCloseEvent* event) {
    finish();
    QDialog::closeEvent(event);
}

void FormDesignWindow::reject() {
    finish();
    QDialog::reject();
}

}  // namespace design::ui
