/*
 * Shows where a template's printable items land on the paper, at true screen size. The items are
 * drawn by the item renderer from the bill kind's sample contents. showEvent calls load once; load
 * sets the title and then calls drawItems and loadSampleGrid. drawItems reads the template's
 * offsets and paper size, renders the samples into one image and hands it to the paper panel,
 * together with a pointer to the sample list. The paper panel carries its own rulers and slides by
 * the offset over a second pair of fixed rulers. Edits in the hidden sample grid are written to
 * NameDict.CtlData when a row is left, and hiding or leaving the grid redraws from what is stored.
 */
#include "printing/ui/print_preview_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/message_sink.h"
#include "platform/ui/message_box_sink.h"
#include "printing/item_renderer.h"
#include "store/database.h"
#include "templates/catalog.h"

namespace printing::ui {

namespace {

// Pixel thickness of every ruler strip. It is also the paper panel's origin, so the paper starts
// just inside the panel's own rulers.
constexpr int kRulerThickness = 12;

// Converts tenths of a millimetre to pixels at dpi, so 100 is one centimetre. A failed conversion
// gives 0, which puts that position at the origin.
int px(int tenths, int dpi) { return tenthsToPixels(tenths, dpi).value_or(0); }

}  // namespace

// A centimetre ruler: one tick per centimetre on both sides, no thumb.
class Ruler : public QWidget {
public:
    // The ruler is one pixel longer than its span because the last tick is drawn at exactly len.
    // Mouse events pass through it to the widgets underneath.
    Ruler(QWidget* parent, Qt::Orientation o, int centimetres, int dpi)
        : QWidget(parent), o_(o), cm_(centimetres), dpi_(dpi) {
        const int len = px(centimetres * 100, dpi);
        if (o == Qt::Horizontal) setFixedSize(len + 1, kRulerThickness);
        else setFixedSize(kRulerThickness, len + 1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 240, 248));
        p.setPen(QColor(70, 80, 110));
        // Runs cm_ + 1 times so both ends get a tick. The half-centimetre dot is skipped after the
        // last tick because it would fall past the end.
        for (int c = 0; c <= cm_; ++c) {
            const int at = px(c * 100, dpi_);
            if (o_ == Qt::Horizontal) {
                p.drawLine(at, 0, at, 3);
                p.drawLine(at, height() - 4, at, height() - 1);
                // Half centimetres as a dot between.
                if (c < cm_) p.drawPoint(px(c * 100 + 50, dpi_), height() / 2);
            } else {
                p.drawLine(0, at, 3, at);
                p.drawLine(width() - 4, at, width() - 1, at);
                if (c < cm_) p.drawPoint(width() / 2, px(c * 100 + 50, dpi_));
            }
        }
    }

private:
    Qt::Orientation o_;
    int cm_;
    int dpi_;
};

namespace {

// A pair of rulers with their labels, placed as the page origin shows them.
std::vector<QWidget*> addRulers(QWidget* parent, int hCm, int vCm, int dpi, const QString& lastTopLabel) {
    // The horizontal ruler starts at x 6 and the vertical one at y 7, so the two don't overlap in
    // the corner. Every widget made here, rulers and labels alike, is returned to the caller.
    std::vector<QWidget*> made;
    auto* h = new Ruler(parent, Qt::Horizontal, hCm, dpi);
    h->move(6, 0);
    auto* v = new Ruler(parent, Qt::Vertical, vCm, dpi);
    v->move(0, 7);
    made = {h, v};
    QFont f = parent->font();
    f.setPixelSize(10);
    auto addLabel = [&](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, parent);
        l->setFont(f);
        l->setGeometry(x, y, w, 25);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        made.push_back(l);
    };
    // Top labels sit at y 12, just below the 12-pixel ruler. The label for 0 reads "0cm" and moves
    // right by one more ruler width so it clears the vertical ruler. The last label gets
    // lastTopLabel appended and 90 pixels of width to fit it; the others get 25.
    for (int c = 0; c <= hCm; ++c) {
        const QString text = c == 0 ? QStringLiteral("0cm")
                             : (c == hCm && !lastTopLabel.isEmpty()) ? QString::number(c) + lastTopLabel
                                                                     : QString::number(c);
        addLabel(text, px(c * 100, dpi) + v->width() - 5 + (c == 0 ? v->width() : 0), 12,
                 c == hCm && !lastTopLabel.isEmpty() ? 90 : 25);
    }
    // Side labels start at 1 because the top row already shows 0cm. The vertical ruler starts at y
    // 7, and each label's top is at its tick + 12 − 5, so the label lines up with its tick.
    for (int c = 1; c <= vCm; ++c) addLabel(QString::number(c), 14, px(c * 100, dpi) + h->height() - 5, 11 + 14);
    // Shown explicitly so the rulers and labels also appear when the parent is already visible.
    for (QWidget* w : made) w->show();
    return made;
}

}  // namespace

