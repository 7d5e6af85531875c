#include "platform/xlsx_writer.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/spreadsheet_reader.h"

namespace platform {

namespace {

// Widest column the fitting gives, in character widths.
constexpr int kMaxColumnWidth = 80;

// Display width of a text in a spreadsheet column: a CJK character is about
// two Latin ones wide (as its GBK bytes), and only the longest line counts.
int textWidth(std::string_view utf8) {
    int best = 0, line = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            best = std::max(best, line);
            line = 0;
        } else if (c < 0x80) {
            line += 1;
        } else if (c >= 0xC0) {
            line += 2;  // the lead byte of a character beyond ASCII
        }
    }
    return std::max(best, line);
}

// Characters as a worksheet counts them (UTF-16 units).
int cellLength(std::string_view utf8) {
    int n = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 || c >= 0xC0) ++n;
        if (c >= 0xF0) ++n;  // outside the BMP: a surrogate pair
    }
    return n;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void appendEscape(std::string* out, unsigned code) {
    static const char digits[] = "0123456789ABCDEF";
    const char e[] = {'_', 'x', digits[(code >> 12) & 15], digits[(code >> 8) & 15], digits[(code >> 4) & 15],
                      digits[code & 15], '_'};
    out->append(e, sizeof e);
}

// Length of the well-formed UTF-8 sequence at s[i] (lead byte >= 0x80), or
// 0 when it is not one. code gets the character.
size_t utf8Sequence(std::string_view s, size_t i, unsigned* code) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned c = b(0);
    size_t n;
    unsigned min;
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80, *code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800, *code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000, *code = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        *code = (*code << 6) | (b(k) & 0x3F);
    }
    return *code >= min && *code <= 0x10FFFF ? n : 0;
}

// The text as a worksheet cell stores it, NUL-terminated for libxlsxwriter:
// characters XML cannot hold (controls, NUL, U+FFFE, U+FFFF, lone
// surrogates) become the _xHHHH_ escapes spreadsheet programs read back,
// and text that itself reads like such an escape gets its underscore
// escaped, or a spreadsheet would show the character instead. Bytes that
// are not UTF-8 become U+FFFD: nothing is cut.
void escapeForCell(std::string_view s, std::string* out) {
    out->clear();
    const size_t n = s.size();
    size_t plain = 0;  // start of the run not yet copied
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '_') {
            ++i;
            continue;
        }
        if (c == '_') {
            if (i + 6 < n && s[i + 1] == 'x' && isHex(s[i + 2]) && isHex(s[i + 3]) && isHex(s[i + 4]) &&
                isHex(s[i + 5]) && s[i + 6] == '_') {
                out->append(s.data() + plain, i - plain);
                out->append("_x005F");
                plain = i;
                i += 7;
                out->append(s.data() + plain, 7);
                plain = i;
            } else {
                ++i;
            }
            continue;
        }
        if (c < 0x20) {
            if (c == '\t' || c == '\n') {
                ++i;
                continue;
            }
            out->append(s.data() + plain, i - plain);
            appendEscape(out, c);
            plain = ++i;
            continue;
        }
        unsigned code = 0;
        const size_t len = utf8Sequence(s, i, &code);
        if (len > 0 && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF) {
            i += len;
            continue;
        }
        out->append(s.data() + plain, i - plain);
        if (len > 0) {
            appendEscape(out, code);
            i += len;
        } else {
            out->append("\xEF\xBF\xBD");
            ++i;
        }
        plain = i;
    }
    out->append(s.data() + plain, n - plain);
}

QString lxwMessage(lxw_error e) {
    return QString::fromUtf8(lxw_strerror(e));
}

}  // namespace

struct XlsxWriter::Impl {
    QString target;
    QString partial;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* headFormat = nullptr;
    lxw_format* cellFormat = nullptr;
    QByteArray tmpdir;
    QStringList headings;
    int row = 0;
    std::vector<int> widths;  // by column, in character widths

    void discard() {
        if (book) {
            lxw_workbook_free(book);  // frees without writing the file
            book = nullptr;
        }
        if (!partial.isEmpty()) QFile::remove(partial);
        partial.clear();
    }

    std::string scratch;
    std::vector<char> rowBuffer;  // stdio buffer of the rows' temporary file
    // The rows' temporary file: the library leaves it open when it fails
    // to write the workbook, holding its disk space until the program ends.
    int rowsFd = -1;
    dev_t rowsDev = 0;
    ino_t rowsIno = 0;

    void closeLeftRowsFile() {
        struct stat st;
        if (rowsFd >= 0 && ::fstat(rowsFd, &st) == 0 && st.st_dev == rowsDev && st.st_ino == rowsIno &&
            st.st_nlink == 0)
            ::close(rowsFd);
        rowsFd = -1;
    }

