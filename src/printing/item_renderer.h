#pragma once

#include <QColor>
#include <QFont>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "printing/print_target.h"
#include "templates/template_types.h"

namespace platform {
class MessageSink;
}

namespace printing {

// Lengths of a print layout are whole tenths of a millimetre; this is the one
// place they become device pixels: round(tenths × dpi ÷ 254), halves to the
// even neighbour. Empty when the result does not fit an int.
std::optional<int> tenthsToPixels(qint64 tenths, int dpi);

// Windows face names (宋体, 黑体, 楷体, 仿宋, 微软雅黑 …) are mapped onto the
// installed CJK faces, so a template prints alike everywhere. Idempotent.
void installFontSubstitutions();
// The font of an item: empty name → 宋体; size in points (below 1 counts 9).
QFont itemFont(const QString& name, int pointSize, bool bold, bool italic, bool underline);
// A colour as the decimal text of a Windows colour value 0x00BBGGRR. Empty
// is black; a negative (system) colour or a text that is not an integer
// prints black.
QColor windowsColor(const QString& text);

// Pieces of text between separators: every piece before a separator as it
// is (possibly empty), then the rest without surrounding blanks.
// "a##b##" → a, b, "".
QStringList splitText(const QString& text, const QString& separator);
// Lines of at most 2n GBK bytes (a Chinese character counts 2); a line may
// run to 2n + 1 bytes when it ends on a double-width character.
QStringList breakTextByWidth(const QString& text, int n);

// Distance between the CtlX of two items of a template (the pitch of its
// figure boxes); the default when either is missing, 0 when the query fails.
int getCellsWidth(QSqlDatabase db, int templateId, const QString& name1, int defaultWidth,
                  const QString& name2);
int getCellsWidth(const std::vector<templates::TemplateItem>& items, const QString& name1,
                  int defaultWidth, const QString& name2);

// Draws the items of a template on a canvas: one value at the item's print
// place plus the template offset, in the item's font, colour, alignment,
// character pitch and line breaking; "LINE" items as ruled lines.
class ItemRenderer {
public:
    explicit ItemRenderer(platform::MessageSink& sink);

    // Print-time context of one bill, set by its print routine: a value equal
    // to the money code is moved left into the box before the figures.
    QString printMoneyCode;
    int printCellWidth = 35;

    // Draws one item whose CKControl row is given (null: nothing to draw).
    // A failure is reported as "打印" + name + "出现错误！" titled "错误" and
    // gives false; lines drawn before it stay.
    bool printCheckItem(const Canvas& canvas, const templates::TemplateItem* item, int xMove,
                        int yMove, const QString& name, const QString& value,
                        const QString& separator);
    // The same, reading the row of the template and item name first.
    bool printCheckItem(const Canvas& canvas, QSqlDatabase db, int templateId, int xMove, int yMove,
                        const QString& name, const QString& value, const QString& separator);

    // Text one character at a time, pitch tenths of mm apart, when the pitch
    // text is a number; else the text whole. false (with the reason) when the
    // pitch is not whole or a position does not fit the device.
    static bool printTextSpaced(const Canvas& canvas, int x, int y, const QString& text,
                                const QString& fontName, const QString& color, int fontSize,
                                const QString& pitch, int bold, int italic, int underline,
                                int boxWidth, int align, QString* error = nullptr);
    // Text with its top-left at (x, y) (0.1 mm), aligned in a box boxWidth
    // wide: 1 centred, 2 right, anything else left. Never clipped.
    static bool printTextAt(const Canvas& canvas, int x, int y, const QString& text,
                            const QString& fontName, const QString& color, int fontSize, int bold,
                            int italic, int underline, int boxWidth, int align,
                            QString* error = nullptr);
    // A ruled line from (x, y): down `height` when width < height, else right
    // `width`; 2 pixels wide when bold.
    static bool printLineAt(const Canvas& canvas, int x, int y, int height, int bold, int width,
                            QString* error = nullptr);

private:
    platform::MessageSink& sink_;
};

}  // namespace printing
