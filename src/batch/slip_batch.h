#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "printing/print_job.h"

namespace platform {
class IniFile;
}
namespace templates {
class Catalog;
}

namespace batch {

// The express slip of one template as a window would show it after loading
// (the template's default values, its hidden items and options), filled
// from a receiver row the way the batch list fills the slip window: for
// printing the list without windows (command line, benchmarks).
class SlipFiller {
public:
    // cacheIni: the template's layout cache (defaults, visibility, options).
    explicit SlipFiller(const platform::IniFile* cacheIni);

    // The values of the slip for a row (column → text), every column shown.
    printing::MapValueSource valuesFor(const QHash<QString, QString>& row) const;

private:
    printing::MapValueSource defaults_;
    QHash<QString, bool> hidden_;
    bool handsetHidden_ = false;
    bool destIsCity_ = false;
    QString amountFormat_;
};

}  // namespace batch
