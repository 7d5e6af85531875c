#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace templates::ui {

// Shows a template's background picture; a click closes it.
// The form TfrmImageShow.
class PictureWindow : public QDialog {
    Q_OBJECT
public:
    explicit PictureWindow(QWidget* parent = nullptr);
    // At its natural size (fit: scaled into that box, keeping the shape).
    void showPicture(const QString& templateName, const QImage& image, QSize fit = {});
    QLabel* picture() const { return picture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* picture_;
};

}  // namespace templates::ui
