#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "design/row_history.h"

class QUndoStack;

namespace design {

// What the in-form design window keeps of one item control and stores in
// its CKControl row.
struct ScreenItem {
    QString name;          // control name (upper case CtlName)
    QString label;         // NameDict.CtlLabel, the control's hint
    QString kindType;      // NameDict.CtlType, upper case ("" counts as TEXT)
    QString caption;       // a check box's caption
    QRect rect;            // SrcX, SrcY, SrcW, SrcH
    bool hidden = false;   // NeedShow = NeedPrint = 0
    QString defaultValue;  // InitValue
    QString fontName;
    int fontSize = 0;
    bool bold = false, italic = false, underline = false;
};

// The stored row of an item as the position fields show it.
struct ScreenRow {
    int rowId = 0;
    QString type;  // CtlType
    QRect fields;  // position fields: x, y, width, height (clamped to their ranges)
    bool shown = true;
    QString initValue;
    QString fontName;
    int fontSize = 0;
    bool bold = false, italic = false, underline = false;
};

// Ranges of the position fields, pixels.
struct ScreenFieldRanges {
    static constexpr int minX = 5, maxX = 1000;
    static constexpr int minY = 5, maxY = 1000;
    static constexpr int minW = 1, maxW = 1000;
    static constexpr int minH = 1, maxH = 120;
    static QRect clamp(const QRect& r);
};

// A keyboard move or resize of an item control inside the form picture.
struct KeyStep {
    QRect rect;
    QString message;  // for the message label; empty for a resize
    bool handled = false;
};
// key: Qt::Key_Left/Up/Right/Down. Ctrl moves by 1 (Ctrl+Shift by 10) and
// keeps the control 10 pixels inside the picture; Shift alone resizes by 1,
// never below 1.
KeyStep keyStep(const QRect& rect, int key, bool ctrl, bool shift, const QSize& picture);

// Check-item titles as typed → as stored: brackets, quotes, %, *, ? and
// blanks removed, full-width commas made plain. Empty: refused.
QString cleanCheckItemTitles(const QString& text);

// The in-form design of one template's entry controls: reads and stores the
// on-screen places in CKControl, each save one undo step.
class ScreenLayoutEditor : public QObject {
    Q_OBJECT

public:
    enum class Save { Updated, Inserted, Duplicate, Failed, Gone };

    ScreenLayoutEditor(QSqlDatabase db, QUndoStack* undo = nullptr, QObject* parent = nullptr);

    void setTemplate(int templateId) { templateId_ = templateId; }
    int templateId() const { return templateId_; }

    // The item's row; empty when there is none. count gets the number of rows.
    std::optional<ScreenRow> readRow(const QString& name, int* count = nullptr, QString* error = nullptr);
    // Stores the item: updates its one row, inserts one when missing, and
    // refuses duplicate rows. error gets the database's reason.
    Save saveItem(const ScreenItem& item, QString* error = nullptr);
    // The type and title a new row gets.
    static QString newRowType(const ScreenItem& item);
    static QString newRowTitle(const ScreenItem& item, const QString& chosenLabel);

    QString checkBoxs();
    // Stores the cleaned titles; false when the cleaned text is empty.
    bool saveCheckBoxs(const QString& text, QString* error = nullptr);

    bool templateExists();

signals:
    // Undo or redo wrote rows: show what is stored.
    void rowsRestored(bool ok, const QString& error);

private:
    QSqlDatabase db_;
    ChangeRecorder recorder_;
    int templateId_ = 0;
};

// The maintenance console: copies the database into backupDir (a new file
// named by the time) and then runs one statement. false with the reason
// when either fails; nothing runs without a backup.
bool runMaintenanceStatement(QSqlDatabase db, const QString& statement, const QString& backupDir,
                             QString* backupFile = nullptr, QString* error = nullptr);

}  // namespace design
