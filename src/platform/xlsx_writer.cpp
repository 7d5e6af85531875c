#include "platform/xlsx_writer.h"

#include <sys/stat.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gbk.h"
#include "platform/spreadsheet_reader.h"

namespace platform {

namespace {

// Widest column the fitting gives, in character widths.
constexpr int kMaxColumnWidth = 80;

// Display width of a text in a spreadsheet column: a CJK character is about
// two Latin ones wide, and only the longest line counts.
int textWidth(const QString& text) {
    if (!text.contains(u'\n')) return gbkByteLength(text);
    int best = 0;
    for (const QString& line : text.split(u'\n')) best = std::max(best, gbkByteLength(line));
    return best;
}

// Text that itself reads like the _xHHHH_ escape of a character must have
// its underscore escaped, or a spreadsheet shows the character instead.
QString escapeLiteralEscapes(const QString& s) {
    if (!s.contains(QLatin1String("_x"))) return s;
    static const QRegularExpression re(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString out = s;
    out.replace(re, QStringLiteral("_x005F_\\1"));
    return out;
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
    std::vector<int> widths;

    void discard() {
        if (book) {
            lxw_workbook_free(book);  // frees without writing the file
            book = nullptr;
        }
        if (!partial.isEmpty()) QFile::remove(partial);
        partial.clear();
    }

    bool write(const QStringList& cells, bool header, QString* error) {
        if (!book) {
            if (error) *error = QStringLiteral("导出文件没有打开");
            return false;
        }
        if (row >= maxRows) {
            if (error) *error = QStringLiteral("数据超过%1行，一个工作表放不下").arg(maxRows);
            return false;
        }
        if (header) headings = cells;
        if (int(widths.size()) < cells.size()) widths.resize(cells.size(), 0);
        lxw_format* format = header ? headFormat : cellFormat;
        for (int c = 0; c < cells.size(); ++c) {
            const QString& text = cells[c];
            lxw_error rc = LXW_NO_ERROR;
            if (text.size() > maxCellChars) {
                rc = LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED;
            } else if (text.isEmpty()) {
                rc = worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(c), format);
            } else {
                widths[c] = std::max(widths[c], textWidth(text));
                rc =
                    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(c),
                                           escapeLiteralEscapes(text).toUtf8().constData(), format);
            }
            if (rc == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
                if (error) {
                    const QString heading =
                        c < headings.size() && !header ? headings[c] : QString();
                    *error =
                        QStringLiteral(
                            "第%1行第%2列%3的内容有%4个字符，超过表格单元格最多能容纳的%5个字符，"
                            "导出已中止（内容不会被截断）")
                            .arg(row + 1)
                            .arg(columnLetters(c))
                            .arg(heading.isEmpty() ? QString()
                                                   : QStringLiteral("（%1）").arg(heading))
                            .arg(text.size())
                            .arg(maxCellChars);
                }
                return false;
            }
            if (rc != LXW_NO_ERROR) {
                if (error) *error = lxwMessage(rc);
                return false;
            }
        }
        ++row;
        return true;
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

bool XlsxWriter::finish(QString* error) {
    if (!d->book) {
        if (error) *error = QStringLiteral("导出文件没有打开");
        return false;
    }
    for (int c = 0; c < int(d->widths.size()); ++c) {
        const double w = std::min(kMaxColumnWidth, std::max(4, d->widths[c] + 2));
        worksheet_set_column(d->sheet, lxw_col_t(c), lxw_col_t(c), w, nullptr);
    }
    const lxw_error rc = workbook_close(d->book);
    d->book = nullptr;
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
