#pragma once

#include <QDialog>
#include <QGraphicsObject>
#include <QHash>
#include <QPointer>
#include <memory>
#include <optional>

#include "design/print_layout_editor.h"
#include "design/snapping.h"
#include "printing/item_renderer.h"

class QCheckBox;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QUndoStack;

namespace platform {
class MessageSink;
}
namespace store {
class Settings;
}
namespace printing {
class PrintService;
}

namespace design::ui {

class TemplateDesigner;
class PageRuler;
class PageGrid;

// One printable item on the designer's page, drawn by the item renderer that
// prints it; scene units are tenths of a millimetre.
class DesignerItemGraphic : public QGraphicsObject {
    Q_OBJECT

  public:
    DesignerItemGraphic(TemplateDesigner& owner, DesignerItem item);
    void setItem(DesignerItem item);
    const DesignerItem& item() const { return item_; }
    QString name() const { return item_.row.name; }
    void setMarked(bool marked);
    bool marked() const { return marked_; }
    // The box in scene units as stored (or as a resize drag shows it).
    QRect storedBox() const;
    // Shows the item in another box while it is being sized.
    void setBox(const QRect& box);
    // The size handles of a selected item: edges it moves, 0 for none.
    enum Edge { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int handleAt(const QPointF& itemPos) const;
    // The view's zoom changed: handles keep their size on the screen.
    void zoomChanged();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

  private:
    std::vector<std::pair<int, QPointF>> handles() const;
    TemplateDesigner& owner_;
    DesignerItem item_;
    QRectF bounds_;
    bool marked_ = false;
};

// The print-layout designer of one template (form TfmTemplateDesigner).
class TemplateDesigner : public QDialog {
    Q_OBJECT

