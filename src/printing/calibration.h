#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "printing/print_target.h"

namespace platform {
class IniFile;
class MessageSink;
}  // namespace platform
namespace templates {
class Catalog;
}

namespace printing {

class PrintService;

// Ranges of the calibration fields (offsets and paper in 0.1 mm, the
// fill-in area in screen pixels). A value outside is clamped when read.
struct FieldRange {
    int min;
    int max;
    int clamp(int v) const { return v < min ? min : (v > max ? max : v); }
};
inline constexpr FieldRange kMoveRange{-3000, 3000};
inline constexpr FieldRange kTWidthRange{300, 1200};
inline constexpr FieldRange kTHeightRange{200, 900};
inline constexpr FieldRange kPWidthRange{300, 3000};
inline constexpr FieldRange kPHeightRange{200, 3000};

// The global settings of one template as the calibration window edits them.
struct CalibrationValues {
    int xMove = 0;
    int yMove = 0;
    int tWidth = 780;
    int tHeight = 420;
    int pWidth = 2300;
    int pHeight = 1270;
    bool landscape = false;  // HVPrint "1"
};

// A whole number typed into a field: blanks and points are dropped; empty
// or not a number gives nullopt; the rest is clamped to the range.
std::optional<int> readField(const QString& text, FieldRange range);
// "=" + |tenths| ÷ 100 + "厘米": 160 and -160 both give "=1.6厘米".
QString centimetreText(int tenths);
// HVPrint as the windows read it: empty or "0" portrait, anything else landscape.
bool isLandscapeCode(const QString& hvPrint);

// CKTypeTable as the calibration window reads and writes it.
class CalibrationStore {
public:
    explicit CalibrationStore(QSqlDatabase db) : db_(db) {}

    struct Entry {
        int id = 0;
        QString name;  // TypeName
    };
    // Enabled templates (Visiable = "启用") by TypeName, blank names skipped;
    // nullopt with the reason when the query failed.
    std::optional<std::vector<Entry>> listTemplates(QString* error = nullptr) const;

    enum class Load { Found, Missing, Failed };
    // The row whose TypeName equals the name (trimmed). Paper columns that a
    // database lacks read as 2300 × 1270.
    Load load(const QString& typeName, int* id, QString* fullName, CalibrationValues* values,
              QString* error = nullptr) const;
    Load loadById(int id, QString* fullName, CalibrationValues* values, QString* error = nullptr) const;

    // Rows changed (0 or 1), or -1 with the reason. Values are clamped
    // before they are written; HVPrint becomes "0" or "1".
    int save(int id, const CalibrationValues& values, QString* error = nullptr) const;

    // The printer parameter window's apply: every template, hidden ones too.
    // Rows changed, or -1 with the reason.
    int applyToAll(int xMove, int yMove, bool landscape, QString* error = nullptr) const;

    // A printer's own error moves every template it prints alike: adds
    // dx, dy (clamped) to the offset of every template, hidden ones too,
    // fed in the given direction (an error measured on a landscape feed
    // lies along other axes of a portrait one). Rows changed, or -1 with
    // the reason; nothing changes on failure.
    int shiftSameFeed(int dx, int dy, bool landscape, QString* error = nullptr) const;

private:
    bool hasPaperColumns() const;
    QSqlDatabase db_;
};

// Printer presets and the last applied setting in Config.ini.
struct PrinterPreset {
    QString model;
    QString x, y, direction, board, image;  // as stored; empty when missing
};
struct PrinterUse {
    QString model;
    QString printerName;
    std::optional<QString> x, y;
    QString direction, board;
};
class PrinterPresets {
public:
    explicit PrinterPresets(platform::IniFile& ini) : ini_(ini) {}
    // Model names of section PrinterWeKnow; the single entry
    // "没有预选打印机配置" when the key is missing.
    QStringList models() const;
    PrinterPreset preset(const QString& model) const;
    // The last applied model (empty model when none).
    PrinterUse lastUse() const;
    // Writes the printeruse keys; false when the file could not be written.
    bool writeUse(const PrinterUse& use);

private:
    platform::IniFile& ini_;
};
inline const QString kNoPresets = QStringLiteral("没有预选打印机配置");
// "横向" → "1", "纵向" → "0", anything else nullopt.
std::optional<QString> directionCode(const QString& text);

// The calibration sheet: millimetre scales along the top and left edges of
// the paper and labelled cross marks every 5 cm, drawn at the template's
// offset exactly as an item would be, plus a small corner mark where each
// printable item of the template starts. Laid on the form, the marks show
// how far the print must move.
struct SheetMark {
    int x = 0, y = 0;  // 0.1 mm on the paper, before the offset
};
std::vector<SheetMark> sheetCrosses(int paperW, int paperH);
bool drawCalibrationSheet(const Canvas& canvas, int paperW, int paperH, int xMove, int yMove,
                          const std::vector<SheetMark>& itemCorners, QString* error = nullptr);
// Prints the sheet for a template through the print service (orientation,
// paper, offset of the template). Messages go to the service's sink.
bool printCalibrationSheet(PrintService& service, templates::Catalog& catalog, int templateId);

}  // namespace printing