// The paper: its inner rulers, the paper's outline and the items as the
// renderer draws them, from (ruler width, ruler height).
class PaperPanel : public QWidget {
public:
    PaperPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("panelCheck"));
        setMouseTracking(true);
    }
    // Only a pointer to samples is kept, so the vector must stay alive until the next call. The
    // panel is at least as large as its 24 × 20 cm inner rulers plus 30 pixels, and it grows to
    // the paper plus the ruler origin when the paper is bigger.
    void setContent(const QImage& items, const std::vector<SampleItem>* samples, int dpi, int paperW, int paperH) {
        items_ = items;
        samples_ = samples;
        dpi_ = dpi;
        paperPx_ = QSize(px(paperW, dpi), px(paperH, dpi));
        const QSize rulers(px(2400, dpi) + 30, px(2000, dpi) + 30);
        resize(std::max(rulers.width(), paperPx_.width() + kRulerThickness + 2),
               std::max(rulers.height(), paperPx_.height() + kRulerThickness + 2));
        update();
    }
    QPoint origin() const { return {kRulerThickness, kRulerThickness}; }

protected:
    // The paper and the rendered items are both drawn at the origin, so item coordinates are paper
    // coordinates. The paper is white with a dashed grey outline.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect paper(origin(), paperPx_);
        p.fillRect(paper, Qt::white);
        p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
        p.drawRect(paper.adjusted(0, 0, -1, -1));
        p.drawImage(origin(), items_);
    }
    // A tooltip names the first sample whose box contains the cursor, measured from the paper
    // origin. Boxes narrower or shorter than 8 pixels are widened to 8 so small items can still be
    // hit. The text reads "label（name）", or just the name when there is no label, and a note is
    // added when the sample has no content. Away from every item the tooltip is hidden, and the
    // event still counts as handled so the base class adds no tooltip of its own.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip && samples_) {
            auto* he = static_cast<QHelpEvent*>(e);
            const QPoint at = he->pos() - origin();
            for (const SampleItem& s : *samples_) {
                const QRect box(px(s.item.x, dpi_), px(s.item.y, dpi_), std::max(px(s.item.w, dpi_), 8),
                                std::max(px(s.item.h, dpi_), 8));
                if (box.contains(at)) {
                    const QString name = s.label.isEmpty() ? s.item.name : s.label + u'（' + s.item.name + u'）';
                    QToolTip::showText(he->globalPos(), s.content.isEmpty() ? name + QStringLiteral("：无预览数据") : name,
                                       this);
                    return true;
                }
            }
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        return QWidget::event(e);
    }

private:
    QImage items_;
    const std::vector<SampleItem>* samples_ = nullptr;
    int dpi_ = 96;
    QSize paperPx_;
};

