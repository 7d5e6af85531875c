#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "design/row_history.h"
#include "templates/template_types.h"

class QUndoStack;

namespace platform {
class MessageSink;
}

namespace design {

// One printable item as the print-layout designer shows it.
struct DesignerItem {
    templates::TemplateItem row;  // the CKControl row; w and h filled in when stored as 0
    QString label;                // NameDict.CtlLabel
    QString data;                 // NameDict.CtlData (test text)
    QString groups;               // NameDict.Groups
    int showOrd = 0;              // NameDict.ShowOrd
    // InitValue, else the test text, else the label; empty: not drawn.
    QString text() const;
    // The row as the renderer draws it in the designer: a pitch of 2.5 mm or
    // less does not spread the text.
    templates::TemplateItem drawingRow() const;
};

// The template's paper, 0.1 mm.
struct DesignerPaper {
    int width = 2300;
    int height = 1270;
    QString imgFile;
};

// Screen pixels at the designer's 100 % zoom, as the form's on-screen sizes
// are kept, to tenths of a millimetre.
int screenPixelsToTenths(int pixels);

// The print layout of one template: every change goes to its CKControl
// rows at once and becomes one step of the undo history (when a stack is
// given). Status lines go to status(); failures to the message sink.
class PrintLayoutEditor : public QObject {
    Q_OBJECT

public:
    // Columns the property fields write, with their limits.
    enum class Field { X, Y, W, H, FontSize, BreakNum, BreakFontSize, LineHeight, AveWidth };
    enum class Batch {
        AlignLeft,
        AlignRight,
        AlignTop,
        AlignBottom,
        WidestWidth,
        HighestHeight,
        NarrowestWidth,
        LowestHeight,
        Widen,
        Narrow,
        Heighten,
        Shorten,
        FontSize,
        FontName,
    };
    enum class Axis { Horizontal, Vertical };

    PrintLayoutEditor(QSqlDatabase db, platform::MessageSink& sink, QUndoStack* undo = nullptr,
                      QObject* parent = nullptr);

    // Chooses the template; false with "没有找到对应的单据信息~" when it has
    // no bill kind.
    bool setCheckTypeID(int templateId);
    int templateId() const { return templateId_; }
    QString kindName() const { return kindName_; }
    QString fullName() const { return fullName_; }
    // True while the template is still stored; when it is gone the editor
    // says so once, emits templateGone() and writes nothing.
    bool templateExists();

    DesignerPaper loadPaper();
    // Every printable item in descending ShowOrd; an item whose CtlW or CtlH
    // is 0 gets them from its on-screen size, stored.
    std::vector<DesignerItem> loadAllItems();
    // One item (printed items only); empty when it is not there.
    std::optional<DesignerItem> loadItem(const QString& name);
    // The label of an item of the kind; "错误" when the kind has none.
    QString itemLabel(const QString& name);

    // Limits of a field (the top depends on the paper height).
    std::pair<int, int> fieldRange(Field f) const;
    static QString fieldCaption(Field f);
    // Writes one column; refuses values outside the field's limits.
    bool setField(const QString& name, Field f, int value);
    // Writes one column of the item when its stored text differs.
    bool writeColumn(const QString& name, const QString& column, const QVariant& value);
    // The position and size together ("【保存项目设置】", end of a drag).
    bool saveGeometry(const QString& name, int x, int y, int w, int h);
    // Moves every named item by (dx, dy); one update per item.
    bool moveItems(const QStringList& names, int dx, int dy);
    // A batch command on the selection (in selection order). step is used by
    // the +/- commands, fontSize / fontName by the font pages.
    int batch(Batch op, const QStringList& names, int step = 0, int fontSize = 11,
              const QString& fontName = QString());
    // Base of the first item, then increment more for each further one.
    int distribute(const QStringList& names, Axis axis, int increment);
    // Paper size from centimetre texts; false with the refusal said.
    bool savePaper(const QString& widthCm, const QString& heightCm);
    // NameDict.CtlData of the kind's item.
    bool updateTestData(const QString& name, const QString& text);

    // Distinct groups of the kind, and the items ("label=name") a group text
    // selects: a text with "*" matches labels with "*" for any characters.
    QStringList groups();
    QStringList itemsOfGroup(const QString& text);

    QUndoStack* undoStack() const { return undo_; }

signals:
    void status(const QString& text);
    // Rows changed behind the window's back (undo, redo): redraw them.
    void itemsChanged(const QStringList& names);
    void paperChanged();
    void templateGone();

private:
    bool writable();
    std::vector<RowScope> controlScope(const QStringList& names) const;
    QString inList(int n) const;
    void undoApplied(bool ok, const QString& error);
    std::optional<int> aggregate(const QString& fn, const QString& column, const QStringList& names);

    QSqlDatabase db_;
    platform::MessageSink& sink_;
    QUndoStack* undo_;
    ChangeRecorder recorder_;
    int templateId_ = 0;
    QString kindName_;
    QString fullName_;
    int paperHeight_ = 1270;
    bool gone_ = false;
    QStringList lastChanged_;
};

}  // namespace design
