#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

// Writes one worksheet of text cells to an .xlsx file (libxlsxwriter in
// constant-memory mode: rows go to disk as they come). The file is built
// under a temporary name beside the target, and so are the writer's own
// temporary files, never in /tmp (RAM on many desktops); finish() renames it
// into place, so a failed or abandoned export never leaves a half-written
// file, and an existing file of the same name is only replaced by a complete
// one.
//
// Every cell is stored as text (number format "@") in a 9-point font; the
// header row is bold. Empty cells are not written: their columns carry the
// same text format. finish() sizes each column to its longest text.
// A cell longer than a worksheet cell holds stops the export with a message
// naming its row and column: nothing is ever cut.
class XlsxWriter {
  public:
    XlsxWriter();
    ~XlsxWriter();  // abandons an unfinished file
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // The rows a worksheet holds, header included, and the characters of a cell.
    static constexpr int maxRows = 1048576;
    static constexpr int maxCellChars = 32767;

    // Checks that the folder of path can be written. false with the reason.
    bool open(const QString& path, QString* error = nullptr);
    bool writeHeader(const QStringList& cells, QString* error = nullptr);
    bool writeRow(const QStringList& cells, QString* error = nullptr);
    // The same from UTF-8 texts: an export of a million rows spends less on
    // converting than on anything else it does.
    bool writeRow(const std::vector<std::string_view>& cells, QString* error = nullptr);
    bool finish(QString* error = nullptr);
    void abort();

    int rowsWritten() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace platform
