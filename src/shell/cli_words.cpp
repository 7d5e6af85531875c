/*
 * Implements the words command, which turns one amount into capital amount text, or into one
 * capital digit per box when --boxes or --pattern is given. cmdWords scans the arguments once,
 * using takeValue for the two valued options and treating any other non-option word as the amount;
 * then it checks the amount with looksLikeNumber and calls the printing functions. Exit code 2
 * means a bad command line, 1 a bad or too large amount, 0 success.
 */
#include "shell/cli_words.h"

#include <QRegularExpression>

#include "printing/amount_words.h"

namespace shell {

namespace {

// Printed on --help to out and after each command-line error to err.
const char* kUsage =
    "usage: billprint words AMOUNT\n"
    "       billprint words --boxes N [--pattern 0|0.0|0.00] AMOUNT\n";

// The widest form has 11 boxes; far more is a typing slip, not a form.
constexpr int kMaxBoxes = 64;

// Accepts an optional sign, then digits with an optional point and more digits, or a point and
// digits: "12.", ".5" and "-3" pass; "1,000" and "1e3" do not.
bool looksLikeNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return re.match(text.trimmed()).hasMatch();
}

// "--name VALUE" or "--name=VALUE" at args[i]; advances i past the value.
bool takeValue(const QStringList& args, qsizetype& i, const QString& name, QString* value, bool* missing) {
    const QString& a = args[i];
    if (a == name) {
        // "--boxes" as the last argument has no value to take.
        if (i + 1 >= args.size()) {
            *missing = true;
            return true;
        }
        *value = args[++i];
        return true;
    }
    // For "--boxes=12", value is the text after the '=', here "12".
    if (a.startsWith(name + u'=')) {
        *value = a.mid(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

int cmdWords(QStringList args, QTextStream& out, QTextStream& err) {
    QString amount, boxesText, pattern;
    bool haveAmount = false, cells = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool missing = false;
        // Help wins only if it comes before any argument that is an error.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << kUsage;
            return 0;
        }
        if (takeValue(args, i, QStringLiteral("--boxes"), &boxesText, &missing) ||
            takeValue(args, i, QStringLiteral("--pattern"), &pattern, &missing)) {
            if (missing) {
                err << "billprint words: " << a << " needs a value\n" << kUsage;
                return 2;
            }
            // Either option alone switches to box output; "--pattern .0 5" uses the default box
            // count.
            cells = true;
            continue;
        }
        // A minus followed by a digit or a point is a negative amount, not an option.
        const bool option = a.startsWith(u'-') && !(a.size() > 1 && (a[1].isDigit() || a[1] == u'.'));
        if (option) {
            err << "billprint words: unknown option: " << a << "\n" << kUsage;
            return 2;
        }
        if (haveAmount) {
            err << "billprint words: more than one amount: " << amount << ", " << a << "\n" << kUsage;
            return 2;
        }
        amount = a;
        haveAmount = true;
    }
    if (!haveAmount) {
        err << "billprint words: no amount given\n" << kUsage;
        return 2;
    }

    if (cells) {
        bool ok = false;
        // Without --boxes the count is 9; "--boxes 0", "--boxes 65" and "--boxes 9x" are all
        // refused.
        const int boxes = boxesText.isEmpty() ? 9 : boxesText.toInt(&ok);
        if (!boxesText.isEmpty() && (!ok || boxes < 1 || boxes > kMaxBoxes)) {
            err << "billprint words: --boxes needs a whole number from 1 to " << kMaxBoxes << ", not " << boxesText
                << "\n";
            return 2;
        }
        // Commas are stripped for the check only; the amount goes on to the printing function as
        // typed.
        QString plain = amount;
        plain.remove(u',');
        if (!looksLikeNumber(plain)) {
            err << "billprint words: not a number: " << amount << "\n";
            return 1;
        }
        const QString cells =
            printing::getChineseDigitCells(amount, boxes, pattern.isEmpty() ? QStringLiteral(".00") : pattern);
        // The printing function reports an amount that does not fit by returning this text instead
        // of cells.
        if (cells == QStringLiteral("超出位数限制")) {
            err << "billprint words: " << amount << " does not fit in " << boxes << " boxes"
                << (amount.trimmed().startsWith(u'-') ? " (a box takes no minus sign)" : "") << ": " << cells
                << "\n";
            return 1;
        }
        out << cells << "\n";
        return 0;
    }

    // Without --boxes, commas are not stripped, so "1,000" fails here.
    if (!looksLikeNumber(amount)) {
        err << "billprint words: not a number: " << amount << "\n";
        return 1;
    }
    bool ok = false;
    const QString text = printing::getStandardChineseJEDX(amount, &ok);
    if (!ok) {
        err << "billprint words: amount too large (at most 16 digits including the cents): " << amount << "\n";
        return 1;
    }
    out << text << "\n";
    return 0;
}

}  // namespace shell
