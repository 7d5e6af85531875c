#pragma once

#include <QDialog>
#include <QPointer>

#include "batch/order_text.h"
#include "contacts/person.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace bills::express::ui {
class ExpressSlipWindow;
}

namespace batch::ui {

class BatchPrintWindow;

// Splits an order text pasted from a shop page or a chat into the fields of
// a contact, shows them with their other candidates for correction and
// hands the contact to the express slip window (receiver or sender) or to
// the batch print list. The form TfrmMatchAddr.
class AddressRecognizerWindow : public QDialog {
    Q_OBJECT

public:
    explicit AddressRecognizerWindow(bills::express::ui::ExpressSlipWindow* express, QWidget* parent = nullptr);

    // Batch mode adds receivers to the list; express mode fills the slip.
    void setBatchMode(BatchPrintWindow* list);
    void setExpressMode();
    bool batchMode() const { return batch_ != nullptr; }

    // "1.1 粘贴剪切板并识别"
    void btPasteClipboordClick();
    // "1.2 只识别以上内容>>"
    void btMatchClick();
    // Hand-overs; false when nothing was handed over.
    bool btPasteToSJRClick();
    bool btPasteToFJRClick();
    bool btPasteNoCloseClick();
    // The express window's commands: the clipboard recognised and handed
    // over as receiver or sender without showing the window.
    bool recognizeClipboardAndHandOver(bool asSender);
    // "示例地址格式"
    void Button2Click();
    // "存为附注>>"
    void btShowOrHideRemarkListClick();

    QPlainTextEdit* memo() const { return memo_; }
    QComboBox* field(const QString& name) const;
    const OrderFields& lastFields() const { return fields_; }
    contacts::TPersonKDD contact() const;

    // Skips pasting the clipboard when the window shows (the express window's
    // menu commands recognise without showing it).
    bool pasteOnShow = true;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Target { Receiver, Sender, BatchKeepOpen };
    bool handOver(Target target);
    // The clipboard into the memo, tidied; false when the memo shows the
    // message why not (and the fields are emptied).
    bool pasteClipboard();
    // The clipboard text as the name when it is short enough.
    bool takeNameFromClipboard(int maxBytes);
    void applyFields();
    void applyAddress();
    void sourceChanged();
    void loadAnnotations(int tab);
    QList<QPair<QString, QString>> replacements() const;
    QString setting(const QString& name) const;
    void storeSetting(const QString& name, const QString& value);

    QPointer<bills::express::ui::ExpressSlipWindow> express_;
    QPointer<BatchPrintWindow> batch_;
    QPlainTextEdit* memo_ = nullptr;
    QLabel* announce_ = nullptr;
    QRadioButton* sources_[4] = {};
    QCheckBox* containPC_ = nullptr;
    QCheckBox* remarkOpt_ = nullptr;
    QCheckBox* goodsOpt_ = nullptr;
    QCheckBox* clearCompany_ = nullptr;
    QPushButton* toSender_ = nullptr;
    QPushButton* noClose_ = nullptr;
    QPlainTextEdit* remark_ = nullptr;
    QTabBar* annotationTabs_ = nullptr;
    QListWidget* annotations_ = nullptr;
    QStringList annotationCache_[3];
    bool annotationLoaded_[3] = {false, false, false};
    OrderFields fields_;
    // The annotation the last recognised text brought, to be dropped when
    // the next text brings none; one the user typed or picked stays.
    QString textAnnotation_;
};

}  // namespace batch::ui
