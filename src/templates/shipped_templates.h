#pragma once

#include <QSqlDatabase>
#include <QString>

namespace templates {

// Fills a new main database with the shipped bill kinds (NameDict), their
// templates (CKTypeTable, CKControl) and draws each template's background
// picture into imageDir. Runs inside the creating transaction.
bool seedShippedTemplates(QSqlDatabase db, const QString& imageDir, QString* error);

}  // namespace templates
