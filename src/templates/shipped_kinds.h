#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "templates/template_types.h"

namespace templates {

// The NameDict rows the program ships: every item of the four bill kinds
// with an entry window, in print order. rowId is 0.
std::vector<KindItem> shippedKindItems(const QString& kindName);

// The four kinds, in the order they are shipped.
QStringList shippedKinds();

}  // namespace templates