// With no sink given, the window builds and owns a message box sink. The header declares ownSink_
// before sink_ and renderer_, so both of those see the sink already made.
PrintPreviewWindow::PrintPreviewWindow(templates::Catalog& catalog, store::Database& db, platform::MessageSink* sink,
                                       int templateId, QWidget* parent)
    : QDialog(parent),
      catalog_(catalog),
      db_(db),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      renderer_(std::make_unique<ItemRenderer>(*sink_)),
      templateId_(templateId) {
    setObjectName(QStringLiteral("Tfm_PrintPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    // Falls back to 96 dpi when the screen reports a DPI of zero or less.
    dpi_ = logicalDpiX() > 0 ? logicalDpiX() : 96;

    lbTitle_ = new QLabel(this);
    lbTitle_->setObjectName(QStringLiteral("LbTitle"));
    QFont tf = lbTitle_->font();
    tf.setPointSize(tf.pointSize() + 3);
    tf.setBold(true);
    lbTitle_->setFont(tf);

    toolRow_ = new QWidget(this);
    toolRow_->setObjectName(QStringLiteral("PanelTool"));
    auto* btEdit = new QPushButton(QStringLiteral("修改预览数据"), toolRow_);
    btEdit->setObjectName(QStringLiteral("btEditData"));
    ckNoMoveXY_ = new QCheckBox(QStringLiteral("忽略整体偏移预览"), toolRow_);
    ckNoMoveXY_->setObjectName(QStringLiteral("ckNoMoveXY"));
    // Offsets are in tenths of a millimetre, limited to ±15 cm and moving 0.5 mm per step.
    auto spin = [this](const char* name, const QString& tip) {
        auto* s = new QSpinBox(toolRow_);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(-1500, 1500);
        s->setSingleStep(5);
        s->setToolTip(tip);
        return s;
    };
    xMove_ = spin("XMove", QStringLiteral("正数向右，负数向左（0.1毫米）"));
    yMove_ = spin("YMove", QStringLiteral("正数向下，负数向上（0.1毫米）"));
    auto cmBox = [this](const char* name) {
        auto* e = new QLineEdit(toolRow_);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setMaximumWidth(50);
        return e;
    };
    xMoveCm_ = cmBox("edtXMoveCm");
    yMoveCm_ = cmBox("edtYMoveCm");
    btClose_ = new QPushButton(QStringLiteral("关  闭"), toolRow_);
    btClose_->setObjectName(QStringLiteral("btClose"));
    auto* tl = new QHBoxLayout(toolRow_);
    tl->setContentsMargins(4, 2, 4, 2);
    tl->addWidget(btEdit);
    tl->addWidget(ckNoMoveXY_);
    tl->addSpacing(12);
    tl->addWidget(new QLabel(QStringLiteral("整体打印右移："), toolRow_));
    tl->addWidget(xMove_);
    tl->addWidget(xMoveCm_);
    tl->addWidget(new QLabel(QStringLiteral("厘米"), toolRow_));
    tl->addSpacing(12);
    tl->addWidget(new QLabel(QStringLiteral("整体打印下移："), toolRow_));
    tl->addWidget(yMove_);
    tl->addWidget(yMoveCm_);
    tl->addWidget(new QLabel(QStringLiteral("厘米"), toolRow_));
    tl->addStretch();
    tl->addWidget(btClose_);

    leftPanel_ = new QWidget(this);
    leftPanel_->setObjectName(QStringLiteral("PanelLeft"));
    // The ID and CtlName columns are hidden but still filled; saveGridRow reads the row's ID from
    // column 0. The grid and its viewport are filtered for focus-out and wheel events.
    grid_ = new QTableWidget(leftPanel_);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setColumnCount(4);
    grid_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("CtlName"), QStringLiteral("项目名"),
                                      QStringLiteral("内容")});
    grid_->setColumnHidden(0, true);
    grid_->setColumnHidden(1, true);
    grid_->setColumnWidth(2, 80);
    grid_->setColumnWidth(3, 400);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    auto* ll = new QVBoxLayout(leftPanel_);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(grid_);
    leftPanel_->setMinimumWidth(300);
    leftPanel_->hide();

    // Created without a parent because the scroll area takes it over. It keeps a fixed size, which
    // drawItems sets.
    right_ = new QWidget;
    right_->setObjectName(QStringLiteral("PanelRight"));
    right_->setAutoFillBackground(true);
    QPalette pal = right_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    right_->setPalette(pal);
    paper_ = new PaperPanel(right_);
    paper_->installEventFilter(this);
    // The inner 24 × 20 cm rulers belong to the paper and move with it. The outer 15 × 10 cm
    // rulers stay on the pane and stand for the printer's page origin.
    addRulers(paper_, 24, 20, dpi_, QString());
    outer_ = addRulers(right_, 15, 10, dpi_, QStringLiteral("cm(整体偏移)"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(right_);
    scroll->setWidgetResizable(false);
    scroll->setBackgroundRole(QPalette::Base);

    auto* split = new QSplitter(this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->addWidget(leftPanel_);
    split->addWidget(scroll);
    split->setStretchFactor(1, 1);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lbTitle_);
    lay->addWidget(toolRow_);
    lay->addWidget(split, 1);

    connect(btEdit, &QPushButton::clicked, this, &PrintPreviewWindow::toggleGrid);
    connect(btClose_, &QPushButton::clicked, this, &QDialog::close);
    connect(xMove_, &QSpinBox::valueChanged, this, &PrintPreviewWindow::applyOffsets);
    connect(yMove_, &QSpinBox::valueChanged, this, &PrintPreviewWindow::applyOffsets);
    connect(ckNoMoveXY_, &QCheckBox::toggled, this, &PrintPreviewWindow::applyOffsets);
    // Moving to another row stores the row being left. loadSampleGrid blocks signals so that
    // refilling the grid stores nothing.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (previous >= 0 && previous != row) saveGridRow(previous);
    });
    toolRow_->installEventFilter(this);
    resize(1000, 640);
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

// Loads only on the first show. A failed load rejects through a queued call, which runs from the
// event loop after the show event has finished.
void PrintPreviewWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (loaded_) return;
    loaded_ = true;
    if (!load()) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool PrintPreviewWindow::load() {
    // Set here as well, so calling load directly stops the first show from loading a second time.
    loaded_ = true;
    kindName_ = catalog_.loadCheckTypeFirstNameByID(templateId_).trimmed();
    if (kindName_.isEmpty()) {
        sink_->inform(QStringLiteral("没有找到对应的单据信息~"), QStringLiteral("提示"));
        return false;
    }
    lbTitle_->setText(QStringLiteral("【") + catalog_.loadCheckTypeFullNameByID(templateId_) +
                      QStringLiteral("】打印预览"));
    drawItems();
    loadSampleGrid();
    return true;
}

// An id of 0 or less only changes the window title. A missing template keeps the previous offsets
// and paper size, whose defaults are 2300 × 1270 tenths of a millimetre (23 × 12.7 cm). Setting
// the spin boxes emits valueChanged, which already runs applyOffsets.
void PrintPreviewWindow::drawItems() {
    if (templateId_ <= 0) {
        setWindowTitle(QStringLiteral("未知的单据"));
        return;
    }
    if (const auto info = catalog_.loadTemplate(templateId_)) {
        xMove_->setValue(info->xMove);
        yMove_->setValue(info->yMove);
        paperW_ = info->pWidth > 0 ? info->pWidth : 2300;
        paperH_ = info->pHeight > 0 ? info->pHeight : 1270;
    }
    QString why;
    auto items = loadSampleItems(db_.db(), kindName_, templateId_, &why);
    // A failed item load is reported, and drawing continues with an empty list so the paper is
    // still shown.
    if (!items) {
        sink_->error(QStringLiteral("读取打印项目失败：") + why, QStringLiteral("提示"));
        items.emplace();
    }
    samples_ = std::move(*items);
    items_ = renderSampleItems(samples_, paperW_, paperH_, dpi_, *renderer_);
    paper_->setContent(items_, &samples_, dpi_, paperW_, paperH_);
    // Leaves room for the paper plus the largest 15 cm offset on each axis, plus 20 pixels.
    right_->resize(paper_->width() + px(1500, dpi_) + 20, paper_->height() + px(1500, dpi_) + 20);
    applyOffsets();
}

QPoint PrintPreviewWindow::paperOrigin() const { return paper_->pos() + paper_->origin(); }

// The cm fields show the offset divided by 100, so 125 tenths reads 1.25. With the offset ignored,
// the paper sits at the pane's corner and is raised above the outer rulers. Otherwise it moves by
// the offset in pixels and goes beneath the outer rulers so they stay visible.
void PrintPreviewWindow::applyOffsets() {
    xMoveCm_->setText(QString::number(xMove_->value() / 100.0));
    yMoveCm_->setText(QString::number(yMove_->value() / 100.0));
    if (ckNoMoveXY_->isChecked()) {
        paper_->move(0, 0);
        paper_->raise();
    } else {
        paper_->move(px(xMove_->value(), dpi_), px(yMove_->value(), dpi_));
        paper_->lower();
    }
}

// Signals are blocked during the refill so row changes store nothing. Rows follow ShowOrd
// descending, then ID. Only the content column can be edited, and its loaded text is kept in
// UserRole so that saveGridRow can detect a change. When the query fails, the grid stays empty.
void PrintPreviewWindow::loadSampleGrid() {
    grid_->blockSignals(true);
    grid_->setRowCount(0);
    QSqlQuery q(db_.db());
    // Binding and executing happen only after prepare succeeds, because of the short-circuiting ||
    // and the comma operator.
    if (!q.prepare(QStringLiteral("SELECT ID, CtlName, CtlLabel, CtlData FROM NameDict WHERE CheckTypeName = ? "
                                  "ORDER BY ShowOrd DESC, ID")) ||
        (q.addBindValue(kindName_), !q.exec())) {
        sink_->error(q.lastError().text());
        grid_->blockSignals(false);
        return;
    }
    while (q.next()) {
        const int r = grid_->rowCount();
        grid_->insertRow(r);
        for (int c = 0; c < 4; ++c) {
            auto* it = new QTableWidgetItem(q.value(c).toString());
            if (c != 3) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            grid_->setItem(r, c, it);
        }
        grid_->item(r, 3)->setData(Qt::UserRole, q.value(3).toString());
    }
    grid_->blockSignals(false);
}

// Posting a row stores its content when it was changed.
void PrintPreviewWindow::saveGridRow(int row) {
    // Unchanged text is skipped. After a successful update UserRole takes the new text, so a
    // second call does nothing. After a failure UserRole is left as it was, so leaving the row
    // again retries the save.
    QTableWidgetItem* it = grid_->item(row, 3);
    if (!it || it->text() == it->data(Qt::UserRole).toString()) return;
    QSqlQuery q(db_.db());
    if (!q.prepare(QStringLiteral("UPDATE NameDict SET CtlData = ? WHERE ID = ?")) ||
        (q.addBindValue(it->text()), q.addBindValue(grid_->item(row, 0)->text().toInt()), !q.exec())) {
        sink_->error(QStringLiteral("保存失败：") + q.lastError().text(), QStringLiteral("提示"));
        return;
    }
    it->setData(Qt::UserRole, it->text());
}

// Hiding the grid stores the current row and redraws, so the edits show on the paper.
void PrintPreviewWindow::toggleGrid() {
    leftPanel_->setVisible(!leftPanel_->isVisible());
    if (!leftPanel_->isVisible()) {
        if (grid_->currentRow() >= 0) saveGridRow(grid_->currentRow());
        drawItems();
    }
}

bool PrintPreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::FocusOut) {
        // Leaving the grid posts the row and redraws from what is stored.
        if (!grid_->isAncestorOf(QApplication::focusWidget())) {
            if (grid_->currentRow() >= 0) saveGridRow(grid_->currentRow());
            drawItems();
        }
    } else if (watched == grid_->viewport() && event->type() == QEvent::Wheel) {
        // Wheel up selects the previous row and wheel down the next, in the content column. The
        // event is consumed so the grid itself does not scroll.
        const int notch = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -1 : 1;
        const int row = std::clamp(grid_->currentRow() + notch, 0, grid_->rowCount() - 1);
        if (grid_->rowCount() > 0) grid_->setCurrentCell(row, 3);
        return true;
    } else if (watched == paper_ && event->type() == QEvent::MouseButtonPress) {
        paper_->lower();
        btClose_->setFocus();
    } else if (watched == toolRow_ && event->type() == QEvent::MouseButtonPress) {
        btClose_->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace printing::ui