    bool write(const std::vector<std::string_view>& cells, bool header, QString* error) {
        if (!book) {
            if (error) *error = QStringLiteral("导出文件没有打开");
            return false;
        }
        if (row >= maxRows) {
            if (error) *error = QStringLiteral("数据超过%1行，一个工作表放不下").arg(maxRows);
            return false;
        }
        if (header)
            for (const std::string_view c : cells) headings << QString::fromUtf8(c.data(), qsizetype(c.size()));
        if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
        lxw_format* format = header ? headFormat : cellFormat;
        for (size_t c = 0; c < cells.size(); ++c) {
            const std::string_view text = cells[c];
            if (text.empty()) continue;  // the column's format covers it
            if (const int length = cellLength(text); length > maxCellChars) {
                if (error) {
                    const QString heading = int(c) < headings.size() && !header ? headings[int(c)] : QString();
                    *error =
                        QStringLiteral(
                            "第%1行第%2列%3的内容有%4个字符，超过表格单元格最多能容纳的%5个字符，"
                            "导出已中止（内容不会被截断）")
                            .arg(row + 1)
                            .arg(columnLetters(int(c)))
                            .arg(heading.isEmpty() ? QString() : QStringLiteral("（%1）").arg(heading))
                            .arg(length)
                            .arg(maxCellChars);
                }
                return false;
            }
            widths[c] = std::max(widths[c], textWidth(text));
            escapeForCell(text, &scratch);
            const lxw_error rc =
                worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(c), scratch.c_str(), format);
            if (rc != LXW_NO_ERROR) {
                if (error) *error = lxwMessage(rc);
                return false;
            }
        }
        ++row;
        return true;
    }

    bool write(const QStringList& cells, bool header, QString* error) {
        std::vector<QByteArray> utf8;
        utf8.reserve(size_t(cells.size()));
        std::vector<std::string_view> views;
        views.reserve(size_t(cells.size()));
        for (const QString& c : cells) {
            utf8.push_back(c.toUtf8());
            views.emplace_back(utf8.back().constData(), size_t(utf8.back().size()));
        }
        return write(views, header, error);
    }
};

XlsxWriter::XlsxWriter() : d(std::make_unique<Impl>()) {}

XlsxWriter::~XlsxWriter() {
    abort();
}

bool XlsxWriter::open(const QString& path, QString* error) {
    abort();
    const QFileInfo fi(path);
    const QString dir = fi.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (error) *error = QStringLiteral("%1: 文件夹不存在").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // Reserve a unique partial name beside the target; creating it is also
    // the honest test of whether the folder takes a file.
    QTemporaryFile probe(dir + QStringLiteral("/.") + fi.completeBaseName() +
                         QStringLiteral("-XXXXXX.part"));
    probe.setAutoRemove(false);
    if (!probe.open()) {
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(dir), probe.errorString());
        return false;
    }
    d->partial = probe.fileName();
    probe.close();
    d->target = fi.absoluteFilePath();
    d->tmpdir = QFile::encodeName(dir);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpdir.data();
    options.use_zip64 = LXW_TRUE;
    d->book = workbook_new_opt(QFile::encodeName(d->partial).constData(), &options);
    if (!d->book) {
        if (error)
            *error =
                QStringLiteral("%1: 无法创建导出文件").arg(QDir::toNativeSeparators(d->partial));
        QFile::remove(d->partial);
        d->partial.clear();
        return false;
    }
    d->sheet = workbook_add_worksheet(d->book, "Sheet1");
    // The rows go to this temporary file through stdio's 4 KB buffer: a
    // million rows are then a million write calls. Nothing is written yet.
    if (d->sheet && d->sheet->optimize_tmpfile) {
        d->rowBuffer.resize(size_t(1) << 20);
        std::setvbuf(d->sheet->optimize_tmpfile, d->rowBuffer.data(), _IOFBF, d->rowBuffer.size());
        struct stat st;
        d->rowsFd = ::fileno(d->sheet->optimize_tmpfile);
        if (::fstat(d->rowsFd, &st) == 0) {
            d->rowsDev = st.st_dev;
            d->rowsIno = st.st_ino;
        } else {
            d->rowsFd = -1;
        }
    }
    d->headFormat = workbook_add_format(d->book);
    d->cellFormat = workbook_add_format(d->book);
    for (lxw_format* f : {d->headFormat, d->cellFormat}) {
        format_set_font_name(f, "宋体");
        format_set_font_size(f, 9);
        format_set_num_format_index(f, 49);  // "@": text
    }
    format_set_bold(d->headFormat);
    d->row = 0;
    d->widths.clear();
    d->headings.clear();
    return true;
}

bool XlsxWriter::writeHeader(const QStringList& cells, QString* error) {
    return d->write(cells, true, error);
}

bool XlsxWriter::writeRow(const QStringList& cells, QString* error) {
    return d->write(cells, false, error);
}

bool XlsxWriter::writeRow(const std::vector<std::string_view>& cells, QString* error) {
    return d->write(cells, false, error);
}

bool XlsxWriter::finish(QString* error) {
    if (!d->book) {
        if (error) *error = QStringLiteral("导出文件没有打开");
        return false;
    }
    for (int c = 0; c < int(d->widths.size()); ++c) {
        const double w = std::min(kMaxColumnWidth, std::max(4, d->widths[c] + 2));
        worksheet_set_column(d->sheet, lxw_col_t(c), lxw_col_t(c), w, d->cellFormat);
    }
    const lxw_error rc = workbook_close(d->book);
    d->book = nullptr;
    if (rc != LXW_NO_ERROR) d->closeLeftRowsFile();
    d->rowsFd = -1;
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        d->discard();
        return false;
    };
    if (rc != LXW_NO_ERROR)
        return fail(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(d->target), lxwMessage(rc)));
    // rename(2) replaces an existing target in one step.
    if (std::rename(QFile::encodeName(d->partial).constData(),
                    QFile::encodeName(d->target).constData()) != 0)
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(d->target),
                                                 QString::fromLocal8Bit(std::strerror(errno))));
    d->partial.clear();
    // The partial file was private to this process; the finished one gets
    // the permissions any new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(d->target).constData(), 0666 & ~mask);
    return true;
}

void XlsxWriter::abort() {
    d->discard();
}

int XlsxWriter::rowsWritten() const {
    return d->row;
}

}  // namespace platform
