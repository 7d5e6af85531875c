#include <QHash>
#include <QList>
#include <vector>

#include "platform/cell_format.h"
#include "platform/spreadsheet_formats.h"
#include "platform/zip_archive.h"

namespace platform {

namespace {

const QString kBadXml = QStringLiteral("表格文件内容有误，无法读取（%1）");

QString joinPath(const QString& base, const QString& target) {
    if (target.startsWith(u'/')) return target.mid(1);
    QStringList parts = base.isEmpty() ? QStringList() : base.split(u'/');
    for (const QString& p : target.split(u'/')) {
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (!p.isEmpty() && p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(u'/');
}

struct Rel {
    QString type;
    QString target;
};

// Relationships of a part: Id -> (type, resolved target).
QHash<QString, Rel> readRels(const ZipArchive& zip, const QString& partPath, QString* error) {
    QHash<QString, Rel> rels;
    const int slash = partPath.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : partPath.left(slash);
    const QString relsPath = (folder.isEmpty() ? QString() : folder + u'/') +
                             QStringLiteral("_rels/") + partPath.mid(slash + 1) +
                             QStringLiteral(".rels");
    if (!zip.contains(relsPath)) return rels;
    const QByteArray xml = zip.read(relsPath, error);
    QXmlStreamReader r(xml);
    while (nextXmlToken(r, error)) {
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            const auto a = r.attributes();
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        {a.value(QLatin1String("Type")).toString(),
                         joinPath(folder, a.value(QLatin1String("Target")).toString())});
        }
    }
    return rels;
}

class XlsxReader : public SpreadsheetReader {
  public:
    std::unique_ptr<ZipArchive> zip;
    struct Sheet {
        QString name;
        QString path;
    };
    std::vector<Sheet> sheets;
    QStringList shared;
    std::vector<NumberFormat> styles;
    bool date1904 = false;

    std::unique_ptr<ZipMember> member;
    QXmlStreamReader xml;
    int dimensionRows = 0;
    int lastRow = 0;
    bool inData = false;
    bool ended = false;

    bool load(QString* error);
    QStringList sheetNames() const override {
        QStringList n;
        for (const Sheet& s : sheets) n << s.name;
        return n;
    }
    bool selectSheet(int index) override;
    bool nextRow(SheetRow* row) override;
    int declaredRows() const override { return dimensionRows; }
    double progress() const override { return member ? member->progress() : 0.0; }

  private:
    bool xmlFailed() {
        if (member && !member->failure().isEmpty()) return fail(member->failure());
        if (xml.hasError()) return fail(kBadXml.arg(xml.errorString()));
        return false;
    }
    QString cellText(const QStringView type, int style);
};

bool XlsxReader::load(QString* error) {
    QString officeDoc = QStringLiteral("xl/workbook.xml");
    for (const Rel& rel : readRels(*zip, QString(), error))
        if (rel.type.endsWith(QLatin1String("/officeDocument"))) officeDoc = rel.target;
    if (error && !error->isEmpty()) return false;
    const QByteArray wb = zip->read(officeDoc, error);
    if (wb.isEmpty()) return false;
    const QHash<QString, Rel> rels = readRels(*zip, officeDoc, error);
    if (error && !error->isEmpty()) return false;
    QXmlStreamReader r(wb);
    while (nextXmlToken(r, error)) {
        if (!r.isStartElement()) continue;
        if (r.name() == QLatin1String("workbookPr")) {
            const auto v = r.attributes().value(QLatin1String("date1904"));
            date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (r.name() == QLatin1String("sheet")) {
            const auto a = r.attributes();
            QString id;
            for (const auto& at : a)
                if (at.name() == QLatin1String("id")) id = at.value().toString();
            const auto it = rels.constFind(id);
            if (it == rels.constEnd() || !it->type.endsWith(QLatin1String("/worksheet"))) continue;
            sheets.push_back(
                {unescapeXmlText(a.value(QLatin1String("name")).toString()), it->target});
        }
    }
    if (error && !error->isEmpty()) return false;
    if (sheets.empty()) {
        if (error) *error = QStringLiteral("文件中没有工作表");
        return false;
    }
    for (const Rel& rel : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
            ZipMember m(*zip);
            if (!m.openMember(rel.target, error)) return false;
            QXmlStreamReader s(&m);
            QString cur;
            int depthPh = 0;
            bool inSi = false;
            while (nextXmlToken(s, error)) {
                if (s.isStartElement()) {
                    if (s.name() == QLatin1String("si")) {
                        inSi = true;
                        cur.clear();
                    } else if (s.name() == QLatin1String("rPh")) {
                        ++depthPh;  // phonetic guide text is not shown in the cell
                    } else if (s.name() == QLatin1String("t") && inSi && depthPh == 0) {
                        cur += s.readElementText();
                    }
                } else if (s.isEndElement()) {
                    if (s.name() == QLatin1String("rPh"))
                        --depthPh;
                    else if (s.name() == QLatin1String("si")) {
                        shared << unescapeXmlText(cur);
                        inSi = false;
                    }
                }
            }
            if (!m.failure().isEmpty()) {
                if (error) *error = m.failure();
                return false;
            }
            if (error && !error->isEmpty()) return false;
        } else if (rel.type.endsWith(QLatin1String("/styles"))) {
            const QByteArray st = zip->read(rel.target, error);
            if (st.isEmpty()) return false;
            QHash<int, QString> codes;
            QXmlStreamReader s(st);
            bool inXfs = false;
            while (nextXmlToken(s, error)) {
                if (s.isStartElement()) {
                    const auto a = s.attributes();
                    if (s.name() == QLatin1String("numFmt")) {
                        codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                     a.value(QLatin1String("formatCode")).toString());
                    } else if (s.name() == QLatin1String("cellXfs")) {
                        inXfs = true;
                    } else if (inXfs && s.name() == QLatin1String("xf")) {
                        const int id = a.value(QLatin1String("numFmtId")).toInt();
                        styles.push_back(codes.contains(id)
                                             ? NumberFormat::fromCode(codes.value(id))
                                             : NumberFormat::builtin(id));
                    }
                } else if (s.isEndElement() && s.name() == QLatin1String("cellXfs")) {
                    inXfs = false;
                }
            }
            if (error && !error->isEmpty()) return false;
        }
    }
    return true;
}

bool XlsxReader::selectSheet(int index) {
    clearError();
    xml.clear();
    member.reset();
    dimensionRows = 0;
    lastRow = 0;
    inData = false;
    ended = false;
    if (index < 0 || index >= int(sheets.size())) return fail(QStringLiteral("没有这个工作表"));
    sheet_ = index;
    member = std::make_unique<ZipMember>(*zip);
    QString error;
    if (!member->openMember(sheets[index].path, &error)) return fail(error);
    xml.setDevice(member.get());
    // Read up to the rows, taking the declared size on the way.
    while (nextXmlToken(xml, &error)) {
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("dimension")) {
            const QString ref = xml.attributes().value(QLatin1String("ref")).toString();
            const int colon = ref.indexOf(u':');
            dimensionRows =
                rowOfRef(colon < 0 ? QStringView(ref) : QStringView(ref).mid(colon + 1));
        } else if (xml.name() == QLatin1String("sheetData")) {
            inData = true;
            return true;
        }
    }
    if (!error.isEmpty()) return fail(error);
    if (xmlFailed()) return false;
    ended = true;  // a sheet without rows
    return true;
}

