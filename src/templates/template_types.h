#pragma once

#include <QString>
#include <vector>

namespace templates {

// One CKTypeTable row.
struct TemplateInfo {
    int id = 0;                  // CheckTypeID
    QString firstName;           // TypeFirstName: the bill kind, e.g. "快递单"
    QString describe;            // TypeDescribe
    QString fullName;            // TypeName: firstName + "（" + describe + "）"
    QString imgFile;             // ImgFile, a plain file name under Image/
    QString iniFile;             // IniFile: layout cache name, empty when it must be rebuilt
    int xMove = 0, yMove = 0;    // global print offset, 0.1 mm
    int tWidth = 0, tHeight = 0; // form area on screen, pixels
    int pWidth = 0, pHeight = 0; // paper, 0.1 mm
    int hvPrint = 0;             // 0 portrait feed, 1 landscape
    QString visiable;            // "启用" / "停用隐藏"
    QString isDefault;           // "默认" or other
    QString isCommon;            // "是" / "否"
    int showOrd = 0;
    QString checkBoxs;           // comma-separated captions of the free check items
    int inputBgColor = 0, inputFtColor = 0;
    QString preImgUrl;
};

// One CKControl row: where an item's entry control sits and how it prints.
struct TemplateItem {
    int rowId = 0;            // ID
    int templateId = 0;       // CheckTypeID
    QString name;             // CtlName, upper case
    QString label;            // CtlCName
    QString type;             // CtlType: TEXT (also empty), LABEL, CHECKBOX, LINE, IMAGE, SHAPE
    int x = 0, y = 0;         // CtlX, CtlY: print place, 0.1 mm, before the template offset
    int w = 0, h = 0;         // CtlW, CtlH, 0.1 mm
    int lineHeight = 0;       // CtlLH, 0.1 mm
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // entry control, pixels
    bool needShow = true;     // NeedShow
    bool needPrint = true;    // NeedPrint
    QString fontName;         // CtlFontName
    int fontSize = 0;         // CtlFontSize, points
    QString fontColor;        // CtlFontColor, decimal 0x00BBGGRR
    int breakFontSize = 0;    // BreakFontSize
    bool bold = false, italic = false, underline = false;
    QString fitParam;         // FitParam: pitch in 0.1 mm, empty for normal text
    QString breakNum;         // BreakNum: characters per line, empty for none
    QString initValue;        // InitValue
    int showOrd = 0;          // ShowOrd
    QString align;            // "0" left, "1" centre, "2" right
};

// One NameDict row: an item of a bill kind.
struct KindItem {
    int rowId = 0;
    QString kindName;   // CheckTypeName
    QString name;       // CtlName
    QString label;      // CtlLabel
    QString data;       // CtlData: sample text
    QString type;       // CtlType
    bool printItem = true;
    int showOrd = 0;
    QString groups;
};

}  // namespace templates
