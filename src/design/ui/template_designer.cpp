/*
 * Builds the template layout dialog: a QGraphicsView page in tenths of a millimetre with rulers,
 * grid and background picture, beside a side panel for selection, moving, item properties, batch
 * operations and paper settings. Edits to the template go through PrintLayoutEditor, and the
 * window then reloads from it with drawAllItems, redrawItem and loadProperties, so screen and
 * fields follow what was stored. Each drawn item is a DesignerItemGraphic kept in graphics_ under
 * its upper-cased name. It paints with the print renderer and hands clicks, drags and resizes back
 * to the designer. selected_ keeps chosen names in order, its first one being current(), and
 * loading_ stops field signals from writing while the window fills its own widgets.
 */
#include "design/ui/template_designer.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QFrame>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "design/snapping.h"
#include "design/ui/page_ruler.h"
#include "design/ui/window_size.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "store/data_folder.h"
#include "store/settings.h"
#include "templates/catalog.h"

namespace design::ui {

namespace {

// A function-local static, so one silent sink is built on first use and shared by every designer's
// renderer.
platform::SilentMessageSink& quietSink() {
    // Drawing on screen must never pop up a box per repaint; a broken item
    // simply shows without its text.
    static platform::SilentMessageSink s;
    return s;
}

// Both fills are part-transparent so the background picture shows through the item boxes.
const QColor kSelected(255, 0, 0, 150);
const QColor kUnselected(132, 162, 249, 90);  // Windows colour 16360068
// The last entry of the group combo, shown as its prompt; selectGroup ignores it.
const QString kGroupHint = QStringLiteral("请选择分组");
// 96 screen pixels per inch over 254 tenths of a millimetre per inch: about 0.378 px per scene
// unit.
constexpr double kScreenPerTenth = 96.0 / 254.0;  // true size at 100 %

// List entries have the form "label=name". The text after the first '=' is the name, or the whole
// entry when there is no '='. It is cut to 50 characters; for example, "Qty=Ctl3" gives "Ctl3".
QString nameOfEntry(const QString& entry) {
    const qsizetype at = entry.indexOf(u'=');
    return (at < 0 ? entry : entry.mid(at + 1)).left(50);
}

}  // namespace

// ------------------------------------------------------------------ items

DesignerItemGraphic::DesignerItemGraphic(TemplateDesigner& owner, DesignerItem item)
    : owner_(owner) {
    // setItem places the item and computes its bounds from the owner's handle size, so the owner
    // must be usable at this point.
    setItem(std::move(item));
    setAcceptHoverEvents(true);
    // The move cursor is the default; hoverMoveEvent swaps it over handles.
    setCursor(Qt::SizeAllCursor);
}

QRect DesignerItemGraphic::storedBox() const {
    // Width and height are at least 1, so an empty box still hits, snaps and resizes.
    return QRect(item_.row.x, item_.row.y, std::max(item_.row.w, 1), std::max(item_.row.h, 1));
}

void DesignerItemGraphic::setItem(DesignerItem item) {
    // bounds_ changes below and boundingRect returns it, so the scene is warned first.
    prepareGeometryChange();
    item_ = std::move(item);
    setObjectName(item_.row.name);
    setToolTip(item_.label + QStringLiteral("=") + item_.row.name);
    // The item's position is the stored top-left, so all drawing below is in item coordinates
    // starting at 0,0.
    setPos(item_.row.x, item_.row.y);
    const auto r = item_.drawingRow();
    QRectF b(0, 0, std::max(r.w, 1), std::max(r.h, 1));
    // Text items can print beyond their stored box, so their bounds are widened to cover the
    // measured text; lines keep just the box.
    if (r.type.compare(QLatin1String("LINE"), Qt::CaseInsensitive) != 0) {
        const QString text = item_.text();
        // Measures with the larger of the normal and break sizes, at least 6, so the bounds cover
        // whichever size is printed.
        const int size = std::max({r.fontSize, r.breakFontSize, 6});
        const QFontMetricsF fm(printing::itemFont(r.fontName, size, r.bold, r.italic, r.underline));
        // Treats font metrics as 96-dpi pixels and turns them into tenths, about 2.65 per pixel.
        const double k = 254.0 / 96.0;
        int lines = 1;
        bool ok = false;
        const int n = r.breakNum.toInt(&ok);
        QString longest = text;
        // With a positive break count, the text is split as printing splits it. The number of
        // parts sets the line count, and the widest part sets the width.
        if (ok && n > 0) {
            const QStringList parts = printing::breakTextByWidth(text, n);
            lines = std::max<int>(1, int(parts.size()));
            longest.clear();
            for (const QString& p : parts)
                if (fm.horizontalAdvance(p) > fm.horizontalAdvance(longest)) longest = p;
        }
        double width = fm.horizontalAdvance(longest) * k;
        const int pitch = r.fitParam.toInt(&ok);
        // With a positive pitch, each character takes pitch tenths plus room for one widest glyph.
        // For example, 10 characters at pitch 25 give 250 + maxWidth·k.
        if (ok && pitch > 0) width = longest.size() * pitch + fm.maxWidth() * k;
        // A line height under 1 falls back to 50 tenths (5 mm).
        const int lh = r.lineHeight < 1 ? 50 : r.lineHeight;
        // One font height for the first line plus a line pitch for each further line. For example,
        // 3 lines at 50 with a 15 px font give 100 + 39.7 ≈ 140.
        const double height = (lines - 1) * lh + fm.height() * k;
        // Right-aligned ("2") text that is wider than its box runs out to the left, and centred
        // ("1") text runs out on both sides. For example, w = 200 and width = 260 give left = -60
        // for right and -30 for centre; anything else starts at 0.
        const double left = r.align == QLatin1String("2")   ? std::min(0.0, r.w - width)
                            : r.align == QLatin1String("1") ? std::min(0.0, (r.w - width) / 2)
                                                            : 0.0;
        b = b.united(QRectF(left, 0, width, height));
    }
    // Room for the size handles, which keep their size on the screen.
    const double m = std::max(6.0, owner_.handleSize());
    bounds_ = b.adjusted(-m, -m, m, m);
    update();
}

void DesignerItemGraphic::setBox(const QRect& box) {
    // Only the graphic changes; nothing is stored until endDrag saves the new boxes.
    DesignerItem d = item_;
    d.row.x = box.x();
    d.row.y = box.y();
    d.row.w = box.width();
    d.row.h = box.height();
    setItem(std::move(d));
}

void DesignerItemGraphic::zoomChanged() {
    // Same item again, just to redo bounds_ for the new handle size.
    setItem(item_);
}

std::vector<std::pair<int, QPointF>> DesignerItemGraphic::handles() const {
    // Unmarked items have no handles, so handleAt then always returns 0.
    if (!marked_) return {};
    const double w = std::max(item_.row.w, 1), h = std::max(item_.row.h, 1);
    // Eight handles, at the corners and edge midpoints in item coordinates, each tagged with the
    // edges it moves.
    return {{Left | Top, {0, 0}},    {Top, {w / 2, 0}},        {Right | Top, {w, 0}},
            {Right, {w, h / 2}},     {Right | Bottom, {w, h}}, {Bottom, {w / 2, h}},
            {Left | Bottom, {0, h}}, {Left, {0, h / 2}}};
}

int DesignerItemGraphic::handleAt(const QPointF& itemPos) const {
    // The hit area is 1.5 times the drawn half-size, so handles are slightly easier to grab than
    // they look. On tiny items where handles overlap, the first in handles() order wins.
    const double reach = owner_.handleSize() / 2 * 1.5;
    for (const auto& [edges, at] : handles())
        if (std::abs(itemPos.x() - at.x()) <= reach && std::abs(itemPos.y() - at.y()) <= reach)
            return edges;
    return 0;
}

void DesignerItemGraphic::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    // The cursor follows the edges a handle moves; 0 (no handle) gives the move cursor.
    switch (handleAt(event->pos())) {
        case Left:
        case Right:
            setCursor(Qt::SizeHorCursor);
            break;
        case Top:
        case Bottom:
            setCursor(Qt::SizeVerCursor);
            break;
        case Left | Top:
        case Right | Bottom:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case Right | Top:
        case Left | Bottom:
            setCursor(Qt::SizeBDiagCursor);
            break;
        default:
            setCursor(Qt::SizeAllCursor);
            break;
    }
}

void DesignerItemGraphic::setMarked(bool marked) {
    // Skipping unchanged states avoids a repaint from every paintSelection pass.
    if (marked_ == marked) return;
    marked_ = marked;
    // Marked items rise above unmarked ones (1), which are above the grid (-0.5), the picture (-1)
    // and the white page (-2).
    setZValue(marked ? 2 : 1);
    update();
}

QRectF DesignerItemGraphic::boundingRect() const {
    return bounds_;
}

void DesignerItemGraphic::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF box(0, 0, std::max(item_.row.w, 1), std::max(item_.row.h, 1));
    // Marked boxes are always filled. Unmarked ones are filled only when transparent labels are
    // off.
    if (marked_)
        painter->fillRect(box, kSelected);
    else if (!owner_.transparentLabels())
        painter->fillRect(box, kUnselected);
    QPen frame(marked_ ? QColor(200, 0, 0) : QColor(90, 120, 220));
    frame.setCosmetic(true);
    // Cosmetic frames stay one pixel wide at any zoom; solid for marked items, dotted otherwise.
    frame.setStyle(marked_ ? Qt::SolidLine : Qt::DotLine);
    painter->setPen(frame);
    painter->drawRect(box);

    // The print renderer draws in device pixels of the device at hand; the
    // scale brings those pixels back to tenths of a millimetre.
    const int dpiX = std::max(painter->device()->logicalDpiX(), 1);
    const int dpiY = std::max(painter->device()->logicalDpiY(), 1);
    painter->save();
    painter->scale(254.0 / dpiX, 254.0 / dpiY);
    // setItem already placed the item at row.x, row.y, so the renderer gets the negated position
    // as its offset and the output lands at the item's origin.
    printing::Canvas canvas{painter, dpiX, dpiY, 0, 0};
    const templates::TemplateItem row = item_.drawingRow();
    owner_.renderer().printCheckItem(canvas, &row, -row.x, -row.y, row.name, item_.text(),
                                     QString());
    // Restoring here keeps the device-pixel scale from applying to the handles drawn next.
    painter->restore();

    // The handle squares are hs scene units, about 7 screen pixels at any zoom.
    const double hs = owner_.handleSize();
    QPen edge(QColor(160, 0, 0));
    edge.setCosmetic(true);
    painter->setPen(edge);
    painter->setBrush(Qt::white);
    for (const auto& [edges, at] : handles()) {
        (void)edges;
        painter->drawRect(QRectF(at.x() - hs / 2, at.y() - hs / 2, hs, hs));
    }
}

