#pragma once

#include <QString>
#include <QStringList>

namespace store {
class Database;
}

namespace contacts {

// The entry a new dictionary list starts with; it holds the list's name in
// place and is never offered as a choice.
inline const QString kEmptyListPlaceholder = QStringLiteral("<空>");

// The value lists bill windows and the address book offer in drop-downs:
// dictionaries (DMTable), currencies (coins) and province codes (DMTable2).
// An empty key or a failed query gives an empty result.
class Lookups {
public:
    explicit Lookups(store::Database& db) : db_(db) {}

    // Distinct entries of the list named name for the templates of the
    // comma-separated id list (e.g. "12,0"), the higher template id first.
    // Items of the list that are not whole numbers are ignored.
    QStringList loadDMListByName(const QString& name, const QString& idList) const;

    QStringList loadMoneyTypeList() const;
    QString getMoneyCodeByName(const QString& name) const;
    QString getMoneyNameByCode(const QString& code) const;

    QStringList loadProvinces() const;
    QStringList loadCitysByProvince(const QString& province) const;

    // The whole-number ids of a comma-separated list.
    static QList<int> parseIdList(const QString& idList);

private:
    store::Database& db_;
};

}  // namespace contacts
