/*
 * Checks how the item renderer turns one template item and its value into drawing calls, covering
 * conversion from tenths of a millimetre to device pixels, placement, line splitting and breaking,
 * character pitch, alignment, money-code shift, ruled lines, font and colour, and rows read from a
 * database. Most tests build a Sheet, which opens a QPainter on a RecordingDevice and wraps it in
 * a Canvas. They then call printCheckItem and compare the recorded texts and lines with positions
 * computed by px. Item errors are reported through the RecordingMessageSink, which init empties
 * before every test.
 */
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QSqlQuery>
#include <QTest>

#include "platform/message_sink.h"
#include "printing/item_renderer.h"
#include "recording_device.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using printing::Canvas;
using printing::ItemRenderer;
using templates::TemplateItem;

namespace {

// Expected pixel values come from the conversion under test, and the optional is dereferenced
// without a check, so only pass values that convert.
int px(int tenths, int dpi) { return *printing::tenthsToPixels(tenths, dpi); }

// One drawing session on a recording device.
struct Sheet {
    // dev is declared before painter, so the device exists before painter.begin runs, and the
    // Canvas is built only after the painter is active.
    explicit Sheet(int dpiX = 600, int dpiY = 600, int offX = 0, int offY = 0) : dev(dpiX, dpiY) {
        painter.begin(&dev);
        canvas = Canvas{&painter, dpiX, dpiY, offX, offY};
    }
    // Ends the painter in the destructor body, before painter and dev are destroyed, so the device
    // is never destroyed under an active painter.
    ~Sheet() { painter.end(); }
    const std::vector<RecordingEngine::Text>& texts() { return dev.engine().texts; }
    const std::vector<RecordingEngine::Line>& lines() { return dev.engine().lines; }
    // Top of the character cell of a drawn text.
    qreal top(const RecordingEngine::Text& t) { return t.baseline.y() - QFontMetrics(t.font, &dev).ascent(); }
    // Width in device pixels from the recording device's own metrics; the alignment test compares
    // edges with it.
    qreal advance(const RecordingEngine::Text& t) { return QFontMetrics(t.font, &dev).horizontalAdvance(t.text); }
    // Joins the recorded texts in drawing order, so a value drawn in several pieces can be
    // compared as one string.
    QString allText() {
        QString s;
        for (const auto& t : texts()) s += t.text;
        return s;
    }

    RecordingDevice dev;
    QPainter painter;
    Canvas canvas;
};

// x 254 is one inch, which is 600 px at 600 dpi. fontSize 12 differs from breakFontSize 9, so each
// line shows which size it was given. lineHeight equals h.
TemplateItem textItem(int x = 254, int y = 100, int w = 200) {
    TemplateItem i;
    i.name = QStringLiteral("ZDTEST");
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = 60;
    i.fontSize = 12;
    i.breakFontSize = 9;
    i.lineHeight = 60;
    return i;
}

}  // namespace

class TestItemRenderer : public QObject {
    Q_OBJECT

    platform::RecordingMessageSink sink;

private slots:
    // Clears messages so each test's sink checks see only its own output.
    void init() { sink.clear(); }

    // Pixels are tenths × dpi / 254, with ties going to the even neighbour. For example, 127 × 301
    // / 254 = 150.5 gives 150, 381 × 301 / 254 = 451.5 gives 452, and 94 × 600 / 254 = 222.04
    // gives 222.
    void tenthsToPixelsRoundsHalvesToEven_data() {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("one inch at 600") << 254 << 600 << 600;
        QTest::newRow("16 mm left at 600") << 94 << 600 << 222;
        QTest::newRow("half rounds down to even") << 127 << 301 << 150;
        QTest::newRow("half rounds up to even") << 381 << 301 << 452;
        QTest::newRow("negative half to even") << -127 << 301 << -150;
        QTest::newRow("180 dpi printer") << 1000 << 180 << 709;
    }
    void tenthsToPixelsRoundsHalvesToEven() {
        QFETCH(int, tenths);
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        QCOMPARE(printing::tenthsToPixels(tenths, dpi), std::optional<int>(pixels));
    }

    // 2,000,000,000 × 600 / 254 is about 4.7 billion, which does not fit an int, so no value is
    // returned; 2,000,000 gives about 4.7 million, which does.
    void tenthsToPixelsOverflowIsEmpty() {
        QVERIFY(!printing::tenthsToPixels(2000000000, 600).has_value());
        QVERIFY(printing::tenthsToPixels(2000000, 600).has_value());
    }

