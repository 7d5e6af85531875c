/*
 * Reads a PDF's words and page sizes by running pdftotext -bbox and parsing its XML output,
 * converting point coordinates to millimetres. find and pageText then search the collected words.
 */
#include "support/pdf_words.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace testsupport {

namespace {
// A point is 1/72 inch and an inch is 25.4 mm, so 72 pt gives 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
}

std::vector<PdfWord> PdfText::find(const QString& text) const {
    std::vector<PdfWord> out;
    for (const auto& w : words)
        if (w.text == text) out.push_back(w);
    return out;
}

QString PdfText::pageText(int page) const {
    QStringList parts;
    for (const auto& w : words)
        if (w.page == page) parts << w.text;
    return parts.join(u' ');
}

PdfText readPdfWords(const QString& pdfFile) {
    PdfText out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    // A timeout, a crash or a nonzero exit leaves ok false and puts stderr in error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out.error = QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
        return out;
    }
    QXmlStreamReader xml(p.readAllStandardOutput());
    // Starts at -1 so the first page element makes it 0, which numbers pages from zero. A word
    // before any page would get -1.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            ++page;
            out.pages.emplace_back(a.value(QLatin1String("width")).toDouble() * kMmPerPoint,
                                   a.value(QLatin1String("height")).toDouble() * kMmPerPoint);
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord w;
            w.page = page;
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            // Both corners scale the same way, so a word at xMin 72 pt starts 25.4 mm from the
            // left edge.
            w.box = QRectF(QPointF(x0, y0) * kMmPerPoint, QPointF(x1, y1) * kMmPerPoint);
            w.text = xml.readElementText();
            out.words.push_back(w);
        }
    }
    if (xml.hasError()) {
        out.error = xml.errorString();
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace testsupport
