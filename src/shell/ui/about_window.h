#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;

namespace shell {

// The about window: no border, on top, centred; a click closes it, and so
// do 15 seconds. A click on the contacts first opens the vendor's home
// page when one is configured.
class AboutWindow : public QDialog {
    Q_OBJECT

public:
    AboutWindow(const QString& fullVersion, const QUrl& vendorHome, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* contacts_;
    QUrl home_;
};

}  // namespace shell
