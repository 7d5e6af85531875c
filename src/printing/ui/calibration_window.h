#pragma once

#include <QDialog>
#include <QUrlQuery>
#include <functional>
#include <memory>

#include "printing/calibration.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace store {
class Database;
class Settings;
}  // namespace store
namespace platform {
class MessageSink;
}
namespace templates {
class Catalog;
}

namespace printing {
class PrintService;
}

namespace printing::ui {

// What the calibration window needs from whoever opens it. Only db is
// required; a command whose service is missing is disabled.
struct CalibrationContext {
    store::Database* db = nullptr;
    store::Settings* settings = nullptr;      // window size (Config.ini)
    platform::MessageSink* sink = nullptr;    // null: message boxes over the window
    templates::Catalog* catalog = nullptr;    // preview and calibration sheet
    printing::PrintService* print = nullptr;  // calibration sheet
    // The main window's current template.
    std::function<void(int)> setCurrentTemplateId;
    // The design command for the current template ("整体上差不多…").
    std::function<void()> runDesign;
    // Opens a page of the vendor's site (path and query, values encoded by
    // QUrlQuery); null hides the link.
    std::function<void(const QString& path, const QUrlQuery& query)> openVendorPage;
};

// Opens the calibration window modally for a template (0 or an unknown id:
// the first enabled template). The entry point for every caller.
void openCalibrationWindow(const CalibrationContext& context, QWidget* parent, int templateId);

// Offset, feed direction, paper and fill-in area of one template; every
// arrow click and every leaving of an offset or paper field saves at once.
// The form TfrmPrintOffset.
class CalibrationWindow : public QDialog {
    Q_OBJECT

public:
    CalibrationWindow(const CalibrationContext& context, int templateId, QWidget* parent = nullptr);
    ~CalibrationWindow() override;

    int templateId() const { return typeId_; }
    // Re-reads the selected template (the designer calls it after storing a
    // new paper size).
    void loadParam();
    // The calibration window on screen, or null.
    static CalibrationWindow* openWindow();

    // Command handlers (public for the tests).
    bool moveBy(int dx, int dy);  // the arrows: 10 per click; true when stored
    bool btSaveMoveClick();       // "保存整体设置"
    bool saveSilently();          // after an arrow or leaving a field
    // "按测量误差调整": this template, or with "应用到同一打印机的所有模板"
    // every template of the same feed direction.
    void applyMeasuredError();
    void printSheet();            // "打印校准页"
    void showFeedPicture(bool landscape);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void refreshLabels();
    // Values of the fields; nullopt (and a message) when one is not a number.
    std::optional<CalibrationValues> fieldValues();
    void showValues(const CalibrationValues& v);
    // Rows changed, -1 after a reported failure, -2 when refused.
    int save();

    CalibrationContext ctx_;
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    CalibrationStore store_;
    int requestedId_ = 0;
    int typeId_ = 0;
    QString typeName_;
    bool shown_ = false;

    QListWidget* list_;
    QLabel* lbTypeName_;
    QLineEdit* xMove_;
    QLineEdit* yMove_;
    QLabel* lbMoveX_;
    QLabel* lbMoveY_;
    QRadioButton* rdZX_;
    QRadioButton* rdHX_;
    QLineEdit* pWidth_;
    QLineEdit* pHeight_;
    QLabel* lbWidth_;
    QLabel* lbHeight_;
    QLineEdit* tWidth_;
    QLineEdit* tHeight_;
    QLineEdit* errX_;
    QLineEdit* errY_;
    QCheckBox* ckApplyAll_;
    QLabel* lbErrResult_;
};

// A picture of how the paper enters the printer (portrait or landscape
// feed), drawn by the program itself.
QPixmap feedIllustration(bool landscape, int size = 400);

}  // namespace printing::ui
