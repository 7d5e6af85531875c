#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace templates {

// One layout of a paper form, in tenths of a millimetre from the paper's
// top-left corner. The same layout fills the template's CKControl rows (entry
// control on screen, print place) and draws the form's background picture,
// so a box on the picture, the control over it and the printed value meet.
//
// Written as text, one element per line ('#' starts a comment, '~' in a word
// stands for a blank):
//   paper #RRGGBB | ink #RRGGBB      colours of the picture
//   font N | capfont N               default item / caption size in points
//   rect x y w h [pen=N]             frame (pen in 0.1 mm)
//   hl x y w [pen=N] | vl x y h      ruled lines
//   text x y w h TEXT [pt=N] [a=l|c|r] [b]   ('|' in TEXT breaks the line)
//   head x y w h TEXT [pt=N] [b]     framed table heading, centred
//   field NAME x y w h [opts]        an item's box, nothing drawn
//   cell x y w h CAPTION NAME [opts] [cap=top]
//                                    framed cell with its caption; NAME "-"
//                                    for a caption-only cell
//   boxes NAME x y n pitch h [units=A,B,..] [opts]
//                                    n cells printed at a fixed pitch
//   fig SUFFIX x y cellw h [units] [opts]
//                                    the eleven figure boxes ZD{YY..F}SUFFIX
//   dx x y cellw unitw h [opts]      the eleven capital boxes ZDDX{YY..F}
//   check N x y CAPTION [opts]       check item DEFCHECKN with its caption
//   line NAME x y w h [pen=N]        ruled line that is itself a LINE item
//   each A..B Y0 DY ELEMENT          ELEMENT for n = A..B with '$' replaced
//                                    by n and '@' by Y0 + (n - A) * DY
// Item options: f=N font, bf=N break font, lh=N line height, bn=N|auto
// characters per line, fit=N pitch, a=l|c|r, b bold, init=TEXT, hide.
struct LayoutField {
    QString name;  // CtlName, upper case
    QString type;  // "LINE" for line items, else empty (the kind's type)
    int x = 0, y = 0, w = 0, h = 0;
    int fontSize = 10;
    int breakFontSize = 9;
    int lineHeight = 45;
    QString fitParam;
    QString breakNum;
    QString align = QStringLiteral("0");
    bool bold = false;
    bool show = true;
    QString initValue;
};

struct LayoutDrawing {
    enum Kind { Rect, Line, Text } kind = Rect;
    int x = 0, y = 0, w = 0, h = 0;
    int pen = 3;
    QString text;
    double pt = 9;
    int align = 0;  // 0 left, 1 centre, 2 right
    bool bold = false;
};

struct FormLayout {
    int paperWidth = 0, paperHeight = 0;  // 0.1 mm
    QColor paper = QColor(255, 255, 255);
    QColor ink = QColor(0, 0, 0);
    std::vector<LayoutField> fields;
    std::vector<LayoutDrawing> drawing;
    // Captions of the check items by number (DEFCHECK0 first); empty where
    // the layout has none.
    QStringList checkTitles;

    const LayoutField* field(const QString& name) const;
};

// Parses a layout text. Unknown words, bad numbers and an item placed twice
// are errors.
bool parseLayout(const QString& text, int paperWidth, int paperHeight, FormLayout* out,
                 QString* error);

// Screen pixels at true size (96 dots per inch) of a length in 0.1 mm.
int tenthMmToScreen(int tenthMm);

// The background picture at true screen size. Captions are drawn only when a
// GUI application is running (fonts need one); frames and boxes always.
QImage drawFormPicture(const FormLayout& layout);

}  // namespace templates
