#pragma once

#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

#include "templates/template_types.h"

namespace printing {

class ItemRenderer;

// One printable item of a template with the sample content that the
// preview draws for it: NameDict.CtlData. An item without one draws
// nothing, as an empty field prints nothing; its label names it on hover.
struct SampleItem {
    templates::TemplateItem item;
    QString content;
    QString label;  // NameDict.CtlLabel
};

// What the print job prints of the template: its shown items with
// NeedPrint = 1 whose name has a NameDict row of the kind with
// PrintItem = 1 and a type the kind prints. nullopt with the reason when a
// query failed.
std::optional<std::vector<SampleItem>> loadSampleItems(QSqlDatabase db, const QString& kindName, int templateId,
                                                       QString* error = nullptr);

// Draws the items at their print places (no offset) through the item
// renderer, on a transparent picture of the paper at dpi: what the preview
// shows is what prints. Failures of single items are collected in errors.
QImage renderSampleItems(const std::vector<SampleItem>& items, int paperW, int paperH, int dpi,
                         ItemRenderer& renderer, QStringList* errors = nullptr);

}  // namespace printing