void DesignerItemGraphic::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Other buttons are ignored so the press goes on to whatever lies underneath or to the view.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press on a handle starts a resize instead of a selection change.
    if (const int edges = handleAt(event->pos())) {
        owner_.beginResize(name(), edges, event->scenePos());
        event->accept();
        return;
    }
    owner_.clickItem(name());
    // clickItem has already updated marked_. In multi mode a click that removes the item from the
    // selection therefore starts no drag.
    if (marked_) owner_.beginDrag(event->scenePos());
    // Accepting makes this item grab the mouse, so its move and release events follow.
    event->accept();
}

void DesignerItemGraphic::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    // Holding Alt turns snapping off for this move.
    owner_.dragTo(event->scenePos(), event->modifiers() & Qt::AltModifier);
}

void DesignerItemGraphic::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {
    owner_.endDrag();
}

void DesignerItemGraphic::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) {
    owner_.doubleClickItem(name());
}

// ------------------------------------------------------------------ window

TemplateDesigner::TemplateDesigner(QSqlDatabase db, platform::MessageSink& sink, QWidget* parent)
    : QDialog(parent), sink_(sink), renderer_(quietSink()), db_(db) {
    // The object name upper-cased is the settings section for this window's check boxes.
    setObjectName(QStringLiteral("TfmTemplateDesigner"));
    setWindowTitle(QStringLiteral("打印预览"));
    undo_ = new QUndoStack(this);
    // The editor writes through the same undo stack that the tool row's undo/redo actions drive,
    // so undo_ must exist first.
    editor_ = std::make_unique<PrintLayoutEditor>(db, sink, undo_);
    connect(editor_.get(), &PrintLayoutEditor::status, this, &TemplateDesigner::setStatus);
    // After any stored change, paper and items are reloaded, and the property fields too when
    // exactly one item is selected.
    connect(editor_.get(), &PrintLayoutEditor::itemsChanged, this, [this](const QStringList&) {
        loadPaper();
        drawAllItems();
        if (selected_.size() == 1) loadProperties(selected_.first());
    });
    connect(editor_.get(), &PrintLayoutEditor::templateGone, this, &TemplateDesigner::templateGone);
    // The signal connections come before the widgets, and the widgets before any template is
    // loaded.
    buildUi();
}

TemplateDesigner::~TemplateDesigner() = default;

bool TemplateDesigner::setCheckTypeID(int templateId) {
    templateId_ = templateId;
    // History is cleared before switching so no undo step can act on the previous template.
    undo_->clear();
    // templateId_ is already set even when the editor refuses the new id.
    if (!editor_->setCheckTypeID(templateId)) return false;
    statusFirst_->setText(editor_->kindName());
    return true;
}

void TemplateDesigner::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbTitle"));
    QFont tf = title_->font();
    tf.setPointSize(tf.pointSize() + 3);
    tf.setBold(true);
    title_->setFont(tf);
    outer->addWidget(title_);

    // The tool row stays in full view too.
    auto* tools = new QHBoxLayout;
    outer->addLayout(tools);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setObjectName(QStringLiteral("PageView"));
    // Dragging on empty page space draws a rubber band, which is handled by the rubberBandChanged
    // connection below.
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setRenderHint(QPainter::TextAntialiasing);
    view_->setBackgroundBrush(QColor(128, 128, 128));
    // The filter on view and viewport handles arrow keys, Ctrl+wheel zoom, ruler pointer tracking
    // and resizes in eventFilter.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // Needed so mouse moves arrive without a button held and the ruler marks follow the pointer.
    view_->viewport()->setMouseTracking(true);
    auto* pageArea = new QWidget(this);
    // A 2×2 grid: unit label in the corner, rulers along top and left, view in the remaining cell.
    // The rulers share pageArea with the view, which their coordinate mapping relies on.
    auto* pageGrid = new QGridLayout(pageArea);
    pageGrid->setContentsMargins(0, 0, 0, 0);
    pageGrid->setSpacing(0);
    rulerTop_ = new PageRuler(Qt::Horizontal, view_, pageArea);
    rulerLeft_ = new PageRuler(Qt::Vertical, view_, pageArea);
    auto* unit = new QLabel(QStringLiteral("mm"), pageArea);
    unit->setAlignment(Qt::AlignCenter);
    unit->setFixedSize(PageRuler::Thickness, PageRuler::Thickness);
    QFont uf = unit->font();
    uf.setPixelSize(9);
    unit->setFont(uf);
    pageGrid->addWidget(unit, 0, 0);
    pageGrid->addWidget(rulerTop_, 0, 1);
    pageGrid->addWidget(rulerLeft_, 1, 0);
    pageGrid->addWidget(view_, 1, 1);
    body->addWidget(pageArea, 1);
    // While dragging, Qt sends a non-null rect, and the scene rectangle is remembered in a static.
    // When the band ends, Qt sends a null rect. Items whose stored boxes touch the remembered
    // rectangle are then selected.
    connect(view_, &QGraphicsView::rubberBandChanged, this,
            [this](QRect r, QPointF from, QPointF to) {
                static QRectF last;
                if (!r.isNull()) {
                    last = QRectF(from, to).normalized();
                    return;
                }
                // A click without a drag leaves no rectangle, so nothing changes.
                if (last.isEmpty()) return;
                QStringList hit;
                for (auto* g : std::as_const(graphics_))
                    if (last.intersects(g->storedBox())) hit << g->name();
                last = QRectF();
                if (hit.isEmpty()) return;
                // Switching into multi mode clears the selection, so a band from single mode
                // replaces it. In multi mode the hits are added to what is already chosen.
                if (!multiMode()) setMultiMode(true);
                for (const QString& n : hit)
                    addToSelection(editor_->itemLabel(n) + QStringLiteral("=") + n);
            });
    // The picture sits at z -1 and the grid at -0.5, between the white page (-2) and the items (1
    // and 2).
    background_ = scene_->addPixmap(QPixmap());
    background_->setZValue(-1);
    grid_ = new PageGrid;
    grid_->setZValue(-0.5);
    grid_->setVisible(false);
    scene_->addItem(grid_);

    sidePanel_ = new QWidget(this);
    auto* side = new QVBoxLayout(sidePanel_);
    side->setContentsMargins(0, 0, 0, 0);
    // The side panel scrolls on short screens. setFullView hides it through propertyArea_.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(sidePanel_);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(360);
    scroll->setObjectName(QStringLiteral("PropertyArea"));
    body->addWidget(scroll);
    propertyArea_ = scroll;

    // Selection.
    auto* selBox = new QGroupBox(QStringLiteral("选择项目"), sidePanel_);
    auto* sel = new QGridLayout(selBox);
    single_ = new QRadioButton(QStringLiteral("单选"), selBox);
    multi_ = new QRadioButton(QStringLiteral("多选"), selBox);
    single_->setObjectName(QStringLiteral("RadioGrpSelSingle"));
    multi_->setObjectName(QStringLiteral("RadioGrpSelMulti"));
    single_->setChecked(true);
    cbSelGroup_ = new QComboBox(selBox);
    cbSelGroup_->setObjectName(QStringLiteral("cbSelGroup"));
    cbSelGroup_->setEditable(true);
    // The group combo is enabled only in multi mode; setMultiMode switches it.
    cbSelGroup_->setEnabled(false);
    cbSelGroup_->setToolTip(QStringLiteral("例如: 数量*"));
    sel->addWidget(single_, 0, 0);
    sel->addWidget(multi_, 0, 1);
    sel->addWidget(cbSelGroup_, 0, 2);
    lstAllCtlNames_ = new QListWidget(selBox);
    lstAllCtlNames_->setObjectName(QStringLiteral("lstAllCtlNames"));
    lstSelectedNames_ = new QListWidget(selBox);
    lstSelectedNames_->setObjectName(QStringLiteral("lstSelectedNames"));
    lstAllCtlNames_->setMaximumHeight(150);
    lstSelectedNames_->setMaximumHeight(150);
    sel->addWidget(new QLabel(QStringLiteral("全部项目"), selBox), 1, 0);
    sel->addWidget(new QLabel(QStringLiteral("已选项目"), selBox), 1, 1, 1, 2);
    sel->addWidget(lstAllCtlNames_, 2, 0);
    sel->addWidget(lstSelectedNames_, 2, 1, 1, 2);
    side->addWidget(selBox);
    // Only single_ is connected. Its toggled fires whichever button the user clicks, and
    // setMultiMode blocks both buttons' signals while it sets them.
    connect(single_, &QRadioButton::toggled, this, [this](bool on) { setMultiMode(!on); });
    connect(cbSelGroup_, &QComboBox::activated, this,
            [this] { selectGroup(cbSelGroup_->currentText()); });
    connect(cbSelGroup_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { selectGroup(cbSelGroup_->currentText()); });
    connect(lstAllCtlNames_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        // A single click picks an item only when nothing is selected yet; a double click is needed
        // otherwise.
        if (selected_.isEmpty()) addToSelection(it->text());
    });
    connect(lstAllCtlNames_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        if (multiMode()) {
            addToSelection(it->text());
        } else {
            // In single mode addToSelection would replace the selection anyway; clearing first
            // keeps that explicit.
            selected_.clear();
            addToSelection(it->text());
        }
    });
    lstAllCtlNames_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstAllCtlNames_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu m;
        m.addAction(QStringLiteral("全选"), this, [this] {
            // Entering multi mode clears the selection before every entry is added.
            setMultiMode(true);
            for (int i = 0; i < lstAllCtlNames_->count(); ++i)
                addToSelection(lstAllCtlNames_->item(i)->text());
        });
        m.addAction(QStringLiteral("反选"), this, [this] {
            // The old selection is copied because setMultiMode and clearSelection empty selected_.
            // Comparison is by name, case-insensitively.
            const QStringList before = selected_;
            QStringList entries;
            for (int i = 0; i < lstAllCtlNames_->count(); ++i)
                if (!before.contains(nameOfEntry(lstAllCtlNames_->item(i)->text()),
                                     Qt::CaseInsensitive))
                    entries << lstAllCtlNames_->item(i)->text();
            // A lone remaining entry keeps the current mode; several force multi mode so all of
            // them can be held.
            if (entries.size() > 1) setMultiMode(true);
            clearSelection();
            for (const QString& e : entries) addToSelection(e);
        });
        m.exec(lstAllCtlNames_->mapToGlobal(at));
    });
    lstSelectedNames_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstSelectedNames_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                QMenu m;
                m.addAction(QStringLiteral("清空选择"), this, [this] { clearSelection(); });
                m.exec(lstSelectedNames_->mapToGlobal(at));
            });

    // Moves and step.
    auto* moveBox = new QGroupBox(QStringLiteral("移动"), sidePanel_);
    auto* mv = new QGridLayout(moveBox);
    // The lambda captures locals by reference and is used only while buildUi runs.
    auto moveButton = [&](const QString& text, const char* name, int dx, int dy, int r, int c) {
        auto* b = new QPushButton(text, moveBox);
        b->setObjectName(QString::fromLatin1(name));
        mv->addWidget(b, r, c);
        connect(b, &QPushButton::clicked, this, [this, b, dx, dy] {
            // The button stays disabled while the editor moves and the items redraw, so a repeated
            // click cannot start a second move meanwhile. dx·step_ reads the step at click time.
            b->setEnabled(false);
            moveSelection(dx * step_, dy * step_);
            b->setEnabled(true);
        });
    };
    moveButton(QStringLiteral("上移"), "btUp", 0, -1, 0, 1);
    moveButton(QStringLiteral("左移"), "btLeft", -1, 0, 1, 0);
    moveButton(QStringLiteral("右移"), "btRight", 1, 0, 1, 2);
    moveButton(QStringLiteral("下移"), "btDown", 0, 1, 2, 1);
    stepBar_ = new QSlider(Qt::Horizontal, moveBox);
    stepBar_->setObjectName(QStringLiteral("StepBar"));
    // The step runs from 1 to 100 tenths, that is 0.1 to 10 mm.
    stepBar_->setRange(1, 100);
    stepBar_->setValue(step_);
    // This text stays until the first setStep rewrites it from step_.
    stepLabel_ = new QLabel(QStringLiteral("0.5mm"), moveBox);
    stepLabel_->setObjectName(QStringLiteral("lbStep"));
    mv->addWidget(new QLabel(QStringLiteral("步长:"), moveBox), 3, 0);
    mv->addWidget(stepBar_, 3, 1);
    mv->addWidget(stepLabel_, 3, 2);
    auto* links = new QHBoxLayout;
    for (int mm : {1, 2, 3, 5, 10}) {
        auto* l = new QToolButton(moveBox);
        l->setText(QString::number(mm));
        l->setObjectName(QStringLiteral("lkStep%1").arg(mm));
        l->setAutoRaise(true);
        // Each link sets the step to mm × 10 tenths; for example, "5" gives 50.
        connect(l, &QToolButton::clicked, this, [this, mm] { setStep(10 * mm); });
        links->addWidget(l);
    }
    links->addWidget(new QLabel(QStringLiteral("mm"), moveBox));
    mv->addLayout(links, 4, 0, 1, 3);
    // Connected after the initial setValue, so that value does not run setStep. setStep reaches
    // into the spin boxes that buildPropertyPanel creates just below.
    connect(stepBar_, &QSlider::valueChanged, this, &TemplateDesigner::setStep);
    side->addWidget(moveBox);

    // Page 0 holds one item's properties and page 1 the batch tools; showPanels picks one by how
    // many items are selected.
    pages_ = new QStackedWidget(sidePanel_);
    pages_->addWidget(buildPropertyPanel());
    pages_->addWidget(buildBatchPages());
    side->addWidget(pages_);

    // Paper and view.
    auto* paperBox = new QGroupBox(QStringLiteral("票据设置"), sidePanel_);
    auto* pf = new QGridLayout(paperBox);
    // Paper size is shown in centimetres; loadPaper divides the stored tenths by 100.
    paperWidth_ = new QLineEdit(paperBox);
    paperWidth_->setObjectName(QStringLiteral("edtPaperWidth"));
    paperHeight_ = new QLineEdit(paperBox);
    paperHeight_->setObjectName(QStringLiteral("edtPaperHeight"));
    pf->addWidget(new QLabel(QStringLiteral("票据宽:"), paperBox), 0, 0);
    pf->addWidget(paperWidth_, 0, 1);
    pf->addWidget(new QLabel(QStringLiteral("厘米"), paperBox), 0, 2);
    pf->addWidget(new QLabel(QStringLiteral("票据高:"), paperBox), 1, 0);
    pf->addWidget(paperHeight_, 1, 1);
    pf->addWidget(new QLabel(QStringLiteral("厘米"), paperBox), 1, 2);
    auto* savePaperButton = new QPushButton(QStringLiteral("【保存票据设置】"), paperBox);
    savePaperButton->setObjectName(QStringLiteral("btSavePaper"));
    pf->addWidget(savePaperButton, 2, 0, 1, 3);
    connect(savePaperButton, &QPushButton::clicked, this, &TemplateDesigner::savePaper);
    ckTransparent_ = new QCheckBox(QStringLiteral("透明底色"), paperBox);
    ckTransparent_->setObjectName(QStringLiteral("ckTransparent"));
    pf->addWidget(ckTransparent_, 3, 0, 1, 3);
    connect(ckTransparent_, &QCheckBox::toggled, this, [this] {
        // Each item reads the check box when it paints, so a repaint is all the change needs.
        for (auto* g : std::as_const(graphics_)) g->update();
    });
    auto* browse = new QPushButton(QStringLiteral("浏览"), paperBox);
    browse->setObjectName(QStringLiteral("btBrowse"));
    pf->addWidget(new QLabel(QStringLiteral("底图源:"), paperBox), 4, 0);
    pf->addWidget(browse, 4, 1);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择底图"), store::DataFolder::runPath(),
            QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png)"));
        QPixmap pic;
        // A cancelled or failed load keeps the old picture. A loaded one is stretched to the paper
        // size in scene units, shown only and not stored here.
        if (!f.isEmpty() && pic.load(f))
            background_->setPixmap(pic.scaled(paper_.width, paper_.height, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation));
    });
    side->addWidget(paperBox);
    side->addStretch();

    status_ = new QStatusBar(this);
    statusFirst_ = new QLabel(status_);
    statusFirst_->setObjectName(QStringLiteral("StatusFirst"));
    statusLast_ = new QLabel(status_);
    statusLast_->setObjectName(QStringLiteral("StatusLast"));
    status_->addWidget(statusFirst_);
    status_->addWidget(statusLast_, 1);
    outer->addWidget(status_);
    // cbZoom_ and the other tool widgets are created here, before any template loads and zoomTo
    // touches them.
    buildTools(tools);
    // As large as the screen allows, up to what the page and panel need.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed 1366×768 room is assumed. The window is capped at 1280×800
    // and kept 32 px short of the available height.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(std::min(1280, room.width()), std::min(800, room.height() - 32));
}

