#include "templates/shipped_templates.h"

namespace templates {

bool seedShippedTemplates(QSqlDatabase, const QString&, QString*) { return true; }

}  // namespace templates
