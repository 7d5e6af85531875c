#include "shell/cli_recognize.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "batch/order_text.h"

namespace shell {

namespace {

QJsonObject fieldsObject(const batch::OrderFields& f) {
    return QJsonObject{{QStringLiteral("name"), f.name},         {QStringLiteral("mobile"), f.mobile},
                       {QStringLiteral("phone"), f.phone},       {QStringLiteral("province"), f.province},
                       {QStringLiteral("city"), f.city},         {QStringLiteral("district"), f.district},
                       {QStringLiteral("street"), f.street},     {QStringLiteral("postcode"), f.postcode},
                       {QStringLiteral("company"), f.company},   {QStringLiteral("country"), f.country},
                       {QStringLiteral("annotation"), f.annotation}};
}

// At most this much of standard input is read for one text; the recogniser
// reads only its start anyway.
constexpr qint64 kMaxInput = 1 << 20;

}  // namespace

int cmdRecognize(QStringList args, QTextStream& out, QTextStream& err) {
    bool jsonl = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--jsonl")) {
            jsonl = true;
        } else {
            err << "billprint recognize: unexpected argument: " << a << "\n"
                << "usage: billprint recognize [--jsonl] < TEXT\n";
            return 2;
        }
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err << "billprint recognize: cannot read standard input\n";
        return 1;
    }
    if (!jsonl) {
        const QString text = QString::fromUtf8(in.read(kMaxInput));
        out << QJsonDocument(fieldsObject(batch::recognizeOrderText(text))).toJson(QJsonDocument::Compact) << "\n";
        return 0;
    }
    int bad = 0;
    qint64 lineNo = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine(kMaxInput).trimmed();
        ++lineNo;
        if (line.isEmpty()) continue;
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
            err << "billprint recognize: line " << lineNo << " is no JSON object\n";
            ++bad;
            continue;
        }
        const QJsonObject o = doc.object();
        QJsonObject result{{QStringLiteral("id"), o.value(QStringLiteral("id"))},
                           {QStringLiteral("fields"),
                            fieldsObject(batch::recognizeOrderText(o.value(QStringLiteral("text")).toString()))}};
        out << QJsonDocument(result).toJson(QJsonDocument::Compact) << "\n";
    }
    return bad > 0 ? 1 : 0;
}

}  // namespace shell
