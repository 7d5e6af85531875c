/*
 * Reads and writes rows of CKPersonalInfoTable through the connection held by store::Database.
 * Each fetch method builds a WHERE fragment with bound values and hands it to fetchOne, which
 * loads the first matching row through readPersonFields. findBillParty chooses one of those
 * fetches from which fields of a party are filled. savePerson probes for the ID to choose between
 * UPDATE and INSERT. setDefaultDrawer runs its clearing and setting updates within a single
 * db_.transaction call.
 */
#include "contacts/person_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "store/database.h"
#include "store/sql.h"
#include "store/schema.h"

namespace contacts {

namespace {

const QString kTable = QStringLiteral("CKPersonalInfoTable");

// Column names here are UTF-8 literals, quoted as identifiers.
QString col(const char* utf8) { return store::quoteIdentifier(QString::fromUtf8(utf8)); }


}  // namespace

// The backslash is escaped first; escaping it after % and _ would double the backslashes just
// added. For example, "50%_a" becomes "%50\%\_a%".
QString likeContains(const QString& text) {
    QString t = text;
    t.replace(u'\\', QLatin1String("\\\\"));
    t.replace(u'%', QLatin1String("\\%"));
    t.replace(u'_', QLatin1String("\\_"));
    return u'%' + t + u'%';
}

// where is spliced into the SQL text, so callers pass fixed fragments and bind the values. With
// several matches, LIMIT 1 without an ORDER BY returns whichever row the database yields first. A
// failed prepare, a failed exec or an empty result all give none.
std::optional<TPerson> PersonStore::fetchOne(const QString& where, const QVariantList& binds) const {
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM CKPersonalInfoTable WHERE ") + where +
                   QStringLiteral(" LIMIT 1")))
        return std::nullopt;
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec() || !q.next()) return std::nullopt;
    TPerson p;
    readPersonFields(p, q.record());
    return p;
}

// Separates a missing row (0) from a failure (-1). p is overwritten only when the result is 1.
int PersonStore::loadPersonByID(TPerson& p) const {
    if (p.ID <= 0) return -1;
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM CKPersonalInfoTable WHERE ID = ?"))) return -1;
    q.addBindValue(p.ID);
    if (!q.exec()) return -1;
    if (!q.next()) return 0;
    readPersonFields(p, q.record());
    return 1;
}

// "%" and "*" only mark a contains search: they are stripped rather than used as wildcards, and
// the remainder is escaped, so "*ab%" finds a code containing "ab". A code made only of markers
// finds nothing.
std::optional<TPerson> PersonStore::fetchPersonByInputCode(const QString& code) const {
    if (code.isEmpty()) return std::nullopt;
    if (code.contains(u'%') || code.contains(u'*')) {
        QString rest = code;
        rest.remove(u'%');
        rest.remove(u'*');
        if (rest.isEmpty()) return std::nullopt;
        return fetchOne(col("助记码") + QStringLiteral(" LIKE ?") + kLikeEscape, {likeContains(rest)});
    }
    return fetchOne(col("助记码") + QStringLiteral(" = ?"), {code});
}

std::optional<TPerson> PersonStore::fetchPersonByName(const QString& name) const {
    if (name.isEmpty()) return std::nullopt;
    return fetchOne(col("全称") + QStringLiteral(" = ?"), {name});
}

// acct is bound as given, so an empty account matches only rows whose account equals the empty
// string, which is how savePerson stores empty texts.
std::optional<TPerson> PersonStore::fetchPersonByNameAndAcct(const QString& name,
                                                             const QString& acct) const {
    if (name.isEmpty()) return std::nullopt;
    return fetchOne(col("全称") + QStringLiteral(" = ? AND ") + col("开户行账号") +
                        QStringLiteral(" = ?"),
                    {name, acct});
}

std::optional<TPerson> PersonStore::fetchPersonByNameAndContactor(const QString& name,
                                                                  const QString& contactor) const {
    if (name.isEmpty()) return std::nullopt;
    return fetchOne(col("全称") + QStringLiteral(" = ? AND ") + col("联系人") + QStringLiteral(" = ?"),
                    {name, contactor});
}

std::optional<TPerson> PersonStore::fetchPersonByContactor(const QString& contactor) const {
    if (contactor.isEmpty()) return std::nullopt;
    return fetchOne(col("联系人") + QStringLiteral(" = ?"), {contactor});
}

// Looks up the reserved group value kDefaultDrawerGroup; if several rows carry it, fetchOne
// returns one of them.
std::optional<TPerson> PersonStore::fetchDefaultDrawer() const {
    return fetchOne(col("分组") + QStringLiteral(" = ?"), {kDefaultDrawerGroup});
}

