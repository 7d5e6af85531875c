#pragma once

#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <utility>
#include <vector>

namespace store {

// Fills a new main database with what the program ships: default options,
// currencies, province and city codes, shared dictionaries and the column
// synonyms of the receiver import. Runs inside the creating transaction.
bool seedShippedData(QSqlDatabase db, QString* error);

// Draws the splash (Sys_boot.jpg) and main background (sys_bg.jpg) pictures
// into imageDir. A picture that is already there is left as it is.
bool writeShippedPictures(const QString& imageDir, QString* error);

// Writes img as a JPEG at file unless something is already there (the
// user's own picture is never replaced), through a hidden temporary file in
// the same folder renamed into place, so no half-written picture ever takes
// the name. false with the file and the reason in error.
bool savePictureIfMissing(const QImage& img, const QString& file, int quality, QString* error);

// The match type of the receiver import's column synonyms.
QString receiverImportMatchType();

// Receiver-import column synonyms: item name -> comma-separated source
// column names ("*" is a wild card). Stored exactly as listed; the import
// trims each synonym when it uses it.
const std::vector<std::pair<QString, QString>>& matchColumnSeedRows();
// Inserts the seed rows above into MatchColumn (MatchType "收件信息导入",
// ShowOrd 0) in their order. Used by first start and by the schema upgrade.
bool insertMatchColumnSeedRows(QSqlDatabase db, QString* error);

struct ShippedCurrency {
    QString name;  // 币种
    QString code;  // 缩写
    int order;     // 顺序: lists sort by it descending
};
const std::vector<ShippedCurrency>& shippedCurrencies();

// Provinces and their cities (province, city), from the data file the
// program carries (data/provinces.tsv).
std::vector<std::pair<QString, QString>> shippedProvinceCities();

// The default system options of a new database (name, value).
std::vector<std::pair<QString, QString>> shippedOptions();

}  // namespace store
