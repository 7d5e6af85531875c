#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "printing/print_job.h"

namespace platform {
class IniFile;
}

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

// What of the slip's own state decides how a row fills it.
struct SlipRules {
    bool handsetHidden = false;  // the receiver mobile is not on the slip
    bool destIsCity = false;     // "目的站=城市": the station follows the city
    QString amountFormat;        // "金额大写1格式"
};

// Fills express slips from receiver rows, for the batch list window and the
// command line alike. The slip starts as `base` (what the express window
// shows, or a freshly loaded template); a row changes only what it fills.
class SlipFiller {
public:
    SlipFiller(printing::MapValueSource base, SlipRules rules);
    // The slip of a freshly loaded template: its default values, hidden
    // items and options (cacheIni: the template's layout cache).
    static SlipFiller fromLayoutCache(const platform::IniFile* cacheIni);

    // The controls a row sets, as typed into the slip: the amount as its
    // figures, the station after the city while it follows the city.
    std::vector<SlipValue> entries(const QHash<QString, QString>& row,
                                   const std::function<bool(const QString&)>& shown = {}) const;
    // The slip as it prints for a row: the amount in the slip's format.
    printing::MapValueSource valuesFor(const QHash<QString, QString>& row,
                                       const std::function<bool(const QString&)>& shown = {}) const;

    const SlipRules& rules() const { return rules_; }

private:
    printing::MapValueSource base_;
    SlipRules rules_;
};

}  // namespace batch
