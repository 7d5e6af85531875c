/*
 * Declares the upgrade dialog that UpgradeWindow builds, with accessors for tests and a public
 * upgrade() so callers can reach the SchemaUpgrade it drives.
 */
#pragma once

#include <QDialog>
#include <memory>

#include "store/schema_upgrade.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace store {
class Database;
class Settings;
}  // namespace store
namespace platform {
class MessageSink;
}

namespace templates::ui {

// Brings the running program's databases up to this release.
// The form TfrmUp2NewVersion.
class UpgradeWindow : public QDialog {
    Q_OBJECT
public:
    // programFile: preselected as the old program (the running executable).
    UpgradeWindow(store::Database& db, store::Settings& settings, platform::MessageSink* sink,
                  const QString& templateFile, const QString& programFile, QWidget* parent = nullptr);
    // Defined in the .cpp, where the owned sink and upgrade types are complete, as std::unique_ptr
    // requires for destruction.
    ~UpgradeWindow() override;

    QLineEdit* programPath() const { return cbAppFile_; }
    QLabel* progressLabel() const { return lbMessage_; }
    QProgressBar* progressBar() const { return bar_; }
    QPushButton* button(const QString& name) const;
    store::SchemaUpgrade& upgrade() { return *upgrade_; }

    void btBrowseClick();
    void btEnvTestClick();
    void btStartUpdateClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The declaration order is relied on by the constructor: the owned sink, then sink_, then
    // upgrade_, which uses *sink_.
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    std::unique_ptr<store::SchemaUpgrade> upgrade_;
    QLineEdit* cbAppFile_;
    QLabel* lbMessage_;
    QProgressBar* bar_;
    QTimer* focusTimer_;
};

}  // namespace templates::ui
