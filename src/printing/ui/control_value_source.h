#pragma once

#include "printing/print_job.h"

class QWidget;

namespace platform {
class MessageSink;
}
namespace store {
class Settings;
}

namespace templates::ui {
class ItemControlIndex;
}

namespace printing::ui {

// The values of a bill window's item controls, read as the print job needs
// them (getControlValue: hidden controls give nothing, check boxes "√").
class ControlValueSource : public ValueSource {
public:
    // container: the bill window or its background panel.
    explicit ControlValueSource(QWidget* container, platform::MessageSink* sink = nullptr,
                                store::Settings* settings = nullptr);
    // Looks the controls up through the window's index of its container.
    explicit ControlValueSource(const templates::ui::ItemControlIndex& index, platform::MessageSink* sink = nullptr,
                                store::Settings* settings = nullptr);

    QString getControlValue(const QString& itemName) override;
    void clearPlaceholder(const QString& itemName, const QString& placeholder) override;

private:
    QWidget* find(const QString& itemName) const;

    QWidget* container_;
    const templates::ui::ItemControlIndex* index_ = nullptr;
    platform::MessageSink* sink_;
    store::Settings* settings_;
};

}  // namespace printing::ui