void TemplateDesigner::buildTools(QHBoxLayout* tools) {
    auto separator = [&] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        tools->addWidget(line);
    };
    // The stack keeps these actions' text and enabled state in step with its history.
    QAction* undoAction = undo_->createUndoAction(this, QStringLiteral("撤销"));
    undoAction->setShortcut(QKeySequence::Undo);
    QAction* redoAction = undo_->createRedoAction(this, QStringLiteral("重做"));
    redoAction->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    // Adding the actions to the dialog makes their shortcuts work from any widget in it.
    addAction(undoAction);
    addAction(redoAction);
    for (QAction* a : {undoAction, redoAction}) {
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The width comes from a sample text, so the buttons stay steady as the actions' text
        // changes with each command's name.
        b->setMinimumWidth(
            QFontMetrics(font()).horizontalAdvance(QStringLiteral("撤销 项目名称:Ctl")));
        tools->addWidget(b);
    }
    separator();

    tools->addWidget(new QLabel(QStringLiteral("缩放:"), this));
    cbZoom_ = new QComboBox(this);
    cbZoom_->setObjectName(QStringLiteral("cbZoom"));
    cbZoom_->setEditable(true);
    cbZoom_->addItems({QStringLiteral("150"), QStringLiteral("120"), QStringLiteral("100"),
                       QStringLiteral("80"), QStringLiteral("50")});
    cbZoom_->setCurrentText(QStringLiteral("100"));
    cbZoom_->setToolTip(
        QStringLiteral("缩放百分比；在页面上按住 Ctrl 滚动滚轮，或按 Ctrl+加号/减号也可缩放"));
    tools->addWidget(cbZoom_);
    tools->addWidget(new QLabel(QStringLiteral("%"), this));
    // activated covers picking from the list, and returnPressed covers a typed value; setZoom
    // checks both.
    connect(cbZoom_, &QComboBox::activated, this, [this] { setZoom(cbZoom_->currentText()); });
    connect(cbZoom_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { setZoom(cbZoom_->currentText()); });
    auto* fit = new QToolButton(this);
    fit->setObjectName(QStringLiteral("btFitPage"));
    fit->setText(QStringLiteral("适合页面"));
    fit->setToolTip(QStringLiteral("整张票据显示在窗口里"));
    tools->addWidget(fit);
    connect(fit, &QToolButton::clicked, this, &TemplateDesigner::fitPage);
    auto* actual = new QToolButton(this);
    actual->setObjectName(QStringLiteral("btZoom100"));
    actual->setText(QStringLiteral("100%"));
    actual->setToolTip(QStringLiteral("实际大小 (Ctrl+0)"));
    tools->addWidget(actual);
    connect(actual, &QToolButton::clicked, this, [this] { zoomTo(100); });
    // The same from the keyboard: Ctrl+加号/减号 a step, Ctrl+0 actual size.
    const std::pair<QList<QKeySequence>, std::function<void()>> keys[] = {
        {QKeySequence::keyBindings(QKeySequence::ZoomIn),
         [this] { zoomTo(int(std::lround(zoom_ * 1.1))); }},
        {QKeySequence::keyBindings(QKeySequence::ZoomOut),
         [this] { zoomTo(int(std::lround(zoom_ / 1.1))); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { zoomTo(100); }}};
    // Each entry becomes a dialog-wide action, so the keys work wherever focus is in the window.
    for (const auto& [sequences, run] : keys) {
        auto* a = new QAction(this);
        a->setShortcuts(sequences);
        connect(a, &QAction::triggered, this, run);
        addAction(a);
    }

    separator();

    ckGrid_ = new QCheckBox(QStringLiteral("网格"), this);
    ckGrid_->setObjectName(QStringLiteral("ckGrid"));
    ckGrid_->setToolTip(QStringLiteral("每5毫米一条网格线，拖动时贴靠网格"));
    tools->addWidget(ckGrid_);
    // settings_ is null while setSettings restores the box, so a restored value is not written
    // straight back.
    connect(ckGrid_, &QCheckBox::toggled, this, [this](bool on) {
        grid_->setVisible(on);
        if (settings_)
            settings_->userIni().writeBool(objectName().toUpper(), QStringLiteral("ShowGrid"), on);
    });
    ckHideUnshown_ = new QCheckBox(QStringLiteral("隐藏界面上不显示的项目"), this);
    ckHideUnshown_->setObjectName(QStringLiteral("ckHideUnshown"));
    ckHideUnshown_->setToolTip(
        QStringLiteral("录单界面上隐藏的项目不画在页面上（仍在项目列表里）"));
    ckHideUnshown_->setChecked(true);
    tools->addWidget(ckHideUnshown_);
    // Hiding or showing decides which items get a graphic at all, so all items are drawn again.
    connect(ckHideUnshown_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_)
            settings_->userIni().writeBool(objectName().toUpper(), QStringLiteral("HideUnshown"),
                                           on);
        drawAllItems();
    });
    separator();

    auto* testPage = new QPushButton(QStringLiteral("打印测试页"), this);
    testPage->setObjectName(QStringLiteral("btTestPage"));
    testPage->setToolTip(QStringLiteral("用测试值按当前布局和整体偏移打印一张，可用白纸核对位置"));
    auto* menu = new QMenu(testPage);
    QAction* toPrinter =
        menu->addAction(QStringLiteral("打印到打印机"), this, [this] { printTestPage(); });
    menu->addAction(QStringLiteral("保存为PDF…"), this, [this] {
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("保存测试页"),
            QDir::home().filePath(editor_->fullName() + QStringLiteral("-测试页.pdf")),
            QStringLiteral("PDF 文件 (*.pdf)"));
        if (!file.isEmpty()) printTestPage(file);
    });
    // The printer entry is enabled only while a print service is set, checked each time the menu
    // opens; the PDF entry always works.
    connect(menu, &QMenu::aboutToShow, this,
            [this, toPrinter] { toPrinter->setEnabled(print_ != nullptr); });
    testPage->setMenu(menu);
    tools->addWidget(testPage);
    tools->addStretch();

    fullView_ = new QPushButton(QStringLiteral("满屏"), this);
    fullView_->setObjectName(QStringLiteral("btFullView"));
    tools->addWidget(fullView_);
    connect(fullView_, &QPushButton::clicked, this,
            [this] { setFullView(propertyArea_->isVisible()); });
}

