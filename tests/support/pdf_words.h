#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace testsupport {

// The words of a PDF as pdftotext -bbox reads them, positions in millimetres
// from the top-left corner of their page.
struct PdfWord {
    int page = 0;  // from 0
    QString text;
    QRectF box;  // mm
};

struct PdfText {
    bool ok = false;
    QString error;
    std::vector<QSizeF> pages;  // page sizes, mm
    std::vector<PdfWord> words;

    // Words equal to text, in reading order.
    std::vector<PdfWord> find(const QString& text) const;
    // All words of a page joined by single blanks.
    QString pageText(int page) const;
};

PdfText readPdfWords(const QString& pdfFile);

}  // namespace testsupport