  public:
    TemplateDesigner(QSqlDatabase db, platform::MessageSink& sink, QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    // Chooses the template; false when it cannot be designed (said already).
    bool setCheckTypeID(int templateId);
    // Where the window keeps its size (Config.ini); none by default.
    void setSettings(store::Settings* settings);
    // Loads paper and items; done by showing the window too.
    void loadAll();

    PrintLayoutEditor& editor() { return *editor_; }
    QUndoStack* undoStack() const { return undo_; }
    QGraphicsView* view() const { return view_; }
    QGraphicsScene* scene() const { return scene_; }
    DesignerItemGraphic* graphic(const QString& name) const;
    QStringList selectedNames() const;
    bool multiMode() const;
    void setMultiMode(bool on);
    QString statusText(int panel) const;
    int step() const { return step_; }
    void setStep(int tenths);
    bool transparentLabels() const;
    printing::ItemRenderer& renderer() { return renderer_; }

    // Selection as the user makes it.
    void clickItem(const QString& name);
    void doubleClickItem(const QString& name);
    void addToSelection(const QString& entry);
    void clearSelection();
    void selectGroup(const QString& text);
    // Commands of the buttons.
    void moveSelection(int dx, int dy);
    void runBatch(PrintLayoutEditor::Batch op);
    void runDistribute(PrintLayoutEditor::Axis axis);
    void savePaper();
    void saveItemSettings();
    void updateTestData();
    void setZoom(const QString& text);
    int zoom() const { return zoom_; }
    // Zoom to a percentage keeping the page point under `anchor` (viewport
    // pixels) where it is; Ctrl+wheel does this around the pointer.
    void zoomTo(int percent, std::optional<QPoint> anchor = std::nullopt);
    // "适合页面": the whole page in the view.
    void fitPage();
    // Size of a handle in scene units (a few screen pixels at any zoom).
    double handleSize() const;
    bool gridShown() const;
    bool hidesUnshownItems() const;
    // Where "打印测试页" prints: the program's print service (its current
    // printer). Without one only a PDF can be made.
    void setPrintService(printing::PrintService* service) { print_ = service; }
    // The current layout with sample values, through the print job with
    // the template's offset: to the PDF file, or (empty) to the printer.
    bool printTestPage(const QString& pdfFile = QString());

    // Dragging (called by the items).
    void beginDrag(const QPointF& scenePos);
    // Sizing the selection by a handle of one of its items (edges: Edge).
    void beginResize(const QString& name, int edges, const QPointF& scenePos);
    void dragTo(const QPointF& scenePos, bool freeMove);
    void endDrag();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildUi();
    void buildTools(QHBoxLayout* tools);
    QWidget* buildPropertyPanel();
    QWidget* buildBatchPages();
    void loadPaper();
    void drawAllItems();
    void redrawItem(const QString& name);
    void redrawSelection();
    void loadProperties(const QString& name);
    void fieldChanged(PrintLayoutEditor::Field f, int value);
    void refreshSelectionList();
    void paintSelection();
    void setStatus(const QString& text);
    void showPanels();
    void fillFonts();
    void templateGone();
    QString current() const;
    void resizeTo(const QPointF& scenePos, bool freeMove);
    SnapLines snapLines(const QStringList& moving) const;
    int snapReach() const;
    void showGeometryFields(const QRect& box);
    void updateRulers(std::optional<QPointF> pointer = std::nullopt);
    void setFullView(bool full);

    std::unique_ptr<PrintLayoutEditor> editor_;
    platform::MessageSink& sink_;
    store::Settings* settings_ = nullptr;
    printing::ItemRenderer renderer_;
    QUndoStack* undo_ = nullptr;
    int templateId_ = 0;
    int step_ = 5;
    int zoom_ = 100;
    bool loading_ = false;
    bool gone_ = false;
    DesignerPaper paper_;
    QStringList selected_;  // item names in selection order
    QHash<QString, DesignerItemGraphic*> graphics_;

    // Drag state: start point and start positions of the dragged items.
    bool dragging_ = false;
    QPointF dragStart_;
    QHash<QString, QPointF> dragOrigins_;
    // Resize drag: the item whose handle is held, the edges it moves and
    // the boxes of the selection at the start.
    QString resizeItem_;
    int resizeEdges_ = 0;
    QHash<QString, QRect> resizeOrigins_;

    QSqlDatabase db_;
    printing::PrintService* print_ = nullptr;
    PageRuler* rulerTop_ = nullptr;
    PageRuler* rulerLeft_ = nullptr;
    PageGrid* grid_ = nullptr;
    QCheckBox* ckGrid_ = nullptr;
    QCheckBox* ckHideUnshown_ = nullptr;
    QWidget* propertyArea_ = nullptr;

    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QGraphicsPixmapItem* background_ = nullptr;
    QLabel* title_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* statusFirst_ = nullptr;
    QLabel* statusLast_ = nullptr;
    QRadioButton* single_ = nullptr;
    QRadioButton* multi_ = nullptr;
    QComboBox* cbSelGroup_ = nullptr;
    QListWidget* lstAllCtlNames_ = nullptr;
    QListWidget* lstSelectedNames_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QHash<int, QSpinBox*> fields_;
    QComboBox* cbFontName_ = nullptr;
    QCheckBox* ckBold_ = nullptr;
    QCheckBox* ckItalic_ = nullptr;
    QCheckBox* ckUnderLine_ = nullptr;
    QCheckBox* ckMutiLineOn_ = nullptr;
    QWidget* lineFields_ = nullptr;
    QCheckBox* ckWidthAveOn_ = nullptr;
    QWidget* aveFields_ = nullptr;
    QPushButton* alLeft_ = nullptr;
    QPushButton* alCenter_ = nullptr;
    QPushButton* alRight_ = nullptr;
    QLineEdit* edtDefaultValue_ = nullptr;
    QComboBox* cbTestData_ = nullptr;
    QSlider* stepBar_ = nullptr;
    QLabel* stepLabel_ = nullptr;
    QLineEdit* paperWidth_ = nullptr;
    QLineEdit* paperHeight_ = nullptr;
    QComboBox* cbZoom_ = nullptr;
    QCheckBox* ckTransparent_ = nullptr;
    QPushButton* fullView_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    QComboBox* batchFontSize_ = nullptr;
    QComboBox* batchFontName_ = nullptr;
    QSpinBox* edtIncreaseX_ = nullptr;
    QSpinBox* edtIncreaseY_ = nullptr;
};

}  // namespace design::ui
