#pragma once

#include <QRandomGenerator>
#include <QString>

namespace bills::receipts {

// A verification code: length characters drawn from seeds, upper-cased,
// a blank after every group characters when group > 0 (none trailing).
QString verificationCode(const QString& seeds, int length, int group,
                         QRandomGenerator* rng = QRandomGenerator::global());

}  // namespace bills::receipts
