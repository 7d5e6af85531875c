#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

#include "design/screen_layout_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSplitter;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;
class QUndoStack;

namespace store {
class Database;
class Settings;
}  // namespace store
namespace platform {
class MessageSink;
}
namespace printing {
class PrintService;
}
namespace templates {
class Catalog;
class LayoutCache;
}  // namespace templates

namespace design::ui {

// What the main window hands the design window.
struct FormDesignContext {
    store::Database* db = nullptr;
    platform::MessageSink* sink = nullptr;
    store::Settings* settings = nullptr;  // window sizes; may be null
    templates::Catalog* catalog = nullptr;
    templates::LayoutCache* cache = nullptr;
    std::function<int()> currentTemplateId;
    // The offset calibration for a template; empty while it is not there.
    std::function<void(QWidget* parent, int templateId)> openCalibration;
    // Whether the user logged in is an administrator: only then the
    // maintenance console exists.
    std::function<bool()> isAdministrator;
    // Where the print designer's test page goes to a printer; may be null.
    printing::PrintService* print = nullptr;
    // The input dialog (title, default, type) → value, empty on cancel.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> askValue;
};

// The in-form design mode (form TfmCheckDesign): the form picture at true
// size with an item control for every item of the kind at its screen place.
class FormDesignWindow : public QDialog {
    Q_OBJECT

  public:
    enum class Report { Box, Caption, Quiet };

    explicit FormDesignWindow(FormDesignContext ctx, QWidget* parent = nullptr);
    ~FormDesignWindow() override;

    // Shows the template (0: the current one, else the default of the kind).
    bool openFor(int templateId);
    // Loads the template's picture and item controls (again when forced).
    void initFormType(bool force = false);

    int templateId() const { return templateId_; }
    QWidget* panelImgBg() const { return panelImgBg_; }
    QWidget* itemControl(const QString& name) const;
    QWidget* selectedControl() const { return selected_; }
    QUndoStack* undoStack() const { return undo_; }
    QString statusText(int panel) const;
    QString messageText() const;
    QTabWidget* pages() const { return pages_; }

    void listCtlLabelClick(const QString& label);
    void selectControl(QWidget* control);
    bool btSaveCheckClick(Report report = Report::Box);
    void step(int dx, int dy);
    void nCheckBoxSetClick();
    void btPreviewClick();
    // A click on the status bar (the console appears after 31 for an administrator).
    void statusBarClicked();
    bool consoleVisible() const;
    void btRunSQLClick();

    // Dragging an item control, in panel coordinates.
    void dragControl(QWidget* control, const QPoint& topLeft, bool freeMove);
    void dropControl();

  signals:
    // The designer window of print positions is about to open (tests close it).
    void printDesignerOpening(QDialog* designer);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void buildUi();
    void fillKinds();
    void switchKind(const QString& kind);
    void loadItemList();
    void loadParam();
    // The window as large as the form at true size needs, within the screen.
    void fitToForm();
    void setControlsPosition();
    void placeControl(const QString& name, const QString& type, const QString& label);
    void loadCheckBox();
    void paintControlStyle(QWidget* c, bool selected);
    void showFields(const QRect& r);
    QRect fieldRect() const;
    void applyFields();
    void say(const QString& text);
    bool keyAction(QKeyEvent* key);
    bool previewKey(QObject* watched, QEvent* event);
    void finish();

    FormDesignContext ctx_;
    QObject* keys_ = nullptr;
    std::unique_ptr<ScreenLayoutEditor> editor_;
    QUndoStack* undo_ = nullptr;
    int templateId_ = 0;
    int shownId_ = 0;
    QString kind_;
    QString loadedKind_;
    bool loading_ = false;
    bool settingFields_ = false;
    bool saved_ = false;
    int statusClicks_ = 0;
    bool finished_ = false;
    QPointer<QWidget> selected_;
    QPointer<QWidget> previous_;
    QHash<QString, QString> labels_;  // control name → label
    QHash<QString, QString> types_;   // control name → kind type
    // Drag state.
    QPointer<QWidget> dragged_;
    QPoint grab_;      // global pointer position at the press
    QPoint dragFrom_;  // the control's place at the press
    bool moved_ = false;
    int msgTicks_ = 0;

    QComboBox* cbCheckTypeNameList_ = nullptr;
    QComboBox* cbTypeLastName_ = nullptr;
    QListWidget* listCtlLabel_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QSpinBox* srcX_ = nullptr;
    QSpinBox* srcY_ = nullptr;
    QSpinBox* srcW_ = nullptr;
    QSpinBox* srcH_ = nullptr;
    QSlider* barMM_ = nullptr;
    QCheckBox* ckHidden_ = nullptr;
    QLineEdit* edtDefaultVal_ = nullptr;
    QLabel* lbFont_ = nullptr;
    QLabel* lbMessage_ = nullptr;
    QLabel* offsetNote_ = nullptr;
    QWidget* panelSpecial_ = nullptr;
    QLineEdit* edtRunSql_ = nullptr;
    QWidget* topGroup_ = nullptr;
    QSplitter* split_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* panelImgBg_ = nullptr;
    QLabel* bgImage_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* status1_ = nullptr;
    QLabel* status2_ = nullptr;
    QTimer* flash_ = nullptr;
    int offsetPage_ = -1;
};

}  // namespace design::ui
