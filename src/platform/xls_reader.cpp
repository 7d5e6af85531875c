#include <freexl.h>

#include <QFile>

#include "platform/cell_format.h"
#include "platform/spreadsheet_formats.h"

namespace platform {

namespace {

QString freexlMessage(int code) {
    switch (code) {
        case FREEXL_FILE_NOT_FOUND:
            return QStringLiteral("文件无法打开");
        case FREEXL_INSUFFICIENT_MEMORY:
            return QStringLiteral("内存不足，文件太大");
        case FREEXL_CRAFTED_FILE:
            return QStringLiteral("文件结构异常（疑似恶意构造或严重损坏），已停止读取");
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return QStringLiteral("文件中没有 Excel 工作簿（可能是其他 Office 文档）");
        case FREEXL_UNSUPPORTED_CHARSET:
        case FREEXL_INVALID_CHARACTER:
            return QStringLiteral("文件中的文字编码无法识别");
        default:
            return QStringLiteral("文件已损坏或不完整（可能没有下载或复制完整），请重新取得文件");
    }
}

class XlsReader : public SpreadsheetReader {
  public:
    const void* handle = nullptr;
    QStringList names;
    unsigned rows = 0;
    unsigned short cols = 0;
    unsigned next = 0;

    ~XlsReader() override {
        if (handle) freexl_close(handle);
    }
    QStringList sheetNames() const override { return names; }
    int declaredRows() const override { return int(rows); }
    double progress() const override { return rows ? double(next) / rows : 0.0; }

    bool selectSheet(int index) override {
        clearError();
        next = rows = 0;
        cols = 0;
        if (index < 0 || index >= names.size()) return fail(QStringLiteral("没有这个工作表"));
        sheet_ = index;
        int rc = freexl_select_active_worksheet(handle, unsigned(index));
        if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(handle, &rows, &cols);
        if (rc != FREEXL_OK) return fail(freexlMessage(rc));
        return true;
    }

    bool nextRow(SheetRow* row) override {
        row->cells.clear();
        if (failed()) return false;
        const int width = std::min<int>(cols, maxColumns_);
        while (next < rows) {
            const unsigned r = next++;
            for (int c = 0; c < width; ++c) {
                FreeXL_CellValue v;
                const int rc = freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &v);
                if (rc != FREEXL_OK) return fail(freexlMessage(rc));
                QString text;
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        text = QString::number(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = generalNumber(v.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        text = QString::fromUtf8(v.value.text_value);
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME: {
                        text = QString::fromUtf8(v.value.text_value);
                        if (text.endsWith(QLatin1String(" 00:00:00"))) text.chop(9);
                        break;
                    }
                    default:
                        break;
                }
                if (text.isEmpty()) continue;
                while (row->cells.size() < c) row->cells.append(QString());
                row->cells.append(text);
            }
            if (!row->cells.isEmpty()) {
                row->number = int(r) + 1;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<SpreadsheetReader> openXls(const QString& path, QString* error) {
    auto r = std::make_unique<XlsReader>();
    int rc = freexl_open(QFile::encodeName(path).constData(), &r->handle);
    if (rc != FREEXL_OK) {
        if (error) *error = freexlMessage(rc);
        return nullptr;
    }
    unsigned info = 0;
    if (freexl_get_info(r->handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        if (error)
            *error = QStringLiteral("文件设置了密码，请先在表格软件中取消密码并另存后再导入");
        return nullptr;
    }
    unsigned count = 0;
    rc = freexl_get_info(r->handle, FREEXL_BIFF_SHEET_COUNT, &count);
    if (rc != FREEXL_OK || count == 0) {
        if (error)
            *error = rc != FREEXL_OK ? freexlMessage(rc) : QStringLiteral("文件中没有工作表");
        return nullptr;
    }
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(r->handle, static_cast<unsigned short>(i), &name) !=
            FREEXL_OK)
            name = "";
        r->names << QString::fromUtf8(name ? name : "");
    }
    if (!r->selectSheet(0)) {
        if (error) *error = r->error();
        return nullptr;
    }
    return r;
}

}  // namespace platform
