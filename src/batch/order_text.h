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
// double blanks tidied, colons put after bare 地址/姓名/联系人 keys, the
// user's replacement table (from → to) applied, and 地址: and 电话: moved to
// lines of their own. It reads the same as the text it came from.
QString normalizeOrderText(const QString& text, const QList<QPair<QString, QString>>& replacements = {});

// The fields of a text (normalised or not). Missing fields are empty.
OrderFields recognizeOrderText(const QString& text, const QList<QPair<QString, QString>>& replacements = {});

// The address with "含省市" ticked: the province, city and district it does
// not already hold go in front of it. Unticked: they are taken out of it.
QString regionInAddress(const QString& address, const QString& province, const QString& city,
                        const QString& town, bool containProvinceCity);
// The recognised street as the address field shows it.
QString addressLine(const OrderFields& f, bool containProvinceCity);

}  // namespace batch