// Full view hides the side panel and title and maximises; leaving it restores both and the normal
// window.
void TemplateDesigner::setFullView(bool full) {
    propertyArea_->setVisible(!full);
    title_->setVisible(!full);
    fullView_->setText(full ? QStringLiteral("返回") : QStringLiteral("满屏"));
    if (full)
        showMaximized();
    else
        showNormal();
}

QWidget* TemplateDesigner::buildPropertyPanel() {
    auto* panel = new QGroupBox(QStringLiteral("项目属性"));
    panel->setObjectName(QStringLiteral("PropertyPanel"));
    auto* form = new QGridLayout(panel);
    using F = PrintLayoutEditor::Field;
    // Each spin box is registered in fields_ under its Field, and all of them report to
    // fieldChanged. With keyboard tracking off, a typed number is sent once on Enter or focus
    // loss, not per keystroke.
    auto spin = [&](F f, const char* name) {
        auto* s = new QSpinBox(panel);
        s->setObjectName(QString::fromLatin1(name));
        // Wider than the limits, so a value out of range is refused with
        // its message instead of being clipped silently.
        s->setRange(-100000, 100000);
        s->setKeyboardTracking(false);
        // Starts at the current step; setStep later updates it only for X, Y, W and H.
        s->setSingleStep(step_);
        fields_.insert(int(f), s);
        connect(s, &QSpinBox::valueChanged, this, [this, f](int v) { fieldChanged(f, v); });
        return s;
    };
    const QString unit = QStringLiteral("0.1mm");
    form->addWidget(new QLabel(QStringLiteral("距左:")), 0, 0);
    form->addWidget(spin(F::X, "edtCtlX"), 0, 1);
    form->addWidget(new QLabel(unit), 0, 2);
    form->addWidget(new QLabel(QStringLiteral("距顶:")), 1, 0);
    form->addWidget(spin(F::Y, "edtCtlY"), 1, 1);
    form->addWidget(new QLabel(unit), 1, 2);
    form->addWidget(new QLabel(QStringLiteral("区域宽:")), 2, 0);
    form->addWidget(spin(F::W, "edtCtlW"), 2, 1);
    form->addWidget(new QLabel(unit), 2, 2);
    form->addWidget(new QLabel(QStringLiteral("区域高:")), 3, 0);
    form->addWidget(spin(F::H, "edtCtlH"), 3, 1);
    form->addWidget(new QLabel(unit), 3, 2);

    cbFontName_ = new QComboBox(panel);
    cbFontName_->setObjectName(QStringLiteral("cbFontName"));
    cbFontName_->setEditable(true);
    fillFonts();
    form->addWidget(new QLabel(QStringLiteral("打印字体:")), 4, 0);
    form->addWidget(cbFontName_, 4, 1, 1, 2);
    // Shared guard: no write while the window fills its own fields, with several items selected,
    // or with nothing selected. An empty font name falls back to the default face.
    auto writeFont = [this] {
        if (loading_ || selected_.size() > 1 || current().isEmpty()) return;
        QString f = cbFontName_->currentText().trimmed();
        if (f.isEmpty()) f = QStringLiteral("宋体");
        editor_->writeColumn(current(), QStringLiteral("CtlFontName"), f);
        redrawItem(current());
    };
    connect(cbFontName_, &QComboBox::activated, this, writeFont);
    connect(cbFontName_->lineEdit(), &QLineEdit::editingFinished, this, writeFont);
    form->addWidget(new QLabel(QStringLiteral("字号:")), 5, 0);
    form->addWidget(spin(F::FontSize, "edtFontSize"), 5, 1);

    auto* styles = new QHBoxLayout;
    // Each style box stores "1" or "0" into its own column of the current item, then redraws it.
    auto style = [&](QCheckBox*& box, const QString& text, const char* name, const char* column) {
        box = new QCheckBox(text, panel);
        box->setObjectName(QString::fromLatin1(name));
        styles->addWidget(box);
        const QString col = QString::fromLatin1(column);
        connect(box, &QCheckBox::toggled, this, [this, col](bool on) {
            if (loading_ || selected_.size() > 1 || current().isEmpty()) return;
            editor_->writeColumn(current(), col, on ? QStringLiteral("1") : QStringLiteral("0"));
            redrawItem(current());
        });
    };
    style(ckBold_, QStringLiteral("粗体"), "ckBold", "Bold");
    style(ckItalic_, QStringLiteral("斜体"), "ckItalic", "Italic");
    style(ckUnderLine_, QStringLiteral("下划线"), "ckUnderLine", "UnderLine");
    form->addLayout(styles, 6, 0, 1, 3);

    ckMutiLineOn_ = new QCheckBox(QStringLiteral("无需换行打印."), panel);
    ckMutiLineOn_->setObjectName(QStringLiteral("ckMutiLineOn"));
    form->addWidget(ckMutiLineOn_, 7, 0, 1, 3);
    lineFields_ = new QWidget(panel);
    auto* lf = new QGridLayout(lineFields_);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("每行汉字数:")), 0, 0);
    lf->addWidget(spin(F::BreakNum, "edtBreakNum"), 0, 1);
    lf->addWidget(new QLabel(QStringLiteral("换行字号:")), 1, 0);
    lf->addWidget(spin(F::BreakFontSize, "edtFontSizeBreak"), 1, 1);
    lf->addWidget(new QLabel(QStringLiteral("行高:")), 2, 0);
    lf->addWidget(spin(F::LineHeight, "edtLineH"), 2, 1);
    lf->addWidget(new QLabel(unit), 2, 2);
    form->addWidget(lineFields_, 8, 0, 1, 3);
    // The label and the visibility of the line fields follow the box even while loading. Ticking
    // stores the three shown values as one undo step. Unticking clears BreakNum, which
    // loadProperties reads as "no line breaks".
    connect(ckMutiLineOn_, &QCheckBox::toggled, this, [this](bool on) {
        ckMutiLineOn_->setText(on ? QStringLiteral("需换行,超过     汉字换行打印.")
                                  : QStringLiteral("无需换行打印."));
        lineFields_->setVisible(on);
        if (loading_ || selected_.size() > 1 || current().isEmpty()) return;
        using F = PrintLayoutEditor::Field;
        undo_->beginMacro(QStringLiteral("换行"));
        if (on) {
            editor_->setField(current(), F::BreakNum, fields_[int(F::BreakNum)]->value());
            editor_->setField(current(), F::BreakFontSize, fields_[int(F::BreakFontSize)]->value());
            editor_->setField(current(), F::LineHeight, fields_[int(F::LineHeight)]->value());
        } else {
            editor_->writeColumn(current(), QStringLiteral("BreakNum"), QString());
        }
        undo_->endMacro();
        redrawItem(current());
    });

    // Ticking stores the shown pitch and tells the user it only takes effect after changing it.
    // Unticking clears FitParam, which loadProperties reads as "no fixed pitch".
    ckWidthAveOn_ = new QCheckBox(QStringLiteral("无需等宽打印."), panel);
    ckWidthAveOn_->setObjectName(QStringLiteral("ckWidthAveOn"));
    form->addWidget(ckWidthAveOn_, 9, 0, 1, 3);
    aveFields_ = new QWidget(panel);
    auto* af = new QHBoxLayout(aveFields_);
    af->setContentsMargins(0, 0, 0, 0);
    af->addWidget(new QLabel(QStringLiteral("字宽:")));
    af->addWidget(spin(F::AveWidth, "edtAveWidth"));
    af->addWidget(new QLabel(unit));
    form->addWidget(aveFields_, 10, 0, 1, 3);
    connect(ckWidthAveOn_, &QCheckBox::toggled, this, [this](bool on) {
        ckWidthAveOn_->setText(on ? QStringLiteral("需等宽打印,")
                                  : QStringLiteral("无需等宽打印."));
        aveFields_->setVisible(on);
        if (loading_ || selected_.size() > 1 || current().isEmpty()) return;
        if (on) {
            editor_->setField(current(), PrintLayoutEditor::Field::AveWidth,
                              fields_[int(PrintLayoutEditor::Field::AveWidth)]->value());
            sink_.inform(QStringLiteral("等宽打印勾选后，需要修改字宽后才生效（大于25=2.5mm）！"),
                         QStringLiteral("提示"));
        } else {
            editor_->writeColumn(current(), QStringLiteral("FitParam"), QString());
        }
        redrawItem(current());
    });

    auto* aligns = new QHBoxLayout;
    // The buttons are exclusive within the group. Their stored values "0", "1" and "2" are the
    // ones setItem and loadProperties read.
    auto* group = new QButtonGroup(panel);
    auto alignButton = [&](QPushButton*& b, const QString& text, const char* name,
                           const char* value) {
        b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        group->addButton(b);
        aligns->addWidget(b);
        const QString v = QString::fromLatin1(value);
        connect(b, &QPushButton::clicked, this, [this, v] {
            if (loading_ || selected_.size() > 1 || current().isEmpty()) return;
            editor_->writeColumn(current(), QStringLiteral("Align"), v);
            redrawItem(current());
        });
    };
    alignButton(alLeft_, QStringLiteral("左对齐"), "alLeft", "0");
    alignButton(alCenter_, QStringLiteral("居中"), "alCenter", "1");
    alignButton(alRight_, QStringLiteral("右对齐"), "alRight", "2");
    form->addLayout(aligns, 11, 0, 1, 3);

    edtDefaultValue_ = new QLineEdit(panel);
    edtDefaultValue_->setObjectName(QStringLiteral("edtDefaultValue"));
    form->addWidget(new QLabel(QStringLiteral("默认值：")), 12, 0);
    form->addWidget(edtDefaultValue_, 12, 1, 1, 2);
    // The default value is stored when editing finishes; the item is not redrawn here.
    connect(edtDefaultValue_, &QLineEdit::editingFinished, this, [this] {
        if (loading_ || selected_.size() > 1 || current().isEmpty()) return;
        editor_->writeColumn(current(), QStringLiteral("InitValue"), edtDefaultValue_->text());
    });

    cbTestData_ = new QComboBox(panel);
    cbTestData_->setObjectName(QStringLiteral("cbTestData"));
    cbTestData_->setEditable(true);
    cbTestData_->addItems({QStringLiteral("星河贸易有限公司"), QStringLiteral("518000"),
                           QStringLiteral("0755-26881234"),
                           QStringLiteral("广东省深圳市南山区科技园路8号"),
                           QStringLiteral("签收前请确认包装完好，本人签收！"), QStringLiteral("1"),
                           QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                           QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("0")});
    auto* testButton = new QPushButton(QStringLiteral("更新测试"), panel);
    testButton->setObjectName(QStringLiteral("btUpdateTest"));
    form->addWidget(new QLabel(QStringLiteral("测试值:")), 13, 0);
    form->addWidget(cbTestData_, 13, 1);
    form->addWidget(testButton, 13, 2);
    // Test values are stored through updateTestData, which redraws the item with the new text.
    connect(testButton, &QPushButton::clicked, this, &TemplateDesigner::updateTestData);

    auto* saveButton = new QPushButton(QStringLiteral("【保存项目设置】"), panel);
    saveButton->setObjectName(QStringLiteral("btSaveItem"));
    form->addWidget(saveButton, 14, 0, 1, 3);
    connect(saveButton, &QPushButton::clicked, this, &TemplateDesigner::saveItemSettings);
    // The line and pitch fields stay hidden until their boxes are ticked.
    lineFields_->hide();
    aveFields_->hide();
    return panel;
}

