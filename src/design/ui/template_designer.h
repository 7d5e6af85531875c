#pragma once

#include <QDialog>
#include <QGraphicsObject>
#include <QHash>
#include <QPointer>
#include <memory>

#include "design/print_layout_editor.h"
#include "printing/item_renderer.h"

class QCheckBox;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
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

namespace design::ui {

class TemplateDesigner;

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
    // The box in scene units as stored.
    QRect storedBox() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

  private:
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

    // Dragging (called by the items).
    void beginDrag(const QPointF& scenePos);
    void dragTo(const QPointF& scenePos, bool freeMove);
    void endDrag();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildUi();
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
