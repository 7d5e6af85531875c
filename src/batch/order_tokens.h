#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// The first steps of reading an order text: its characters folded to one
// form each, and the numbers in it (mobiles, landlines, postcodes, order
// numbers and times) found and taken out.
namespace batch {

// An order text folded one character for one (full-width to half-width,
// all bracket, comma and blank forms to one each), with where each
// character came from, so that what the clerk wrote (the street) is cut
// from the text as given. What has been read is masked with kGap, which
// separates like a comma.
class WorkText {
  public:
    static constexpr char16_t kGap = 0x1f;

    explicit WorkText(const QString& original);

    const QString& text() const { return t_; }
    QStringView view() const { return t_; }
    qsizetype size() const { return t_.size(); }
    QChar at(qsizetype i) const { return i >= 0 && i < t_.size() ? t_[i] : QChar(); }

    void mask(qsizetype from, qsizetype to);
    // The characters [from, to) as written: brackets as they were, only
    // full-width letters and digits, odd blanks and invisible marks tidied.
    QString written(qsizetype from, qsizetype to) const;

  private:
    QString original_;
    QString t_;
    std::vector<qsizetype> from_;  // index in t_ → index in original_
};

struct NumberToken {
    enum Kind { Mobile, Phone, Postcode, Time, Code } kind;
    QString value;
    qsizetype start, end;  // in the work text, brackets and prefixes included
};

// Every number of the text, left to right; each is masked in w.
std::vector<NumberToken> takeNumbers(WorkText& w);

// Character classes of the work text.
inline bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
inline bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}
inline bool isHan(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3400 && u <= 0x4dbf);
}
// Where one piece of a text ends: a comma, semicolon, line break, bar or a masked part.
inline bool isHardSeparator(QChar c) {
    const char16_t u = c.unicode();
    return u == u',' || u == u';' || u == u'\n' || u == u'|' || u == WorkText::kGap;
}

}  // namespace batch
