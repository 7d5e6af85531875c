/*
 * Draws a random verification code from a seed alphabet, upper-cases it, and can split it into
 * groups separated by single blanks.
 */
#include "bills/receipts/receipt_logic.h"

namespace bills::receipts {

QString verificationCode(const QString& seeds, int length, int group, QRandomGenerator* rng) {
    if (seeds.isEmpty() || length <= 0) return QString();
    QString code;
    code.reserve(length);
    for (int i = 0; i < length; ++i) code += seeds.at(rng->bounded(int(seeds.size())));
    code = code.toUpper();
    if (group > 0) {
        QString spaced;
        for (int i = 0; i < code.size(); ++i) {
            spaced += code.at(i);
            if ((i + 1) % group == 0) spaced += u' ';
        }
        // Example: eight characters with group 4 give "c1c2c3c4 c5c6c7c8 " before trimming, and
        // "c1c2c3c4 c5c6c7c8" after it; group 0 adds no blanks at all.
        code = spaced.trimmed();
    }
    return code;
}

}  // namespace bills::receipts