QString XlsxReader::cellText(const QStringView type, int style) {
    QString v, inl;
    bool hasInline = false;
    QString err;
    while (nextXmlToken(xml, &err)) {
        if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("v")) {
            v = xml.readElementText();
        } else if (xml.name() == QLatin1String("is")) {
            hasInline = true;
            int ph = 0;
            while (nextXmlToken(xml, &err)) {
                if (xml.isEndElement() && xml.name() == QLatin1String("is")) break;
                if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
                    ++ph;
                else if (xml.isEndElement() && xml.name() == QLatin1String("rPh"))
                    --ph;
                else if (xml.isStartElement() && xml.name() == QLatin1String("t") && ph == 0)
                    inl += xml.readElementText();
            }
        } else {
            xml.skipCurrentElement();  // <f>, extensions
        }
    }
    if (!err.isEmpty()) fail(err);
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = v.toInt(&ok);
        return ok && i >= 0 && i < shared.size() ? shared.at(i) : QString();
    }
    if (type == QLatin1String("inlineStr") || hasInline) return unescapeXmlText(inl);
    if (type == QLatin1String("str")) return unescapeXmlText(v);
    if (type == QLatin1String("b"))
        return v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == QLatin1String("e")) return v;
    if (type == QLatin1String("d")) {
        // ISO date text: the date, and the time only when there is one
        QString t = v;
        t.replace(u'T', u' ');
        if (t.endsWith(QLatin1String(" 00:00:00"))) t.chop(9);
        return t.left(19);
    }
    if (v.isEmpty()) return v;
    const NumberFormat& f =
        style >= 0 && style < int(styles.size()) ? styles[style] : NumberFormat();
    return formatNumber(v.trimmed(), f, date1904);
}

bool XlsxReader::nextRow(SheetRow* row) {
    row->cells.clear();
    if (failed() || ended || !inData) return false;
    QString err;
    int number = 0;
    int nextCol = 0;
    bool inRow = false;
    while (nextXmlToken(xml, &err)) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("row")) {
                inRow = true;
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                number = r > lastRow ? r : lastRow + 1;
                lastRow = number;
                nextCol = 0;
                row->cells.clear();
            } else if (inRow && xml.name() == QLatin1String("c")) {
                const auto a = xml.attributes();
                const auto ref = a.value(QLatin1String("r"));
                int col = ref.isEmpty() ? nextCol : columnOfRef(ref);
                if (col < 0) col = nextCol;
                nextCol = col + 1;
                const QString type = a.value(QLatin1String("t")).toString();
                const int style = a.value(QLatin1String("s")).toInt();
                const QString text = cellText(type, style);
                if (failed()) return false;
                if (col < maxColumns_ && !text.isEmpty()) {
                    while (row->cells.size() < col) row->cells.append(QString());
                    if (row->cells.size() == col)
                        row->cells.append(text);
                    else
                        row->cells[col] = text;
                }
            } else {
                xml.skipCurrentElement();
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("row")) {
                inRow = false;
                if (!row->cells.isEmpty()) {
                    row->number = number;
                    return true;
                }
            } else if (xml.name() == QLatin1String("sheetData")) {
                ended = true;
                return false;
            }
        }
    }
    if (!err.isEmpty()) return fail(err);
    if (xmlFailed()) return false;
    return fail(kBadXml.arg(QStringLiteral("工作表数据不完整")));
}

}  // namespace

std::unique_ptr<SpreadsheetReader> openXlsx(std::unique_ptr<ZipArchive> zip, QString* error) {
    auto r = std::make_unique<XlsxReader>();
    r->zip = std::move(zip);
    QString e;
    if (!r->load(&e)) {
        if (error) *error = e.isEmpty() ? QStringLiteral("文件无法读取") : e;
        return nullptr;
    }
    if (!r->selectSheet(0)) {
        if (error) *error = r->error();
        return nullptr;
    }
    return r;
}

}  // namespace platform
