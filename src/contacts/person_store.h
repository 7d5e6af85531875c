#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "contacts/person.h"

namespace store {
class Database;
}

namespace contacts {

// "%" + text + "%" for LIKE ... ESCAPE '\', with "\", "%" and "_" of the
// text taken literally.
QString likeContains(const QString& text);
// The ESCAPE clause that goes with likeContains.
inline const QString kLikeEscape = QStringLiteral(" ESCAPE '\\'");

// Finding, loading and saving address-book contacts (CKPersonalInfoTable)
// on one connection. Look-ups never report: a failed query gives none.
class PersonStore {
public:
    explicit PersonStore(store::Database& db) : db_(db) {}

    // 1 found and loaded, 0 no such row (p unchanged), -1 when p.ID <= 0 or
    // the query failed.
    int loadPersonByID(TPerson& p) const;

    // Exact code, or with "%" or "*" anywhere: the first code that contains
    // what is left once those are removed.
    std::optional<TPerson> fetchPersonByInputCode(const QString& code) const;
    std::optional<TPerson> fetchPersonByName(const QString& name) const;
    std::optional<TPerson> fetchPersonByNameAndAcct(const QString& name, const QString& acct) const;
    std::optional<TPerson> fetchPersonByNameAndContactor(const QString& name,
                                                         const QString& contactor) const;
    std::optional<TPerson> fetchPersonByContactor(const QString& contactor) const;
    std::optional<TPerson> fetchDefaultDrawer() const;

    // Updates the row of p.ID when there is one, else adds a row and gives
    // p the ID the database assigned, so saving p again updates that row.
    // 1 saved, 0 nothing written, -1 database failure (reason in error).
    int savePerson(TPerson& p, QString* error = nullptr);

    // The existing entry a bill's party should update: by name and account,
    // by name and contact, by name alone, or by contact alone, whichever
    // the party's filled fields call for first.
    std::optional<TPerson> findBillParty(const TPerson& party) const;

    // Distinct full names, of one unit type when kind is not empty.
    QStringList loadCompanyList(const QString& kind = QString()) const;
    // Distinct non-blank groups other than the default drawer, sorted.
    QStringList loadPersonTableGroupList() const;
    // Distinct non-blank provinces, sorted.
    QStringList loadPersonTableProvinceList() const;

    int countPersons() const;
    // Makes row id the only default drawer and an own company.
    bool setDefaultDrawer(int id, QString* error = nullptr);
    // Deletes every contact, or those of one unit type. Rows deleted, -1 on failure.
    int deleteAllPersons(const QString& unitType, QString* error = nullptr);

private:
    std::optional<TPerson> fetchOne(const QString& where, const QVariantList& binds) const;
    store::Database& db_;
};

}  // namespace contacts