QWidget* TemplateDesigner::buildBatchPages() {
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("BatchPages"));
    using B = PrintLayoutEditor::Batch;
    auto* align = new QWidget;
    auto* g = new QGridLayout(align);
    // Each row is button text, object name and operation. Buttons fill two columns in this order,
    // row i/2 and column i%2; for example, the fifth (i = 4) lands at row 2, column 0.
    const std::vector<std::tuple<QString, const char*, B>> buttons = {
        {QStringLiteral("最左对齐"), "btAlignLeft", B::AlignLeft},
        {QStringLiteral("最右对齐"), "btAlignRight", B::AlignRight},
        {QStringLiteral("最顶对齐"), "btAlignTop", B::AlignTop},
        {QStringLiteral("最底对齐"), "btAlignBottom", B::AlignBottom},
        {QStringLiteral("等宽-最宽"), "btWidest", B::WidestWidth},
        {QStringLiteral("等高-最高"), "btHighest", B::HighestHeight},
        {QStringLiteral("等宽-最窄"), "btNarrowest", B::NarrowestWidth},
        {QStringLiteral("等高-最矮"), "btLowest", B::LowestHeight},
        {QStringLiteral("+宽"), "btWiden", B::Widen},
        {QStringLiteral("-宽"), "btNarrow", B::Narrow},
        {QStringLiteral("+高"), "btHeighten", B::Heighten},
        {QStringLiteral("-高"), "btShorten", B::Shorten}};
    int i = 0;
    for (const auto& [text, name, op] : buttons) {
        auto* b = new QPushButton(text, align);
        b->setObjectName(QString::fromLatin1(name));
        g->addWidget(b, i / 2, i % 2);
        ++i;
        // Copied into a plain variable because lambdas cannot capture structured bindings before
        // C++20.
        const B o = op;
        connect(b, &QPushButton::clicked, this, [this, o] { runBatch(o); });
    }
    tabs->addTab(align, QStringLiteral("批量对齐"));

    auto* sizePage = new QWidget;
    auto* sl = new QHBoxLayout(sizePage);
    batchFontSize_ = new QComboBox(sizePage);
    batchFontSize_->setObjectName(QStringLiteral("cbBatchFontSize"));
    // Sizes 8 to 20 are offered, with 11 preselected.
    for (int s = 8; s <= 20; ++s) batchFontSize_->addItem(QString::number(s));
    batchFontSize_->setCurrentText(QStringLiteral("11"));
    auto* applySize = new QPushButton(QStringLiteral("批量应用"), sizePage);
    applySize->setObjectName(QStringLiteral("btBatchFontSize"));
    sl->addWidget(new QLabel(QStringLiteral("字号:")));
    sl->addWidget(batchFontSize_);
    sl->addWidget(applySize);
    connect(applySize, &QPushButton::clicked, this, [this] { runBatch(B::FontSize); });
    tabs->addTab(sizePage, QStringLiteral("批量改字号"));

    auto* fontPage = new QWidget;
    auto* fl = new QHBoxLayout(fontPage);
    batchFontName_ = new QComboBox(fontPage);
    batchFontName_->setObjectName(QStringLiteral("cbBatchFontName"));
    // Copies the property panel's font list, so buildPropertyPanel must run before this, as
    // buildUi orders it. No entry is preselected.
    for (int k = 0; k < cbFontName_->count(); ++k)
        batchFontName_->addItem(cbFontName_->itemText(k));
    batchFontName_->setCurrentIndex(-1);
    auto* applyFont = new QPushButton(QStringLiteral("批量应用"), fontPage);
    applyFont->setObjectName(QStringLiteral("btBatchFontName"));
    fl->addWidget(new QLabel(QStringLiteral("字体:")));
    fl->addWidget(batchFontName_, 1);
    fl->addWidget(applyFont);
    connect(applyFont, &QPushButton::clicked, this, [this] { runBatch(B::FontName); });
    tabs->addTab(fontPage, QStringLiteral("批量改字体"));

    auto* distPage = new QWidget;
    auto* dl = new QGridLayout(distPage);
    edtIncreaseX_ = new QSpinBox(distPage);
    edtIncreaseX_->setObjectName(QStringLiteral("edtIncreaseX"));
    // Spacings range from 20 to 1000 tenths (2 mm to 100 mm), starting at 40 across and 50 down.
    edtIncreaseX_->setRange(20, 1000);
    edtIncreaseX_->setValue(40);
    edtIncreaseY_ = new QSpinBox(distPage);
    edtIncreaseY_->setObjectName(QStringLiteral("edtIncreaseY"));
    edtIncreaseY_->setRange(20, 1000);
    edtIncreaseY_->setValue(50);
    auto* distX = new QPushButton(QStringLiteral("批量应用-横向"), distPage);
    distX->setObjectName(QStringLiteral("btDistributeX"));
    auto* distY = new QPushButton(QStringLiteral("批量应用-纵向"), distPage);
    distY->setObjectName(QStringLiteral("btDistributeY"));
    dl->addWidget(new QLabel(QStringLiteral("递增宽度:")), 0, 0);
    dl->addWidget(edtIncreaseX_, 0, 1);
    dl->addWidget(distX, 0, 2);
    dl->addWidget(new QLabel(QStringLiteral("递增高度:")), 1, 0);
    dl->addWidget(edtIncreaseY_, 1, 1);
    dl->addWidget(distY, 1, 2);
    connect(distX, &QPushButton::clicked, this,
            [this] { runDistribute(PrintLayoutEditor::Axis::Horizontal); });
    connect(distY, &QPushButton::clicked, this,
            [this] { runDistribute(PrintLayoutEditor::Axis::Vertical); });
    tabs->addTab(distPage, QStringLiteral("批量纵向分布"));
    return tabs;
}

void TemplateDesigner::fillFonts() {
    const QStringList families = QFontDatabase::families();
    // An empty font database only shows a status message; the five preferred faces are still
    // offered.
    if (families.isEmpty()) {
        setStatus(QStringLiteral("载入字体库异常！"));
    }
    QStringList names = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                         QStringLiteral("仿宋"), QStringLiteral("微软雅黑")};
    // Installed families follow the five preferred faces in reverse order, skipping names starting
    // with '@' and ones already listed.
    for (auto it = families.crbegin(); it != families.crend(); ++it)
        if (!it->startsWith(u'@') && !names.contains(*it)) names << *it;
    cbFontName_->addItems(names);
}

void TemplateDesigner::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading happens only when nothing is drawn yet, a template is set, it has not gone, and no
    // load is in progress. A template with no drawable items is therefore loaded again on every
    // show.
    if (!loading_ && graphics_.isEmpty() && templateId_ > 0 && !gone_) loadAll();
}

void TemplateDesigner::loadAll() {
    const QString full = editor_->fullName();
    title_->setText(QStringLiteral("【") + full + QStringLiteral("】打印设置"));
    setWindowTitle(QStringLiteral("打印预览 - 【") + full + QStringLiteral("】打印设置"));
    loadPaper();
    drawAllItems();
    cbSelGroup_->clear();
    // Groups come from the editor, with the prompt entry added last and shown as current.
    cbSelGroup_->addItems(editor_->groups());
    cbSelGroup_->addItem(kGroupHint);
    cbSelGroup_->setCurrentText(kGroupHint);
    showPanels();
}

