#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One row of a worksheet as the clerk sees it: every cell as the text the
// sheet shows, gaps filled with empty texts, trailing empty cells dropped.
struct SheetRow {
    int number = 0;  // sheet row, counted from 1
    QStringList cells;
};

// The same as UTF-8, the cells one after another: for a caller that stores
// the texts as they are, without a QString per cell.
struct SheetRowUtf8 {
    int number = 0;
    std::string text;
    std::vector<quint32> ends;  // where each cell ends in text
    int size() const { return int(ends.size()); }
    std::string_view cell(int i) const {
        if (i < 0 || i >= size()) return {};
        const quint32 from = i == 0 ? 0 : ends[size_t(i) - 1];
        return std::string_view(text).substr(from, ends[size_t(i)] - from);
    }
};

// Reads one worksheet of a workbook row by row in little memory. The format
// is taken from the file's content, not its name: shop back-ends name CSV,
// HTML and workbook files .xls alike.
//   .xlsx/.xlsm (and .et saved as one): libzip + QXmlStreamReader
//   .ods: the same
//   .xls (and .et saved as one): our own reader of the legacy records
//   .csv/.txt and tab-separated text under any name
// Messages are Chinese and meant for the clerk.
class SpreadsheetReader {
  public:
    virtual ~SpreadsheetReader();

    // nullptr with the reason when the file cannot be read at all.
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, QString* error);

    virtual QStringList sheetNames() const = 0;
    // Starts reading sheet index (from 0) at its first row.
    virtual bool selectSheet(int index) = 0;
    int currentSheet() const { return sheet_; }

    // The next row holding at least one cell; false at the end of the sheet
    // or on an error (then error() tells why).
    virtual bool nextRow(SheetRow* row) = 0;
    // As nextRow(), the cells as UTF-8. The default encodes nextRow()'s.
    virtual bool nextRowUtf8(SheetRowUtf8* row);
    QString error() const { return error_; }
    bool failed() const { return !error_.isEmpty(); }

    // The row count the sheet declares (its used range), 0 when unknown.
    virtual int declaredRows() const { return 0; }
    // How far through the sheet reading has come, 0 to 1.
    virtual double progress() const = 0;

    // Cells right of this many columns are ignored (a sheet may claim
    // 16,384 columns).
    void setMaxColumns(int n) { maxColumns_ = n; }
    int maxColumns() const { return maxColumns_; }

  protected:
    bool fail(const QString& why) {
        if (error_.isEmpty()) error_ = why;
        return false;
    }
    void clearError() { error_.clear(); }
    int sheet_ = 0;
    int maxColumns_ = 16384;

  private:
    QString error_;
    SheetRow scratch_;  // for the default nextRowUtf8()
};

// The column letters of a 0-based column: 0 -> A, 26 -> AA.
QString columnLetters(int column);

}  // namespace platform
