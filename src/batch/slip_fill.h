#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace batch {

// One list column and the express slip control it fills.
struct SlipColumn {
    QString column;
    QString control;
    bool onlyWhenShown;  // a column the grid hides leaves the control as it is
};
// In the order a row fills the slip.
const std::vector<SlipColumn>& slipColumns();

struct SlipValue {
    QString control;
    QString value;
};

// The controls a list row (column → text) sets on the express slip, in
// fill order. shown(column) tells whether the grid shows that column (null:
// every column shown); handsetHidden: the template hides the receiver
// mobile, so a mobile joins the phone after "/". A column missing from the
// row fills an empty text. The amount takes only a plain run of digits.
std::vector<SlipValue> slipValuesForRow(const QHash<QString, QString>& row,
                                        const std::function<bool(const QString&)>& shown,
                                        bool handsetHidden);

// The phone item of a row under the telephone rule.
QString slipPhone(const QString& phone, const QString& handset, bool handsetHidden);

}  // namespace batch