void TemplateDesigner::loadPaper() {
    paper_ = editor_->loadPaper();
    // The previous loading_ value is restored, so a call made during another load does not end
    // that load's protection early.
    const bool was = loading_;
    loading_ = true;
    paperWidth_->setText(QString::number(paper_.width / 100.0, 'f', 2));
    paperHeight_->setText(QString::number(paper_.height / 100.0, 'f', 2));
    loading_ = was;
    // Stored sizes are tenths of a millimetre: /100 gives centimetres in the fields and /10
    // millimetres in the status. For example, 2100 shows as "21.00" and "[210,".
    statusFirst_->setText(editor_->kindName() + QStringLiteral("[") +
                          QString::number(paper_.width / 10.0) + QStringLiteral(",") +
                          QString::number(paper_.height / 10.0) + QStringLiteral("]"));
    QPixmap pic;
    const QString file = store::DataFolder::plainFileName(paper_.imgFile);
    // A missing or unreadable picture clears the background instead of keeping the previous
    // template's picture.
    if (!file.isEmpty() && pic.load(store::DataFolder::imageDir() + file))
        background_->setPixmap(pic.scaled(paper_.width, paper_.height, Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation));
    else
        background_->setPixmap(QPixmap());
    scene_->setSceneRect(0, 0, paper_.width, paper_.height);
    // The page itself, white under the picture.
    static const QString pageKey = QStringLiteral("page");
    QGraphicsRectItem* page = nullptr;
    for (auto* it : scene_->items())
        if (it->data(0).toString() == pageKey) page = static_cast<QGraphicsRectItem*>(it);
    if (!page) {
        page = scene_->addRect(QRectF(), QPen(Qt::NoPen), QBrush(Qt::white));
        page->setData(0, pageKey);
        page->setZValue(-2);
    }
    page->setRect(0, 0, paper_.width, paper_.height);
    grid_->setPage(QRectF(0, 0, paper_.width, paper_.height));
    // Reapplies the current zoom so the view transform, item bounds and rulers fit the new page.
    setZoom(QString::number(zoom_));
}

void TemplateDesigner::setZoom(const QString& text) {
    bool ok = false;
    const int z = text.trimmed().toInt(&ok);
    // Unparsable or out-of-range text gives 100 % rather than the nearest limit; "abc" and "900"
    // both give 100.
    zoomTo(ok && z >= 10 && z <= 800 ? z : 100);
}

void TemplateDesigner::zoomTo(int percent, std::optional<QPoint> anchor) {
    zoom_ = std::clamp(percent, 10, 800);
    // The combo is rewritten only when its text differs, so a typed value that is already right
    // stays as typed.
    if (cbZoom_->currentText() != QString::number(zoom_))
        cbZoom_->setCurrentText(QString::number(zoom_));
    // The scene point under the anchor is taken before the transform changes, so it can be put
    // back under the pointer afterwards.
    const QPointF pinned = anchor ? view_->mapToScene(*anchor) : QPointF();
    // At 150 % this is about 0.567 px per tenth of a millimetre.
    const double s = kScreenPerTenth * zoom_ / 100.0;
    view_->setTransform(QTransform::fromScale(s, s));
    if (anchor) {
        // Scroll so the page point under the pointer stays under it.
        const QPoint off = view_->mapFromScene(pinned) - *anchor;
        view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->value() + off.x());
        view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value() + off.y());
    }
    // Each item redoes its bounds because handle sizes in scene units depend on the zoom.
    for (auto* g : std::as_const(graphics_)) g->zoomChanged();
    updateRulers();
}

void TemplateDesigner::fitPage() {
    // The 12 px leave a margin so the page edges stay clear of the viewport border.
    const QSize room = view_->maximumViewportSize() - QSize(12, 12);
    const double w = paper_.width * kScreenPerTenth, h = paper_.height * kScreenPerTenth;
    if (w <= 0 || h <= 0) return;
    // The smaller ratio makes the whole page fit. For example, room 900×700 and a 2100×1400 page
    // (793.7×529.1 px at 100 %) give min(1.134, 1.323) → 113 %.
    zoomTo(int(std::floor(100 * std::min(room.width() / w, room.height() / h))));
}

double TemplateDesigner::handleSize() const {
    // m11 is the horizontal scale. Before the view exists, the 100 % scale is assumed.
    const double scale = view_ ? view_->transform().m11() : kScreenPerTenth;
    // Seven screen pixels in scene units: about 18.5 tenths at 100 %. The scale is kept at least
    // 0.01 so this cannot divide by zero.
    return 7.0 / std::max(scale, 0.01);
}

bool TemplateDesigner::gridShown() const {
    return ckGrid_->isChecked();
}

bool TemplateDesigner::hidesUnshownItems() const {
    return ckHideUnshown_->isChecked();
}

void TemplateDesigner::updateRulers(std::optional<QPointF> pointer) {
    // Without a pointer both rulers drop their marks.
    rulerTop_->setPointer(pointer ? std::optional<double>(pointer->x()) : std::nullopt);
    rulerLeft_->setPointer(pointer ? std::optional<double>(pointer->y()) : std::nullopt);
}

void TemplateDesigner::drawAllItems() {
    const auto items = editor_->loadAllItems();
    QSet<QString> keep;
    // The list holds every item as "label=name", even ones that get no graphic.
    lstAllCtlNames_->clear();
    for (const DesignerItem& d : items) {
        const QString key = d.row.name.toUpper();
        lstAllCtlNames_->addItem(d.row.label + QStringLiteral("=") + d.row.name);
        // Items without text, and items hidden on the entry screen while hiding is on, are listed
        // but not drawn.
        if (d.text().isEmpty() || (!d.row.needShow && hidesUnshownItems())) continue;
        keep.insert(key);
        // Graphics are reused by upper-cased name, so names differing only in case share one
        // graphic.
        if (auto* g = graphics_.value(key)) {
            g->setItem(d);
        } else {
            auto* ng = new DesignerItemGraphic(*this, d);
            scene_->addItem(ng);
            graphics_.insert(key, ng);
        }
    }
    // Graphics for items no longer kept are deleted and their entries erased in the same pass.
    for (auto it = graphics_.begin(); it != graphics_.end();) {
        if (!keep.contains(it.key())) {
            delete it.value();
            it = graphics_.erase(it);
        } else {
            ++it;
        }
    }
    paintSelection();
}

void TemplateDesigner::redrawItem(const QString& name) {
    const QString key = name.toUpper();
    const auto d = editor_->loadItem(name);
    DesignerItemGraphic* g = graphics_.value(key);
    // A vanished, empty or hidden item loses its graphic. Deleting a null pointer when none
    // existed does nothing.
    if (!d || d->text().isEmpty() || (!d->row.needShow && hidesUnshownItems())) {
        delete g;
        graphics_.remove(key);
        return;
    }
    if (g) {
        g->setItem(*d);
    } else {
        g = new DesignerItemGraphic(*this, *d);
        scene_->addItem(g);
        graphics_.insert(key, g);
    }
    // A freshly made graphic starts unmarked, so its mark is set from the selection here.
    g->setMarked(selected_.contains(name, Qt::CaseInsensitive));
}

void TemplateDesigner::redrawSelection() {
    for (const QString& n : std::as_const(selected_)) redrawItem(n);
    // Properties are reloaded only for a single selection; with several, the batch pages are
    // shown.
    if (selected_.size() == 1) loadProperties(selected_.first());
}

DesignerItemGraphic* TemplateDesigner::graphic(const QString& name) const {
    // Lookups go through the same upper-casing as the keys, so they ignore case.
    return graphics_.value(name.toUpper());
}

QStringList TemplateDesigner::selectedNames() const {
    return selected_;
}

QString TemplateDesigner::current() const {
    // The first selected name is the one the property fields edit.
    return selected_.isEmpty() ? QString() : selected_.first();
}

bool TemplateDesigner::multiMode() const {
    return multi_->isChecked();
}

bool TemplateDesigner::transparentLabels() const {
    return ckTransparent_->isChecked();
}

void TemplateDesigner::setMultiMode(bool on) {
    {
        // Blocking both buttons keeps their toggled signals from calling this function again.
        const QSignalBlocker a(single_), b(multi_);
        single_->setChecked(!on);
        multi_->setChecked(on);
    }
    // Any call clears the selection, even one that keeps the same mode.
    selected_.clear();
    cbSelGroup_->setEnabled(on);
    // Leaving multi mode puts the group combo back on its prompt.
    if (!on) cbSelGroup_->setCurrentText(kGroupHint);
    refreshSelectionList();
    paintSelection();
    showPanels();
}

void TemplateDesigner::setStep(int tenths) {
    // The value is held to 1…100 tenths. The blocker stops the slider from calling back into this
    // function.
    step_ = std::clamp(tenths, 1, 100);
    {
        const QSignalBlocker b(stepBar_);
        stepBar_->setValue(step_);
    }
    // For example, 5 tenths shows as "0.5mm".
    stepLabel_->setText(QString::number(step_ / 10.0) + QStringLiteral("mm"));
    using F = PrintLayoutEditor::Field;
    // Only the position and size spins step with the move step.
    for (F f : {F::X, F::Y, F::W, F::H}) fields_[int(f)]->setSingleStep(step_);
}

QString TemplateDesigner::statusText(int panel) const {
    // 0 is the template kind and size panel; any other value is the message panel.
    return panel == 0 ? statusFirst_->text() : statusLast_->text();
}

void TemplateDesigner::setStatus(const QString& text) {
    statusLast_->setText(text);
}

void TemplateDesigner::refreshSelectionList() {
    lstSelectedNames_->clear();
    for (const QString& n : std::as_const(selected_))
        lstSelectedNames_->addItem(editor_->itemLabel(n) + QStringLiteral("=") + n);
}

void TemplateDesigner::paintSelection() {
    // A graphic is marked when its name matches any selected name, ignoring case.
    for (auto* g : std::as_const(graphics_))
        g->setMarked(selected_.contains(g->name(), Qt::CaseInsensitive));
}

void TemplateDesigner::showPanels() {
    // None or one selected shows the properties; two or more show the batch tools.
    pages_->setCurrentIndex(selected_.size() < 2 ? 0 : 1);
}

void TemplateDesigner::clickItem(const QString& name) {
    // Single mode replaces the selection and loads the item's properties.
    if (!multiMode()) {
        selected_ = {name};
        refreshSelectionList();
        paintSelection();
        loadProperties(name);
    } else if (selected_.contains(name, Qt::CaseInsensitive)) {
        // In multi mode a click on a selected item removes every case-insensitive match of its
        // name.
        selected_.removeIf(
            [&](const QString& s) { return s.compare(name, Qt::CaseInsensitive) == 0; });
        refreshSelectionList();
        paintSelection();
    } else {
        selected_ << name;
        refreshSelectionList();
        paintSelection();
        // Properties load only when this click made the first selection.
        if (selected_.size() == 1) loadProperties(name);
    }
    showPanels();
}

