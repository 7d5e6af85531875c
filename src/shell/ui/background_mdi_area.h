#pragma once

#include <QMdiArea>
#include <QPixmap>
#include <QString>

namespace shell {

// The MDI client of the main window with the background picture stretched
// over it.
class BackgroundMdiArea : public QMdiArea {
    Q_OBJECT

public:
    explicit BackgroundMdiArea(QWidget* parent = nullptr);

    // The picture is decoded when first painted, at the size it is shown
    // (JPEG decodes much faster scaled down). false when the file is not a
    // readable picture; the plain background stays then.
    bool setPictureFile(const QString& file);
    void clearPicture();
    bool hasPicture() const { return !file_.isEmpty(); }
    // Hides the picture without forgetting it (the first-use memo does).
    void setPictureShown(bool shown);
    bool pictureShown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString file_;
    QPixmap scaled_;
    bool shown_ = true;
};

}  // namespace shell
