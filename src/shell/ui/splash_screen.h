#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace shell {

// The splash window: the start picture for about half a second.
// The form Tfm_Boot.
class SplashScreen : public QWidget {
    Q_OBJECT

public:
    // Loads picture; a missing or unreadable file leaves the splash empty.
    explicit SplashScreen(const QString& picture, QWidget* parent = nullptr);

    // Shows the splash and returns when its timer has fired once.
    void showForAMoment();
    bool fired() const { return fired_; }

signals:
    void timerFired();

private:
    QLabel* image_;
    QTimer* timer_;
    bool fired_ = false;
};

}  // namespace shell
