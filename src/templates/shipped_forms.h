#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace templates {

// A template the program ships: its CKTypeTable facts and the layout text
// (see form_layout.h) that gives its items and draws its picture.
struct ShippedTemplate {
    int id;
    QString kind;
    QString describe;
    int paperWidth, paperHeight;  // 0.1 mm
    QString imgFile;
    bool isDefault;
    bool isCommon;
    int showOrd;
    QString layout;
    // Template options stored in DMTable.
    std::vector<std::pair<QString, QString>> options;
};

const std::vector<ShippedTemplate>& shippedTemplates();

// Layout of "dhd_default.jpg", the picture of a template without its own.
QString defaultPictureLayout();
inline constexpr int kDefaultPictureWidth = 2300;
inline constexpr int kDefaultPictureHeight = 1270;

}  // namespace templates