void TemplateDesigner::doubleClickItem(const QString& name) {
    // In multi mode a double click drops the other items, so only this one stays selected for
    // editing.
    if (multiMode()) selected_.clear();
    if (!selected_.contains(name, Qt::CaseInsensitive)) selected_ << name;
    refreshSelectionList();
    paintSelection();
    // The property page is shown however many items were selected before.
    pages_->setCurrentIndex(0);
    loadProperties(name);
}

void TemplateDesigner::addToSelection(const QString& entry) {
    const QString name = nameOfEntry(entry);
    // An entry ending in '=' gives no name and is ignored.
    if (name.isEmpty()) return;
    // Single mode replaces the selection. Multi mode adds the name once, ignoring case.
    if (!multiMode())
        selected_ = {name};
    else if (!selected_.contains(name, Qt::CaseInsensitive))
        selected_ << name;
    refreshSelectionList();
    paintSelection();
    showPanels();
    if (selected_.size() == 1) loadProperties(selected_.first());
}

void TemplateDesigner::clearSelection() {
    selected_.clear();
    refreshSelectionList();
    paintSelection();
    showPanels();
}

void TemplateDesigner::selectGroup(const QString& text) {
    // Works only in multi mode, and never for blank text or the prompt entry.
    if (!multiMode() || text.trimmed().isEmpty() || text == kGroupHint) return;
    // The editor returns "label=name" entries, each added as if picked from the list.
    for (const QString& e : editor_->itemsOfGroup(text)) addToSelection(e);
}

void TemplateDesigner::loadProperties(const QString& name) {
    const auto d = editor_->loadItem(name);
    if (!d) return;
    // Field signals fired by the setValue and setChecked calls below see loading_ and store
    // nothing.
    loading_ = true;
    using F = PrintLayoutEditor::Field;
    const auto& r = d->row;
    fields_[int(F::X)]->setValue(r.x);
    fields_[int(F::Y)]->setValue(r.y);
    fields_[int(F::W)]->setValue(r.w);
    fields_[int(F::H)]->setValue(r.h);
    fields_[int(F::FontSize)]->setValue(r.fontSize);
    cbFontName_->setCurrentText(r.fontName.isEmpty() ? QStringLiteral("宋体") : r.fontName);
    ckBold_->setChecked(r.bold);
    ckItalic_->setChecked(r.italic);
    ckUnderLine_->setChecked(r.underline);
    const bool breaking = !r.breakNum.trimmed().isEmpty();
    // Ticking this runs its toggled handler, which updates the label and shows or hides the line
    // fields but stores nothing while loading_ is set.
    ckMutiLineOn_->setChecked(breaking);
    // Without breaking, the hidden fields get 50 characters per line, the normal font size and a
    // 50-tenth line height, ready in case the box is ticked.
    fields_[int(F::BreakNum)]->setValue(breaking ? r.breakNum.toInt() : 50);
    fields_[int(F::BreakFontSize)]->setValue(breaking ? r.breakFontSize : r.fontSize);
    fields_[int(F::LineHeight)]->setValue(r.lineHeight <= 0 ? 50 : r.lineHeight);
    const bool spaced = !r.fitParam.trimmed().isEmpty();
    ckWidthAveOn_->setChecked(spaced);
    // Without fixed pitch, the hidden pitch field starts at 20 tenths.
    fields_[int(F::AveWidth)]->setValue(spaced ? r.fitParam.toInt() : 20);
    cbTestData_->setCurrentText(d->data);
    edtDefaultValue_->setText(r.initValue);
    // Any align value other than "1" or "2" counts as left.
    alLeft_->setChecked(r.align != QLatin1String("1") && r.align != QLatin1String("2"));
    alCenter_->setChecked(r.align == QLatin1String("1"));
    alRight_->setChecked(r.align == QLatin1String("2"));
    loading_ = false;
}

void TemplateDesigner::fieldChanged(PrintLayoutEditor::Field f, int value) {
    if (loading_ || selected_.size() > 1 || current().isEmpty()) return;
    using F = PrintLayoutEditor::Field;
    // The line and pitch fields only count while their boxes are ticked.
    if ((f == F::BreakNum || f == F::BreakFontSize || f == F::LineHeight) &&
        !ckMutiLineOn_->isChecked())
        return;
    if (f == F::AveWidth && !ckWidthAveOn_->isChecked()) return;
    const QString name = current();
    editor_->setField(name, f, value);
    // Whatever happened, the window shows what is stored.
    redrawItem(name);
    // The editor may refuse or adjust the value, so fields and drawing are reloaded from what it
    // kept.
    loadProperties(name);
}

void TemplateDesigner::moveSelection(int dx, int dy) {
    if (selected_.isEmpty()) return;
    // Each selected item moves by the same amount; an empty selection does nothing.
    editor_->moveItems(selected_, dx, dy);
    redrawSelection();
}

void TemplateDesigner::runBatch(PrintLayoutEditor::Batch op) {
    // Every operation receives the step, the batch font size and the batch font name; a size that
    // is not a number reaches it as 0.
    editor_->batch(op, selected_, step_, batchFontSize_->currentText().toInt(),
                   batchFontName_->currentText());
    redrawSelection();
}

void TemplateDesigner::runDistribute(PrintLayoutEditor::Axis axis) {
    // The spacing comes from the spin box for the chosen axis.
    editor_->distribute(selected_, axis,
                        axis == PrintLayoutEditor::Axis::Horizontal ? edtIncreaseX_->value()
                                                                    : edtIncreaseY_->value());
    redrawSelection();
}

void TemplateDesigner::savePaper() {
    // Both outcomes reload the paper so the fields show the stored size; only a successful save
    // redraws the items.
    if (editor_->savePaper(paperWidth_->text(), paperHeight_->text())) {
        loadPaper();
        drawAllItems();
    } else {
        loadPaper();
    }
}

void TemplateDesigner::saveItemSettings() {
    // Saving needs exactly one item; with several, only a status message is shown.
    if (selected_.size() > 1) {
        setStatus(QStringLiteral("单选一个项目才可以保存！"));
        return;
    }
    if (current().isEmpty()) return;
    using F = PrintLayoutEditor::Field;
    // Stores the four geometry spins as they stand.
    editor_->saveGeometry(current(), fields_[int(F::X)]->value(), fields_[int(F::Y)]->value(),
                          fields_[int(F::W)]->value(), fields_[int(F::H)]->value());
    redrawSelection();
}

void TemplateDesigner::updateTestData() {
    if (current().isEmpty()) return;
    editor_->updateTestData(current(), cbTestData_->currentText());
    redrawItem(current());
}

void TemplateDesigner::beginDrag(const QPointF& scenePos) {
    dragging_ = true;
    dragStart_ = scenePos;
    dragOrigins_.clear();
    // Start positions are recorded for every selected item that has a graphic, keyed by the
    // selected name.
    for (const QString& n : std::as_const(selected_))
        if (auto* g = graphic(n)) dragOrigins_.insert(n, g->pos());
}

void TemplateDesigner::dragTo(const QPointF& scenePos, bool freeMove) {
    if (!dragging_) return;
    // A resize in progress (resizeItem_ set by beginResize) takes the same mouse moves.
    if (!resizeItem_.isEmpty()) {
        resizeTo(scenePos, freeMove);
        return;
    }
    // The offset is rounded to whole tenths, so the stored positions stay integers.
    QPoint delta = (scenePos - dragStart_).toPoint();
    if (!freeMove) {
        // Stored boxes do not change during a drag, only graphic positions do. Shifting them by
        // delta gives the boxes' current places, and their union snaps as one block.
        QRect moving;
        for (auto* g : std::as_const(graphics_))
            if (dragOrigins_.contains(g->name()))
                moving = moving.united(g->storedBox().translated(delta));
        delta += snapOffset(moving, snapLines(dragOrigins_.keys()), snapReach());
    }
    // Every dragged graphic moves from its own start by the same offset; nothing is stored until
    // endDrag.
    for (auto it = dragOrigins_.begin(); it != dragOrigins_.end(); ++it)
        if (auto* g = graphic(it.key())) g->setPos(it.value() + QPointF(delta));
    if (selected_.size() == 1) {
        // The position fields follow the drag with loading_ set, so they show but do not store.
        loading_ = true;
        using F = PrintLayoutEditor::Field;
        fields_[int(F::X)]->setValue(int(dragOrigins_.value(current()).x()) + delta.x());
        fields_[int(F::Y)]->setValue(int(dragOrigins_.value(current()).y()) + delta.y());
        loading_ = false;
    }
    setStatus(QStringLiteral("Image1 DragOver!"));
}

SnapLines TemplateDesigner::snapLines(const QStringList& moving) const {
    SnapLines lines;
    // Moving items are left out, so a block never snaps to itself.
    for (auto* g : std::as_const(graphics_))
        if (!moving.contains(g->name(), Qt::CaseInsensitive)) lines.addBox(g->storedBox());
    // The page's edges and centre lines, and the grid while it shows.
    lines.addBox(QRect(0, 0, paper_.width, paper_.height));
    // A grid step of Step makes edges also snap to every 5 mm line while the grid shows.
    if (gridShown()) lines.grid = PageGrid::Step;
    return lines;
}

int TemplateDesigner::snapReach() const {
    // Within 6 screen pixels, whatever the zoom.
    return std::max(1, int(std::lround(6 / view_->transform().m11())));
}

void TemplateDesigner::beginResize(const QString& name, int edges, const QPointF& scenePos) {
    // Start boxes are taken for every selected item, so all of them follow the handle being
    // dragged.
    resizeOrigins_.clear();
    for (const QString& n : std::as_const(selected_))
        if (auto* g = graphic(n)) resizeOrigins_.insert(n, g->storedBox());
    // A handle belongs only to a marked item. If its name does not match a selected key exactly,
    // no resize starts and dragging_ stays off.
    if (!resizeOrigins_.contains(name)) return;
    dragging_ = true;
    dragStart_ = scenePos;
    resizeItem_ = name;
    resizeEdges_ = edges;
}

