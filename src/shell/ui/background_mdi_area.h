#pragma once

#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QString>
#include <future>

namespace shell {

// The MDI client of the main window with the background picture stretched
// over it.
class BackgroundMdiArea : public QMdiArea {
    Q_OBJECT

public:
    explicit BackgroundMdiArea(QWidget* parent = nullptr);
    ~BackgroundMdiArea() override;

    // Starts reading the picture at once, beside the building of the
    // window, and shows it as soon as it is read. false when there is no
    // such file; the plain background stays then, as for a file that turns
    // out to be no picture.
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
    const QImage& picture();

    QString file_;
    std::future<QImage> reading_;
    QImage picture_;
    QPixmap scaled_;
    bool shown_ = true;
};

}  // namespace shell
