#pragma once

#include <QSqlDatabase>
#include <QString>

namespace templates {

struct FormLayout;

// Fills a new main database with the shipped bill kinds (NameDict), their
// templates (CKTypeTable, CKControl, template options in DMTable). Runs
// inside the creating transaction. The pictures are written apart
// (writeShippedTemplatePictures), since drawing them needs fonts.
bool seedShippedTemplates(QSqlDatabase db, QString* error);

// Draws the shipped templates' pictures and "dhd_default.jpg" into imageDir,
// only those that are missing: a picture that is there (the user's own scan)
// is never replaced. Each is written under a temporary name and renamed, so a
// full disk leaves no half-written picture.
bool writeShippedTemplatePictures(const QString& imageDir, QString* error);

// The layout a shipped template was made from.
bool shippedTemplateLayout(int templateId, FormLayout* layout, QString* error);

}  // namespace templates