void TemplateDesigner::resizeTo(const QPointF& scenePos, bool freeMove) {
    using E = DesignerItemGraphic::Edge;
    // Every move is measured from the press, against the start box, so rounding does not build up
    // over many moves.
    const QPoint d = (scenePos - dragStart_).toPoint();
    const QRect o = resizeOrigins_.value(resizeItem_);
    // The box is handled as left, top, right and bottom edges, and only the edges named in
    // resizeEdges_ move.
    int l = o.left(), t = o.top(), r = o.left() + o.width(), b = o.top() + o.height();
    if (resizeEdges_ & E::Left) l += d.x();
    if (resizeEdges_ & E::Right) r += d.x();
    if (resizeEdges_ & E::Top) t += d.y();
    if (resizeEdges_ & E::Bottom) b += d.y();
    if (!freeMove) {
        // The edges that move meet the edges of other items, the page or the grid.
        const SnapLines lines = snapLines(resizeOrigins_.keys());
        const int reach = snapReach();
        if (resizeEdges_ & E::Left) l += snapEdge(l, lines.xs, lines.grid, reach);
        if (resizeEdges_ & E::Right) r += snapEdge(r, lines.xs, lines.grid, reach);
        if (resizeEdges_ & E::Top) t += snapEdge(t, lines.ys, lines.grid, reach);
        if (resizeEdges_ & E::Bottom) b += snapEdge(b, lines.ys, lines.grid, reach);
    }
    // Never turned inside out.
    if (resizeEdges_ & E::Left) l = std::min(l, r - 1);
    if (resizeEdges_ & E::Right) r = std::max(r, l + 1);
    if (resizeEdges_ & E::Top) t = std::min(t, b - 1);
    if (resizeEdges_ & E::Bottom) b = std::max(b, t + 1);
    // The change of each edge from the start box is what the other selected items receive.
    const int dl = l - o.left(), dt = t - o.top(), dr = r - (o.left() + o.width()),
              db = b - (o.top() + o.height());
    // Every selected item takes the same change of its edges, within the fields' limits.
    using F = PrintLayoutEditor::Field;
    const auto [x0, x1] = editor_->fieldRange(F::X);
    const auto [y0, y1] = editor_->fieldRange(F::Y);
    const int wMax = editor_->fieldRange(F::W).second, hMax = editor_->fieldRange(F::H).second;
    for (auto it = resizeOrigins_.begin(); it != resizeOrigins_.end(); ++it) {
        const QRect s = it.value();
        // Position is clamped first and size is then taken from the moved far edge. For example,
        // +30 on the right edge turns a selected box 100 wide into 130 while its left stays put.
        const int x = std::clamp(s.left() + dl, x0, x1), y = std::clamp(s.top() + dt, y0, y1);
        const int w = std::clamp(s.left() + s.width() + dr - x, 1, wMax);
        const int h = std::clamp(s.top() + s.height() + db - y, 1, hMax);
        if (auto* g = graphic(it.key())) g->setBox(QRect(x, y, w, h));
    }
    if (auto* g = graphic(resizeItem_)) {
        const QRect box = g->storedBox();
        // The geometry fields follow only when a single item is being resized.
        if (selected_.size() == 1) showGeometryFields(box);
        setStatus(QStringLiteral("调整大小：宽%1mm，高%2mm")
                      .arg(box.width() / 10.0)
                      .arg(box.height() / 10.0));
    }
}

void TemplateDesigner::showGeometryFields(const QRect& box) {
    loading_ = true;
    using F = PrintLayoutEditor::Field;
    fields_[int(F::X)]->setValue(box.x());
    fields_[int(F::Y)]->setValue(box.y());
    fields_[int(F::W)]->setValue(box.width());
    fields_[int(F::H)]->setValue(box.height());
    loading_ = false;
}

void TemplateDesigner::endDrag() {
    if (!dragging_) return;
    dragging_ = false;
    if (!resizeItem_.isEmpty()) {
        const QString held = resizeItem_;
        resizeItem_.clear();
        QHash<QString, QRect> boxes;
        // Only boxes that really changed are saved.
        for (auto it = resizeOrigins_.begin(); it != resizeOrigins_.end(); ++it)
            if (auto* g = graphic(it.key()); g && g->storedBox() != it.value())
                boxes.insert(it.key(), g->storedBox());
        resizeOrigins_.clear();
        if (boxes.isEmpty()) return;
        // The whole drag is one step of the history.
        undo_->beginMacro(QStringLiteral("调整大小"));
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
            editor_->saveGeometry(it.key(), it->x(), it->y(), it->width(), it->height());
        undo_->endMacro();
        const QRect box = boxes.value(held, boxes.begin().value());
        redrawSelection();
        setStatus(QStringLiteral("调整大小完成：宽%1mm，高%2mm")
                      .arg(box.width() / 10.0)
                      .arg(box.height() / 10.0));
        return;
    }
    // All dragged items moved by the same offset, so the first one found gives it.
    QPoint delta;
    for (auto it = dragOrigins_.begin(); it != dragOrigins_.end(); ++it)
        if (auto* g = graphic(it.key())) {
            delta = (g->pos() - it.value()).toPoint();
            break;
        }
    dragOrigins_.clear();
    // A press and release without movement stores nothing.
    if (delta.isNull()) return;
    // The whole selection is stored with one move, which also corrects graphics placed by the
    // drag.
    editor_->moveItems(selected_, delta.x(), delta.y());
    setStatus(QStringLiteral("End Control Drag!"));
    redrawSelection();
}

void TemplateDesigner::setSettings(store::Settings* settings) {
    settings_ = nullptr;  // the boxes below are set, not changed by the user
    if (settings) {
        const QString sec = objectName().toUpper();
        // Grid defaults to off and hiding to on when the file has no value. Setting the boxes runs
        // their toggled handlers, which redraw but do not write.
        ckGrid_->setChecked(settings->userIni().readBool(sec, QStringLiteral("ShowGrid"), false));
        ckHideUnshown_->setChecked(
            settings->userIni().readBool(sec, QStringLiteral("HideUnshown"), true));
    }
    settings_ = settings;
    restoreWindowSize(this, settings_);
}

void TemplateDesigner::done(int result) {
    // Runs on every accept or reject, so the window size is stored however the dialog closes.
    storeWindowSize(this, settings_);
    QDialog::done(result);
}

void TemplateDesigner::keyPressEvent(QKeyEvent* event) {
    // Enter in a field must not close the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // Other keys, Escape included, keep the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

bool TemplateDesigner::eventFilter(QObject* watched, QEvent* event) {
    // Arrow keys on the page move the selection by the current step and are consumed, so the view
    // does not scroll.
    if ((watched == view_ || watched == view_->viewport()) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int d = step_;
        switch (k->key()) {
            case Qt::Key_Left:
                moveSelection(-d, 0);
                return true;
            case Qt::Key_Right:
                moveSelection(d, 0);
                return true;
            case Qt::Key_Up:
                moveSelection(0, -d);
                return true;
            case Qt::Key_Down:
                moveSelection(0, d);
                return true;
            default:
                break;
        }
    }
    if (watched == view_->viewport()) {
        switch (event->type()) {
            case QEvent::Wheel: {
                auto* w = static_cast<QWheelEvent*>(event);
                // Without Ctrl the wheel falls through to the view's usual scrolling.
                if (!(w->modifiers() & Qt::ControlModifier)) break;
                // Ctrl+wheel zooms around the pointer, 10 % of the zoom a notch.
                const double notches = w->angleDelta().y() / 120.0;
                if (notches == 0) return true;
                // One notch at 100 % gives 110. When rounding would leave the zoom unchanged (a
                // small delta at low zoom), it moves by 1 % in the wheel's direction instead.
                const int next = int(std::lround(zoom_ * std::pow(1.1, notches)));
                zoomTo(next == zoom_ ? zoom_ + (notches > 0 ? 1 : -1) : next,
                       w->position().toPoint());
                return true;
            }
            case QEvent::MouseMove:
                updateRulers(
                    view_->mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint()));
                break;
            case QEvent::Leave:
                updateRulers();
                break;
            // A resized viewport moves the page within the rulers, so both repaint.
            case QEvent::Resize:
                rulerTop_->update();
                rulerLeft_->update();
                break;
            default:
                break;
        }
    }
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Shows the viewport's size on each press in the page.
        setStatus(QStringLiteral("%1 x %2")
                      .arg(view_->viewport()->width())
                      .arg(view_->viewport()->height()));
    }
    return QDialog::eventFilter(watched, event);
}

bool TemplateDesigner::printTestPage(const QString& pdfFile) {
    const QString caption = QStringLiteral("打印测试页");
    // A kind without print rules cannot be printed, and the user is told so.
    const printing::BillKindRules* rules = printing::BillKindRules::forKind(editor_->kindName());
    if (!rules) {
        sink_.inform(
            QStringLiteral("“") + editor_->kindName() + QStringLiteral("”的票据不能打印。"),
            caption);
        return false;
    }
    // What the designer shows is what goes out: each item's default value,
    // else its test value, else its label; check boxes ticked.
    printing::MapValueSource values;
    for (const DesignerItem& d : editor_->loadAllItems()) {
        // Check boxes are all ticked; other items print the same text the designer draws.
        if (d.row.type.compare(QLatin1String("CHECKBOX"), Qt::CaseInsensitive) == 0)
            values.setChecked(d.row.name, true);
        else
            values.setValue(d.row.name, d.text());
    }
    templates::Catalog catalog(db_, sink_);
    const auto info = catalog.loadTemplate(templateId_);
    if (!info) return false;
    // pdf is declared before own, so own, which prints into pdf, is destroyed first.
    std::unique_ptr<printing::PdfTarget> pdf;
    std::unique_ptr<printing::PrintService> own;
    printing::PrintService* service = print_;
    // A file name always prints to a PDF service made for this call. Otherwise the window's
    // printer service is used, if one was set.
    if (!pdfFile.isEmpty()) {
        pdf = std::make_unique<printing::PdfTarget>(pdfFile);
        own = std::make_unique<printing::PrintService>(*pdf, sink_);
        service = own.get();
    }
    if (!service) {
        sink_.inform(QStringLiteral("这里没有可用的打印机，请保存为PDF。"), caption);
        return false;
    }
    printing::PrintJob job(*service, catalog, *rules);
    // The job steps run in order: prepare until Ready, begin, check the printer, send the values,
    // end.
    if (job.PrintPrepare(templateId_, info->describe) != printing::PrintJob::Prepared::Ready)
        return false;
    job.PrinterTransBegin(1);
    if (!service->printerReady) return false;
    job.SendCheckToPrinter(values);
    job.PrinterTransEnd();
    // A PDF run counts as done only if the file exists afterwards.
    if (pdf && !QFileInfo::exists(pdfFile)) return false;
    setStatus(pdf ? QStringLiteral("测试页已保存到") + QDir::toNativeSeparators(pdfFile)
                  : QStringLiteral("测试页已送到打印机") + service->target().currentPrinterName());
    return true;
}

void TemplateDesigner::templateGone() {
    // The flag keeps showEvent from loading the template again.
    gone_ = true;
    // Queued, so the dialog closes after the editor's signal has returned rather than in the
    // middle of its emit.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

}  // namespace design::ui
