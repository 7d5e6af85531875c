#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Splitting an order text pasted from a shop page or a chat into the
// fields of a receiver: name, mobile, phone, region, street, postcode,
// company, country and a remark.
namespace batch {

enum class OrderSource { TaoBao, PaiPai, EachNet, Other };

struct OrderFields {
    QString name, mobile, phone, province, city, district, street, postcode, company, country, annotation;
    // Every candidate found, the chosen one first: the drop-down lists.
    QStringList names, mobiles, phones, postcodes, companies, addresses;
    bool isEmpty() const {
        return name.isEmpty() && mobile.isEmpty() && phone.isEmpty() && province.isEmpty() && city.isEmpty() &&
               street.isEmpty() && company.isEmpty();
    }
};

// Only the start of a longer text is read: a paste of a whole page must not
// keep the window busy.
inline constexpr int kMaxOrderTextChars = 8192;

// The text as the window shows it before recognising: blank lines dropped,
// shop status words, full-width colons and commas, ideographic spaces and
// double blanks tidied, then the user's replacement table (from → to) applied.
QString normalizeOrderText(const QString& text, const QList<QPair<QString, QString>>& replacements = {});

// The fields of a text (normalised or not). Missing fields are empty.
OrderFields recognizeOrderText(const QString& text, const QList<QPair<QString, QString>>& replacements = {});

// The address line: with "含省市" the province, city and district the street
// does not already hold are put in front of it; otherwise the street alone.
QString addressLine(const OrderFields& f, bool containProvinceCity);

}  // namespace batch
