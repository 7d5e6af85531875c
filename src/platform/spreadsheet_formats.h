#pragma once

// The readers behind SpreadsheetReader::open, one per file format.

#include <QXmlStreamReader>
#include <memory>

#include "platform/spreadsheet_reader.h"

namespace platform {

class ZipArchive;

std::unique_ptr<SpreadsheetReader> openXlsx(std::unique_ptr<ZipArchive> zip, QString* error);
std::unique_ptr<SpreadsheetReader> openOds(std::unique_ptr<ZipArchive> zip, QString* error);
std::unique_ptr<SpreadsheetReader> openXls(const QString& path, QString* error);
std::unique_ptr<SpreadsheetReader> openText(const QString& path, QString* error);

// Reads the next token, refusing document type declarations: a workbook
// part never needs one, and with it come external and expanding entities.
bool nextXmlToken(QXmlStreamReader& r, QString* error);

// Spreadsheet text escapes characters XML cannot carry as _xHHHH_.
QString unescapeXmlText(const QString& s);

// Column index (from 0) of a cell reference such as "AB12"; -1 when none.
int columnOfRef(QStringView ref);
// Row number of a cell reference; 0 when none.
int rowOfRef(QStringView ref);

}  // namespace platform
