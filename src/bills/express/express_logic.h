#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "bills/bill_kind.h"
#include "contacts/person.h"

// The rules of the express slip window that need no widget: the amount
// formats, mobile and phone, the address font, which control saves into
// which column, and the two party blocks.
namespace bills::express {

// The express kind with its save confirmations.
const BillKindInfo& expressKindInfo();

// ---------------------------------------------------------------- amount

inline const QString kFiguresFormat = QStringLiteral("打印小写金额");
inline const QString kWordsFormat = QStringLiteral("打印中国传统大写金额");
inline const QString kInvalidAmountMessage =
    QStringLiteral("请输入有效数字，例如：116.5。 不接受全角数字,请尽量用小键盘输入~");

// The 14 formats of the amount field, in the order the list shows them.
const QStringList& amountFormats();

struct AmountFormat {
    enum class Mode { Figures, Words, Cells };
    Mode mode = Mode::Figures;
    int boxes = 0;    // integer digits of a cell format
    QString pattern;  // "0.00", "0.0" or "0"
};
// Empty and unknown texts without a digit pattern print the figures.
AmountFormat parseAmountFormat(const QString& formatText);

struct AmountText {
    enum class Outcome { Unchanged, Converted, Invalid };
    Outcome outcome = Outcome::Unchanged;
    QString text;  // what the field shows afterwards
};
// The amount field after leaving it: figures stay, a blank stays, a text
// that is no plain number is Invalid (and stays), otherwise the words or
// the digit cells of the format.
AmountText formatAmount(const QString& formatText, const QString& typed);

// The figures behind an amount the slip showed (and saved): figures as they
// are, capital words or the digit cells of a format read back. Cells are
// read with formatText's layout first, then with any format of the list
// that has as many cells. Empty when the text is no amount (it is then kept
// as it is). Read back so that a reopened slip converts again as typed.
QString figuresOfAmountText(const QString& shown, const QString& formatText);

// ---------------------------------------------------------------- fees

// A fee typed with full-width digits, points or thousands separators becomes
// the plain number; any other text (到付, 12元, 1.2.3) is kept as typed.
QString cleanFeeText(const QString& text);

// ---------------------------------------------------------------- mobile and phone

// "合并手机到电话" ticked: the phone with the mobile added after "\" (or the
// mobile alone for an empty phone); unchanged when the mobile is empty or
// already in the phone.
QString mergeHandsetIntoPhone(const QString& phone, const QString& mobile);
// Unticked: the first "\" + mobile removed.
QString removeHandsetFromPhone(const QString& phone, const QString& mobile);

// ---------------------------------------------------------------- address memo

// Point size of an address memo: 9 for one line; for more, 7 up to 21
// pixels high, 8 up to eightUpTo pixels, 9 above.
int addressFontSize(int lines, int height, int eightUpTo = 23);

// ---------------------------------------------------------------- party blocks

// The ten controls of one party, in the order a contact fills them.
struct PartyBlock {
    QString company, contact, province, city, town, address, phone, handset, country, zipcode;
    QStringList names() const;
    // Control name → value of a contact, in fill order (null: all empty).
    std::vector<std::pair<QString, QString>> values(const contacts::TPerson* p) const;
};
const PartyBlock& senderBlock();
const PartyBlock& receiverBlock();

// Hidden by "仅打印发件人" (the receiver's) and "仅打印收件方" (the sender's).
const QStringList& receiverItems();
const QStringList& senderItems();
// Hidden while the date is not printed.
const QStringList& dateItems();

// ---------------------------------------------------------------- columns

// Item control → DataKDDTable column for the texts saved as shown. The
// amount (金额大写1), the date (寄件日期) and the check items are written
// on their own.
struct ColumnOf {
    QString control;
    QString column;
};
const std::vector<ColumnOf>& savedColumns();

// Controls whose change makes the slip unsaved.
const QStringList& trackedItems();
// Fee and amount edits that cleanFeeText tidies on leaving.
const QStringList& feeItems();

}  // namespace bills::express
