/*
 * Ties each text field of TPerson to its column in one table of member pointers, so clearing and
 * loading a record walk that table. This avoids naming each field separately. Adding a text column
 * therefore means adding one entry to personFields.
 */
#include "contacts/person.h"

#include <QSqlRecord>
#include <QVariant>

namespace contacts {

const std::vector<PersonField>& personFields() {
    // Built once, on the first call, as a function-local static.
    static const std::vector<PersonField> f = {
        {"全称", &TPerson::Name},         {"识别号", &TPerson::Identity},
        {"助记码", &TPerson::InputCode},  {"联系人", &TPerson::Contactor},
        {"开户银行", &TPerson::Bank},     {"开户行账号", &TPerson::BankAcct},
        {"开户行地址", &TPerson::BankAddr}, {"开户行行号", &TPerson::BankNo},
        {"电话", &TPerson::Phone},        {"手机", &TPerson::Handset},
        {"邮编", &TPerson::Zipcode},      {"国家", &TPerson::Country},
        {"地址", &TPerson::Address},      {"省", &TPerson::Province},
        {"市", &TPerson::City},           {"镇区", &TPerson::Town},
        {"分组", &TPerson::Group},        {"单位类型", &TPerson::UnitType},
        {"自定义1", &TPerson::Def1},      {"自定义2", &TPerson::Def2},
        {"自定义3", &TPerson::Def3},      {"扩展信息", &TPerson::Remark},
    };
    return f;
}

void clearPerson(TPerson& p) {
    p.ID = -1;
    // -1 is the cleared marker described for TPerson.ID.
    for (const PersonField& f : personFields()) (p.*f.member).clear();
}

void clearPerson(TPersonKDD& p) {
    // The base fields are cleared through the shared table; the receiver extras have no entry
    // there, so they are cleared by hand.
    clearPerson(static_cast<TPerson&>(p));
    p.Goods.clear();
    p.DestSite.clear();
}

void readPersonFields(TPerson& p, const QSqlRecord& row) {
    // A null or missing ID gives 0 from toInt.
    p.ID = row.value(QStringLiteral("ID")).toInt();
    for (const PersonField& f : personFields()) {
        // Column names are stored as UTF-8 bytes, so they must be decoded before the lookup.
        const QVariant v = row.value(QString::fromUtf8(f.column));
        p.*f.member = v.isNull() ? QString() : v.toString();
    }
}

}  // namespace contacts
