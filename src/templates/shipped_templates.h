#pragma once

#include <QSqlDatabase>
#include <QString>

namespace templates {

struct FormLayout;

// Fills a new main database with the shipped bill kinds (NameDict), their
// templates (CKTypeTable, CKControl, template options in DMTable) and draws
// each template's background picture into imageDir. Runs inside the creating
// transaction.
bool seedShippedTemplates(QSqlDatabase db, const QString& imageDir, QString* error);

// Draws the shipped templates' pictures and "dhd_default.jpg" into imageDir;
// without overwrite only the missing ones (a picture removed by hand).
bool writeShippedTemplatePictures(const QString& imageDir, bool overwrite, QString* error);

// The layout a shipped template was made from.
bool shippedTemplateLayout(int templateId, FormLayout* layout, QString* error);

}  // namespace templates
