#pragma once

#include <QDialog>
#include <QImage>
#include <memory>
#include <vector>

#include "printing/print_preview.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableWidget;

namespace store {
class Database;
}
namespace platform {
class MessageSink;
}
namespace templates {
class Catalog;
}

namespace printing {
class ItemRenderer;
}

namespace printing::ui {

class Ruler;
class PaperPanel;

// Where the printable items of a template land on the paper, at true size,
// drawn by the item renderer with the kind's sample contents; the paper
// moves by the template's offset against rulers that stand for the
// printer's page origin. The form Tfm_PrintPreview.
class PrintPreviewWindow : public QDialog {
    Q_OBJECT

public:
    PrintPreviewWindow(templates::Catalog& catalog, store::Database& db, platform::MessageSink* sink,
                       int templateId, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    // Title, items and sample data; false (after the message) when the
    // template has no bill kind: the window then closes.
    bool load();
    // Redraws the items from the stored sample contents.
    void drawItems();

    int screenDpi() const { return dpi_; }
    // Where the paper's top-left corner (the items' origin) lies in the
    // right pane, pixels.
    QPoint paperOrigin() const;
    // The items as drawn, paper pixels from the items' origin.
    const QImage& itemsPicture() const { return items_; }
    const std::vector<SampleItem>& sampleItems() const { return samples_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyOffsets();
    void loadSampleGrid();
    void saveGridRow(int row);
    void toggleGrid();

    templates::Catalog& catalog_;
    store::Database& db_;
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    std::unique_ptr<ItemRenderer> renderer_;
    int templateId_;
    QString kindName_;
    int dpi_ = 96;
    int paperW_ = 2300;
    int paperH_ = 1270;
    bool loaded_ = false;
    std::vector<SampleItem> samples_;
    QImage items_;

    QLabel* lbTitle_ = nullptr;
    QCheckBox* ckNoMoveXY_ = nullptr;
    QSpinBox* xMove_ = nullptr;
    QSpinBox* yMove_ = nullptr;
    QLineEdit* xMoveCm_ = nullptr;
    QLineEdit* yMoveCm_ = nullptr;
    QPushButton* btClose_ = nullptr;
    QWidget* toolRow_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QWidget* right_ = nullptr;
    PaperPanel* paper_ = nullptr;
    std::vector<QWidget*> outer_;
};

}  // namespace printing::ui