// fail copies the query's error text into error when error is given, and returns -1 so each step
// can return it directly.
int PersonStore::savePerson(TPerson& p, QString* error) {
    auto fail = [&](const QSqlQuery& q) {
        if (error) *error = q.lastError().text();
        return -1;
    };
    bool exists = false;
    {
        QSqlQuery q(db_.db());
        if (p.ID > 0) {
            if (!q.prepare(QStringLiteral("SELECT 1 FROM CKPersonalInfoTable WHERE ID = ?")))
                return fail(q);
            q.addBindValue(p.ID);
            if (!q.exec()) return fail(q);
            exists = q.next();
        }
    }
    // One column list serves both statements, so the SET list and the VALUES placeholders follow
    // personFields() order, the same order the bind loop uses.
    QStringList cols;
    for (const PersonField& f : personFields()) cols << col(f.column);
    QSqlQuery q(db_.db());
    if (exists) {
        QStringList sets;
        for (const QString& c : cols) sets << c + QStringLiteral(" = ?");
        if (!q.prepare(QStringLiteral("UPDATE CKPersonalInfoTable SET ") + sets.join(u',') +
                       QStringLiteral(" WHERE ID = ?")))
            return fail(q);
    } else {
        if (!q.prepare(QStringLiteral("INSERT INTO CKPersonalInfoTable(") + cols.join(u',') +
                       QStringLiteral(") VALUES(") +
                       QStringList(cols.size(), QStringLiteral("?")).join(u',') + u')'))
            return fail(q);
    }
    // Empty texts are stored as empty strings, never as null.
    for (const PersonField& f : personFields()) {
        // The field is read through its pointer-to-member, so a new field needs only a new
        // personFields() entry.
        const QString& v = p.*f.member;
        q.addBindValue(v.isNull() ? QStringLiteral("") : v);
    }
    // For UPDATE the ID is bound last, to match the trailing WHERE ID = ?.
    if (exists) q.addBindValue(p.ID);
    if (!q.exec()) return fail(q);
    // A statement that changed no row reports 0 and leaves p unchanged.
    if (q.numRowsAffected() < 1) return 0;
    if (!exists) p.ID = q.lastInsertId().toInt();
    return 1;
}

// The checks run from most to least specific. A party with neither a name nor a contact gives
// none, whatever else it holds.
std::optional<TPerson> PersonStore::findBillParty(const TPerson& party) const {
    const bool name = !party.Name.isEmpty();
    const bool contactor = !party.Contactor.isEmpty();
    if (name && !party.BankAcct.isEmpty()) return fetchPersonByNameAndAcct(party.Name, party.BankAcct);
    if (name && contactor) return fetchPersonByNameAndContactor(party.Name, party.Contactor);
    if (name) return fetchPersonByName(party.Name);
    if (contactor) return fetchPersonByContactor(party.Contactor);
    return std::nullopt;
}

// Null names are left out; DISTINCT and ORDER BY list each name once, sorted.
QStringList PersonStore::loadCompanyList(const QString& kind) const {
    if (kind.isEmpty())
        return store::queryTexts(db_.db(), QStringLiteral("SELECT DISTINCT \"全称\" FROM CKPersonalInfoTable "
                                                      "WHERE \"全称\" IS NOT NULL ORDER BY \"全称\""));
    return store::queryTexts(db_.db(),
                         QStringLiteral("SELECT DISTINCT \"全称\" FROM CKPersonalInfoTable "
                                        "WHERE \"全称\" IS NOT NULL AND \"单位类型\" = ? ORDER BY \"全称\""),
                         {kind});
}

// Blank and whitespace-only groups are excluded, and so is the default-drawer group, which the
// address-book tree shows as its own top node.
QStringList PersonStore::loadPersonTableGroupList() const {
    return store::queryTexts(db_.db(),
                         QStringLiteral("SELECT DISTINCT \"分组\" FROM CKPersonalInfoTable "
                                        "WHERE trim(\"分组\") <> '' AND \"分组\" <> ? ORDER BY \"分组\""),
                         {kDefaultDrawerGroup});
}

QStringList PersonStore::loadPersonTableProvinceList() const {
    return store::queryTexts(db_.db(), QStringLiteral("SELECT DISTINCT \"省\" FROM CKPersonalInfoTable "
                                                  "WHERE trim(\"省\") <> '' ORDER BY \"省\""));
}

// A failed count reads as 0, the same as an empty table.
int PersonStore::countPersons() const {
    QSqlQuery q(db_.db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM CKPersonalInfoTable")) || !q.next()) return 0;
    return q.value(0).toInt();
}

// Clears the group of every row that is currently the default drawer, then marks row id as default
// drawer and own unit. Both updates run within one db_.transaction call. The lambda returns false
// when a step fails or when no row has that id.
bool PersonStore::setDefaultDrawer(int id, QString* error) {
    return db_.transaction(
        [&] {
            QSqlQuery q(db_.db());
            if (!q.prepare(QStringLiteral("UPDATE CKPersonalInfoTable SET \"分组\" = '' WHERE \"分组\" = ?")))
                return false;
            q.addBindValue(kDefaultDrawerGroup);
            if (!q.exec()) {
                if (error) *error = q.lastError().text();
                return false;
            }
            if (!q.prepare(QStringLiteral(
                    "UPDATE CKPersonalInfoTable SET \"分组\" = ?, \"单位类型\" = ? WHERE ID = ?")))
                return false;
            q.addBindValue(kDefaultDrawerGroup);
            q.addBindValue(kOwnUnit);
            q.addBindValue(id);
            if (!q.exec()) {
                if (error) *error = q.lastError().text();
                return false;
            }
            return q.numRowsAffected() > 0;
        },
        error);
}

// An empty unitType deletes the whole table; otherwise only rows of that type are deleted. The row
// count returned may be 0.
int PersonStore::deleteAllPersons(const QString& unitType, QString* error) {
    QSqlQuery q(db_.db());
    bool ok;
    if (unitType.isEmpty()) {
        ok = q.exec(QStringLiteral("DELETE FROM CKPersonalInfoTable"));
    } else {
        ok = q.prepare(QStringLiteral("DELETE FROM CKPersonalInfoTable WHERE \"单位类型\" = ?"));
        if (ok) {
            q.addBindValue(unitType);
            ok = q.exec();
        }
    }
    if (!ok) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    return q.numRowsAffected();
}

}  // namespace contacts