    // Each axis loses its own unprintable margin; a top far above the
    // printable area is pinned at -3.
    void placeOnThePage_data() {
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<int>("offX");
        QTest::addColumn<int>("offY");
        QTest::addColumn<int>("xMove");
        QTest::addColumn<int>("yMove");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        // The left edge is px(x + xMove, dpiX) − offX and the top is px(y + yMove, dpiY) − offY.
        // For example, xMove −160 gives 254 − 160 = 94 tenths, or 222 px. offY 30 gives 236 − 30 =
        // 206. offY 400 would give −164 and is pinned at −3.
        QTest::newRow("600 dpi no margin") << 600 << 600 << 0 << 0 << 0 << 0 << 600 << px(100, 600);
        QTest::newRow("offset 16 mm left") << 600 << 600 << 0 << 0 << -160 << 0 << px(94, 600) << px(100, 600);
        QTest::newRow("offset down") << 600 << 600 << 0 << 0 << 0 << 50 << 600 << px(150, 600);
        QTest::newRow("margins per axis") << 600 << 600 << 50 << 30 << 0 << 0 << 550 << px(100, 600) - 30;
        QTest::newRow("different resolutions") << 180 << 360 << 0 << 0 << 0 << 0 << 180 << px(100, 360);
        QTest::newRow("top pinned at -3") << 600 << 600 << 0 << 400 << 0 << 0 << 600 << -3;
    }
    // The baseline x is the text's left edge, and top() subtracts the font ascent, so both are
    // compared with the cell's top-left corner.
    void placeOnThePage() {
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(int, offX);
        QFETCH(int, offY);
        QFETCH(int, xMove);
        QFETCH(int, yMove);
        QFETCH(int, left);
        QFETCH(int, top);
        Sheet s(dpiX, dpiY, offX, offY);
        ItemRenderer r(sink);
        const TemplateItem item = textItem();
        QVERIFY(r.printCheckItem(s.canvas, &item, xMove, yMove, item.name, QStringLiteral("AB12"), QStringLiteral("##")));
        QCOMPARE(s.texts().size(), size_t(1));
        QCOMPARE(s.texts()[0].text, QStringLiteral("AB12"));
        QCOMPARE(qRound(s.texts()[0].baseline.x()), left);
        QCOMPARE(qRound(s.top(s.texts()[0])), top);
        QVERIFY(sink.messages.empty());
    }

