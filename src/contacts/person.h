#pragma once

#include <QString>
#include <vector>

class QSqlRecord;

namespace contacts {

// The unit types of the address book.
inline const QString kOwnUnit = QStringLiteral("我方单位");
inline const QString kOtherUnit = QStringLiteral("往来单位");
// The group that marks the default drawer.
inline const QString kDefaultDrawerGroup = QStringLiteral("默认出票人");

// One row of CKPersonalInfoTable. ID 0 is a fresh record, above 0 a stored
// row, -1 a cleared one.
struct TPerson {
    int ID = 0;
    QString Name;
    QString Identity;
    QString InputCode;
    QString Contactor;
    QString Bank;
    QString BankAcct;
    QString BankAddr;
    QString BankNo;
    QString Phone;
    QString Handset;
    QString Zipcode;
    QString Country;
    QString Address;
    QString Province;
    QString City;
    QString Town;
    QString Group;
    QString UnitType;
    QString Def1;
    QString Def2;
    QString Def3;
    QString Remark;

    bool operator==(const TPerson&) const = default;
};

// A contact as a receiver of the batch print list.
struct TPersonKDD : TPerson {
    QString Goods;     // stored as 内件说明
    QString DestSite;  // stored as 目的站
};

// A text field of the record and the column that stores it.
struct PersonField {
    const char* column;  // UTF-8 column name
    QString TPerson::*member;
};
// The 22 text columns, in the order records load them.
const std::vector<PersonField>& personFields();

// ID -1 and every text empty, the receiver extras included.
void clearPerson(TPerson& p);
void clearPerson(TPersonKDD& p);
// Copies ID and the text columns of a row; a null column gives an empty text.
void readPersonFields(TPerson& p, const QSqlRecord& row);

}  // namespace contacts
