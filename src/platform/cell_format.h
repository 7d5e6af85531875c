#pragma once

#include <QString>

namespace platform {

// How a number cell shows, decided once per cell style from its number
// format code.
struct NumberFormat {
    enum Kind { General, Text, Date, Time, DateTime, Fixed };
    Kind kind = General;
    // Fixed: the first section of the code taken apart.
    int minInt = 0;       // digits the integer part shows at least (000000 -> 6)
    int decimals = 0;     // digits after the point
    int minDecimals = 0;  // of which always shown
    bool grouping = false;
    bool percent = false;
    QString prefix, suffix;  // literal text around the number

    static NumberFormat fromCode(const QString& code);
    // The built-in formats by id (0-49, and the CJK date ids).
    static NumberFormat builtin(int id);
};

// The text a number shows under a format. raw is the number as stored
// (kept digit for digit when it is a whole number in General).
QString formatNumber(const QString& raw, const NumberFormat& format, bool date1904 = false);

// Serial day number to "YYYY-MM-DD", "HH:MM:SS" or both.
QString formatSerialDate(double serial, NumberFormat::Kind kind, bool date1904 = false);

// A number in General format: whole numbers in full (an 18-digit id is never
// shown as 2.45933E+17), others with up to 15 significant digits.
QString generalNumber(const QString& raw);
QString generalNumber(double v);

}  // namespace platform
