#pragma once

#include <QSqlDatabase>
#include <QString>

namespace store {

// Fills a new main database with what the program ships: default options,
// currencies, province and city codes, shared dictionaries and the column
// synonyms of the receiver import. Runs inside the creating transaction.
bool seedShippedData(QSqlDatabase db, QString* error);

// Draws the splash and main background pictures into imageDir when missing.
bool writeShippedPictures(const QString& imageDir, QString* error);

}  // namespace store