    // How a value becomes lines, and the font size each line gets.
    void linesOfAValue_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("breakNum");
        QTest::addColumn<int>("breakFontSize");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pointSize");
        // More than one line switches to breakFontSize (9). A single line keeps fontSize (12), as
        // the second row shows.
        QTest::newRow("separator gives two lines") << QStringLiteral("abc##def") << QString() << 9
                                                   << QStringList{"abc", "def"} << 9;
        QTest::newRow("no separator one line") << QStringLiteral("abc def") << QString() << 9
                                               << QStringList{"abc def"} << 12;
        QTest::newRow("empty piece skipped") << QStringLiteral("a####b") << QString() << 9
                                             << QStringList{"a", "b"} << 9;
        // breakNum "5" breaks by width when it holds only digits; "5a" leaves the value on one
        // line at the normal size.
        QTest::newRow("break width 5") << QStringLiteral("一二三四五六七八九十甲乙") << QStringLiteral("5") << 9
                                       << QStringList{"一二三四五", "六七八九十", "甲乙"} << 9;
        QTest::newRow("break width not digits") << QStringLiteral("一二三四五六七八九十甲乙") << QStringLiteral("5a")
                                                << 9 << QStringList{"一二三四五六七八九十甲乙"} << 12;
        // A breakFontSize of 0 comes out as 6 points.
        QTest::newRow("small break size counts 6") << QStringLiteral("a##b") << QString() << 0
                                                   << QStringList{"a", "b"} << 6;
        QTest::newRow("surrounding blanks trimmed") << QStringLiteral("  abc  ") << QString() << 9
                                                    << QStringList{"abc"} << 12;
    }
    void linesOfAValue() {
        QFETCH(QString, value);
        QFETCH(QString, breakNum);
        QFETCH(int, breakFontSize);
        QFETCH(QStringList, lines);
        QFETCH(int, pointSize);
        Sheet s;
        ItemRenderer r(sink);
        TemplateItem item = textItem(100, 200);
        item.breakNum = breakNum;
        item.breakFontSize = breakFontSize;
        QVERIFY(r.printCheckItem(s.canvas, &item, 0, 0, item.name, value, QStringLiteral("##")));
        QStringList got;
        QString lastLine;
        for (const auto& t : s.texts()) {
            // Each text's line number is its top's distance below the item's y (200 tenths)
            // divided by the line height, 60 tenths = 141.7 px at 600 dpi. Rounding absorbs small
            // font metric differences.
            const int line = qRound((s.top(t) - px(200, 600)) / (60 * 600 / 254.0));
            while (got.size() <= line) got << QString();
            got[line] += t.text;
            QCOMPARE(t.font.pointSize(), pointSize);
            QCOMPARE(qRound(t.baseline.x()), px(100, 600));
        }
        QCOMPARE(got, lines);
    }

    // fitParam 45 places the n-th character 45 × n tenths from the left. The blank at index 1 is
    // not drawn but still uses its place, so 贰 lands at 100 + 2 × 45 = 190.
    void characterPitch() {
        Sheet s;
        ItemRenderer r(sink);
        TemplateItem item = textItem(100, 100);
        item.fitParam = QStringLiteral("45");
        QVERIFY(r.printCheckItem(s.canvas, &item, 0, 0, item.name, QStringLiteral("零 贰"), QString()));
        // The blank draws nothing but keeps its place.
        QCOMPARE(s.texts().size(), size_t(2));
        QCOMPARE(s.texts()[0].text, QStringLiteral("零"));
        QCOMPARE(qRound(s.texts()[0].baseline.x()), px(100, 600));
        QCOMPARE(s.texts()[1].text, QStringLiteral("贰"));
        QCOMPARE(qRound(s.texts()[1].baseline.x()), px(190, 600));
    }

    // A pitch with a decimal point fails the whole item: nothing is drawn and exactly one message
    // is posted, with the item name inside the text and a fixed caption.
    void pitchWithADecimalPointIsAnItemError() {
        Sheet s;
        ItemRenderer r(sink);
        TemplateItem item = textItem();
        item.name = QStringLiteral("zdJEDX");
        item.fitParam = QStringLiteral("4.5");
        QVERIFY(!r.printCheckItem(s.canvas, &item, 0, 0, item.name, QStringLiteral("零壹贰"), QString()));
        QVERIFY(s.texts().empty());
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.messages[0].text, QStringLiteral("打印zdJEDX出现错误！"));
        QCOMPARE(sink.messages[0].caption, QStringLiteral("错误"));
    }

    // Align "1" centres, "2" right-aligns, and any other number aligns left.
    void alignment_data() {
        QTest::addColumn<QString>("align");
        QTest::addColumn<QString>("pitch");
        QTest::newRow("centre") << QStringLiteral("1") << QString();
        QTest::newRow("right") << QStringLiteral("2") << QString();
        QTest::newRow("right with pitch aligns every character") << QStringLiteral("2") << QStringLiteral("35");
        QTest::newRow("unknown is left") << QStringLiteral("7") << QString();
    }
    void alignment() {
        QFETCH(QString, align);
        QFETCH(QString, pitch);
        Sheet s;
        ItemRenderer r(sink);
        TemplateItem item = textItem(300, 100, 200);
        item.align = align;
        item.fitParam = pitch;
        QVERIFY(r.printCheckItem(s.canvas, &item, 10, 0, item.name, QStringLiteral("W12"), QString()));
        QVERIFY(!s.texts().empty());
        // The box starts at x 300 plus xMove 10, which is 310 tenths. With a pitch, character i is
        // aligned within its own box starting at 310 + i × pitch, each box having the full item
        // width.
        const int boxLeft = px(310, 600);
        const int boxWidth = px(200, 600);
        qint64 step = pitch.isEmpty() ? 0 : pitch.toInt();
        for (size_t i = 0; i < s.texts().size(); ++i) {
            const auto& t = s.texts()[i];
            const int left = pitch.isEmpty() ? boxLeft : px(310 + int(i * step), 600);
            const int adv = int(s.advance(t));
            // Centring halves the spare width, so a one-pixel difference is allowed; right
            // alignment must put the advance exactly on the box's right edge.
            if (align == QLatin1String("1"))
                QVERIFY(qAbs(t.baseline.x() - (left + (boxWidth - adv) / 2.0)) <= 1);
            else if (align == QLatin1String("2"))
                QCOMPARE(qRound(t.baseline.x()) + adv, left + boxWidth);
            else
                QCOMPARE(qRound(t.baseline.x()), left);
        }
    }

    // Positions past what a page can hold (a package once brought CtlX =
    // CtlW = 1,999,999,999) are an item error, computed without overflow.
    void hugePositionsAreAnItemError_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("align");
        QTest::newRow("right-aligned text") << QStringLiteral("TEXT") << QStringLiteral("2");
        QTest::newRow("line") << QStringLiteral("LINE") << QString();
    }
    // At 150 dpi, x and w near two billion overflow an int once added or converted. h 0 makes the
    // LINE row horizontal. Both item types must fail with a message and draw nothing.
    void hugePositionsAreAnItemError() {
        QFETCH(QString, type);
        QFETCH(QString, align);
        Sheet s(150, 150);
        ItemRenderer r(sink);
        TemplateItem item = textItem(1999999999, 100, 1999999999);
        item.type = type;
        item.align = align;
        item.h = 0;
        QVERIFY(!r.printCheckItem(s.canvas, &item, 0, 0, item.name, QStringLiteral("W12"), QString()));
        QCOMPARE(sink.last(), QStringLiteral("打印ZDTEST出现错误！"));
        QVERIFY(s.texts().empty() && s.lines().empty());
    }

    // The message carries the name passed to printCheckItem (zdA), not item.name (ZDTEST).
    void nonNumericAlignmentIsAnItemError() {
        Sheet s;
        ItemRenderer r(sink);
        TemplateItem item = textItem();
        item.align = QStringLiteral("右");
        QVERIFY(!r.printCheckItem(s.canvas, &item, 0, 0, QStringLiteral("zdA"), QStringLiteral("x"), QString()));
        QCOMPARE(sink.last(), QStringLiteral("打印zdA出现错误！"));
    }

    // A value that is the money code moves into the box before the figures.
    void moneyCodeShift_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("shift");
        // The full-width yen moves left a fixed 10 tenths. A longer code moves left by cellWidth −
        // 4, so 35 gives −31 and 40 gives −36. A single ASCII character, a value that differs from
        // the code, or a zero cell width leaves the value where it is.
        QTest::newRow("full-width yen 1 mm") << QStringLiteral("￥") << QStringLiteral("￥") << 35 << -10;
        QTest::newRow("US$ pitch 35") << QStringLiteral("US$") << QStringLiteral("US$") << 35 << -31;
        QTest::newRow("HK$ pitch 40") << QStringLiteral("HK$") << QStringLiteral("HK$") << 40 << -36;
        QTest::newRow("single ASCII character stays") << QStringLiteral("$") << QStringLiteral("$") << 35 << 0;
        QTest::newRow("other value stays") << QStringLiteral("￥") << QStringLiteral("￥5") << 35 << 0;
        QTest::newRow("no cell width stays") << QStringLiteral("US$") << QStringLiteral("US$") << 0 << 0;
    }
    void moneyCodeShift() {
        QFETCH(QString, code);
        QFETCH(QString, value);
        QFETCH(int, cellWidth);
        QFETCH(int, shift);
        Sheet s;
        ItemRenderer r(sink);
        // The money code and cell width are public renderer fields that stay set for every later
        // printCheckItem call on this renderer.
        r.printMoneyCode = code;
        r.printCellWidth = cellWidth;
        const TemplateItem item = textItem(500, 100);
        QVERIFY(r.printCheckItem(s.canvas, &item, 0, 0, item.name, value, QString()));
        QCOMPARE(qRound(s.texts()[0].baseline.x()), px(500 + shift, 600));
    }

    // A LINE runs from (x, y) to the right by w when w ≥ h, otherwise downward by h, so a 100 ×
    // 100 square gives a horizontal line. Bold gives a pen width of 2, otherwise 1.
    void ruledLines_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<qreal>("penWidth");
        QTest::newRow("horizontal 50 mm") << 500 << 0 << false << QLineF(px(100, 600), px(200, 600), px(600, 600), px(200, 600)) << 1.0;
        QTest::newRow("vertical 30 mm bold") << 0 << 300 << true << QLineF(px(100, 600), px(200, 600), px(100, 600), px(500, 600)) << 2.0;
        QTest::newRow("square is horizontal") << 100 << 100 << false << QLineF(px(100, 600), px(200, 600), px(200, 600), px(200, 600)) << 1.0;
    }
    void ruledLines() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, bold);
        QFETCH(QLineF, line);
        QFETCH(qreal, penWidth);
        Sheet s;
        ItemRenderer r(sink);
        TemplateItem item = textItem(100, 200, w);
        item.h = h;
        item.type = QStringLiteral("LINE");
        item.bold = bold;
        // The value "-" is only there to be non-blank; a LINE item records a line and no text.
        QVERIFY(r.printCheckItem(s.canvas, &item, 0, 0, item.name, QStringLiteral("-"), QString()));
        QCOMPARE(s.lines().size(), size_t(1));
        QCOMPARE(s.lines()[0].line, line);
        QCOMPARE(s.lines()[0].width, penWidth);
        QVERIFY(s.texts().empty());
    }

    // Font names resolve to the serif CJK family, except 黑体 and 微软雅黑, which resolve to the sans
    // family. QFontInfo reports the family actually matched, so these rows need those fonts
    // installed. The colour is a decimal number in BBGGRR order: 255 is red, 16711680 (0xFF0000)
    // is blue and 32768 (0x008000) is green. Negative or non-numeric colours give black.
    void fontAndColour_data() {
        QTest::addColumn<QString>("fontName");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("empty font is 宋体, empty colour black") << QString() << QString() << QStringLiteral("Noto Serif CJK SC") << QColor(Qt::black);
        QTest::newRow("黑体 red") << QStringLiteral("黑体") << QStringLiteral("255") << QStringLiteral("Noto Sans CJK SC") << QColor(255, 0, 0);
        QTest::newRow("微软雅黑 blue") << QStringLiteral("微软雅黑") << QStringLiteral("16711680") << QStringLiteral("Noto Sans CJK SC") << QColor(0, 0, 255);
        QTest::newRow("楷体, system colour black") << QStringLiteral("楷体") << QStringLiteral("-2147483640") << QStringLiteral("Noto Serif CJK SC") << QColor(Qt::black);
        QTest::newRow("仿宋, text colour black") << QStringLiteral("仿宋") << QStringLiteral("red") << QStringLiteral("Noto Serif CJK SC") << QColor(Qt::black);
        QTest::newRow("green as BBGGRR") << QStringLiteral("宋体") << QStringLiteral("32768") << QStringLiteral("Noto Serif CJK SC") << QColor(0, 128, 0);
    }
    void fontAndColour() {
        QFETCH(QString, fontName);
        QFETCH(QString, color);
        QFETCH(QString, family);
        QFETCH(QColor, expected);
        Sheet s;
        ItemRenderer r(sink);
        TemplateItem item = textItem();
        item.fontName = fontName;
        item.fontColor = color;
        item.bold = true;
        QVERIFY(r.printCheckItem(s.canvas, &item, 0, 0, item.name, QStringLiteral("中文"), QString()));
        QCOMPARE(s.texts().size(), size_t(1));
        QCOMPARE(QFontInfo(s.texts()[0].font).family(), family);
        QVERIFY(s.texts()[0].font.bold());
        QCOMPARE(s.texts()[0].color, expected);
    }

    // A blank value, a null item pointer or a value of nothing but separators all succeed, drawing
    // nothing and posting no message.
    void nothingToDraw_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("haveRow");
        QTest::newRow("blank value") << QStringLiteral("   ") << true;
        QTest::newRow("no layout row") << QStringLiteral("abc") << false;
        QTest::newRow("only separators") << QStringLiteral("####") << true;
    }
    void nothingToDraw() {
        QFETCH(QString, value);
        QFETCH(bool, haveRow);
        Sheet s;
        ItemRenderer r(sink);
        const TemplateItem item = textItem();
        QVERIFY(r.printCheckItem(s.canvas, haveRow ? &item : nullptr, 0, 0, item.name, value, QStringLiteral("##")));
        QVERIFY(s.texts().empty());
        QVERIFY(sink.messages.empty());
    }

    // splitText keeps empty pieces, including a trailing one; linesOfAValue drops them later. A
    // text without the separator comes back trimmed, and an empty separator returns the text as a
    // single piece.
    void splitText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("trailing separator") << QStringLiteral("a##b##") << QStringLiteral("##") << QStringList{"a", "b", ""};
        QTest::newRow("inner pieces kept as they are") << QStringLiteral(" a ## b ") << QStringLiteral("##") << QStringList{" a ", "b"};
        QTest::newRow("empty inner piece") << QStringLiteral("a####b") << QStringLiteral("##") << QStringList{"a", "", "b"};
        QTest::newRow("no separator") << QStringLiteral(" ab ") << QStringLiteral("##") << QStringList{"ab"};
        QTest::newRow("empty separator") << QStringLiteral("a##b") << QString() << QStringList{"a##b"};
    }
    void splitText() {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(QStringList, pieces);
        QCOMPARE(printing::splitText(text, sep), pieces);
    }

    // An ASCII character counts 1 and a wide character counts 2, so a line holds about 2n units. A
    // wide character that crosses the limit stays on the line: "abc一二" is 3 + 2 + 2 = 7 against 6.
    // A surrogate pair counts as one wide character, so "ab😀" is 4. Empty text gives no lines.
    void breakTextByWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("ten Chinese at 5") << QStringLiteral("一二三四五六七八九十") << 5 << QStringList{"一二三四五", "六七八九十"};
        QTest::newRow("16 ASCII at 5") << QStringLiteral("abcdefghijklmnop") << 5 << QStringList{"abcdefghij", "klmnop"};
        QTest::newRow("fits") << QStringLiteral("一二三四五") << 5 << QStringList{"一二三四五"};
        QTest::newRow("empty") << QString() << 5 << QStringList{};
        QTest::newRow("ends one byte over on a wide character") << QStringLiteral("abc一二三四五") << 3 << QStringList{"abc一二", "三四五"};
        QTest::newRow("mixed") << QStringLiteral("a一b二c三d四") << 2 << QStringList{"a一b", "二c三", "d四"};
        QTest::newRow("a pair of surrogates is one wide character")
            << QStringLiteral("ab😀c😀de") << 2 << QStringList{"ab😀", "c😀d", "e"};
    }
    void breakTextByWidth() {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QStringList, lines);
        QCOMPARE(printing::breakTextByWidth(text, n), lines);
    }

    // The database forms: the item's row read by name, and the box pitch.
    void readsTheRowFromTheDatabase() {
        // The fixture supplies a data folder for the database; when it fails, its error text is
        // reported.
        testsupport::DataFolderFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        QSqlQuery q(db.db());
        // Removes rows for 9001 first, so the inserts cannot meet rows left by an earlier run.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM CKControl WHERE CheckTypeID = 9001")));
        const char* insert =
            "INSERT INTO CKControl (CheckTypeID, CtlName, CtlType, CtlX, CtlY, CtlW, CtlH, CtlFontSize, Align) "
            "VALUES (9001, ?, 'TEXT', ?, 300, 100, 50, 10, '0')";
        // Three TEXT rows that differ only in name and x. The gap between ZDQY (400) and ZDBY
        // (440) is the cell width checked next.
        for (auto [name, x] : {std::pair{"ZDQY", 400}, std::pair{"ZDBY", 440}, std::pair{"ZDNAME", 254}}) {
            QVERIFY(q.prepare(QString::fromLatin1(insert)));
            q.addBindValue(QString::fromLatin1(name));
            q.addBindValue(x);
            QVERIFY(q.exec());
        }
        // The width is the x difference 440 − 400 = 40, and the lower-case names find the
        // upper-case rows. When the second item is missing, the given default of 35 is returned.
        QCOMPARE(printing::getCellsWidth(db.db(), 9001, QStringLiteral("zdQY"), 35, QStringLiteral("zdBY")), 40);
        QCOMPARE(printing::getCellsWidth(db.db(), 9001, QStringLiteral("zdQY"), 35, QStringLiteral("zdSY")), 35);

        Sheet s;
        ItemRenderer r(sink);
        // The database form looks up zdName's row: x 254 becomes 600 px and CtlFontSize becomes
        // the point size 10.
        QVERIFY(r.printCheckItem(s.canvas, db.db(), 9001, 0, 0, QStringLiteral("zdName"), QStringLiteral("Li 88"), QString()));
        // A name with no row succeeds and draws nothing, so allText holds only the first value.
        QVERIFY(r.printCheckItem(s.canvas, db.db(), 9001, 0, 0, QStringLiteral("zdNone"), QStringLiteral("x"), QString()));
        QCOMPARE(s.allText(), QStringLiteral("Li 88"));
        QCOMPARE(qRound(s.texts()[0].baseline.x()), 600);
        QCOMPARE(s.texts()[0].font.pointSize(), 10);
        QVERIFY(sink.messages.empty());
    }
};

QTEST_MAIN(TestItemRenderer)
#include "tst_item_renderer.moc"
