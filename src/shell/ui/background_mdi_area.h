#pragma once

#include <QMdiArea>
#include <QPixmap>

namespace shell {

// The MDI client of the main window with the background picture stretched
// over it.
class BackgroundMdiArea : public QMdiArea {
    Q_OBJECT

public:
    explicit BackgroundMdiArea(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    void clearPicture();
    bool hasPicture() const { return !picture_.isNull(); }
    // Hides the picture without forgetting it (the first-use memo does).
    void setPictureShown(bool shown);
    bool pictureShown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap picture_;
    QPixmap scaled_;
    bool shown_ = true;
};

}  // namespace shell
