#pragma once

#include <QDialog>
#include <QUrlQuery>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
class Settings;
}  // namespace store
namespace platform {
class MessageSink;
}

namespace printing::ui {

// What the binding and printer parameter windows need from the main window.
struct PrinterBindingContext {
    store::Database* db = nullptr;          // the parameter window opens its own connection to it
    store::Settings* settings = nullptr;    // DefaultPrinter, Config.ini presets
    platform::MessageSink* sink = nullptr;  // null: message boxes
    std::function<QStringList()> printerNames;
    std::function<void(const QString&)> setDefaultPrinter;
    std::function<void(const QString& path, const QUrlQuery& query)> openVendorPage;
    QString versionText;  // two-part version for the vendor page
};

// Chooses the printer that every bill goes to. The form TfmLockPrinter.
class PrinterBindingWindow : public QDialog {
    Q_OBJECT

public:
    explicit PrinterBindingWindow(const PrinterBindingContext& context, QWidget* parent = nullptr);
    ~PrinterBindingWindow() override;

    QComboBox* printers() const { return cbPrinters_; }
    void btLockClick();
    void btShiPeiClick();

private:
    PrinterBindingContext ctx_;
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    QComboBox* cbPrinters_;
    QPushButton* btLock_;
    QPushButton* btShiPei_;
};

// Presets of known printer models and the offsets applied to every
// template at once. The form TfrmPrinterParam.
class PrinterParamWindow : public QDialog {
    Q_OBJECT

public:
    PrinterParamWindow(const PrinterBindingContext& context, const QString& printerName, QWidget* parent = nullptr);
    ~PrinterParamWindow() override;

    void loadAPrinter(const QString& model);
    void cb_PrintersWeKnowChange();
    void btApplyClick();

private:
    PrinterBindingContext ctx_;
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    QComboBox* cbWeKnow_;
    QLineEdit* edtOX_;
    QLineEdit* edtOY_;
    QComboBox* cbODirection_;
    QLineEdit* edtOBoard_;
    QLabel* image_;
    QComboBox* cbClient_;
    QLineEdit* edtUPrinter_;
    QLineEdit* edtUX_;
    QLineEdit* edtUY_;
    QComboBox* cbUDirection_;
    QLineEdit* edtUBoard_;
};

}  // namespace printing::ui
