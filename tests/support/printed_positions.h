#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "support/pdf_words.h"
#include "templates/catalog.h"

namespace testsupport {

// Checks that each (item name, text) pair of a printed bill lies where the
// template puts the item after the offset: left edge within 0.3 mm for
// left-aligned items, top within 1 mm. With exactlyOnce the text must be on
// the page once. Returns an empty string when every pair is in place,
// otherwise what is wrong.
inline QString checkPrintedPositions(const PdfText& pdf, const templates::Catalog& cat, int typeId,
                                     const std::vector<std::pair<QString, QString>>& items,
                                     bool exactlyOnce = false) {
    const auto info = cat.loadTemplate(typeId);
    if (!info) return QStringLiteral("template %1 not found").arg(typeId);
    for (const auto& [itemName, text] : items) {
        const auto it = cat.loadTemplateItem(typeId, itemName);
        if (!it) return QStringLiteral("item %1 not found").arg(itemName);
        const auto words = pdf.find(text);
        if (words.empty() || (exactlyOnce && words.size() != 1))
            return text + QStringLiteral(" printed: ") + pdf.pageText(0);
        if ((it->align == QLatin1String("0") || it->align.isEmpty()) &&
            qAbs(words[0].box.left() - (it->x + info->xMove) / 10.0) > 0.3)
            return QStringLiteral("%1 left %2").arg(text).arg(words[0].box.left());
        if (qAbs(words[0].box.top() - (it->y + info->yMove) / 10.0) > 1.0)
            return QStringLiteral("%1 top %2").arg(text).arg(words[0].box.top());
    }
    return {};
}

}  // namespace testsupport
