#pragma once

namespace templates {

// The values a template may hold: what the program's own editors accept
// (the print designer, the paper size, the calibration window) and what the
// shipped templates hold. Lengths on paper in 0.1 mm, screen places in
// pixels.
struct ValueRange {
    int min;
    int max;
    constexpr bool contains(long long v) const { return v >= min && v <= max; }
};

struct TemplateLimits {
    static constexpr ValueRange kMove{-3000, 3000};       // XMove, YMove
    static constexpr ValueRange kFormWidth{300, 1200};    // TWidth
    static constexpr ValueRange kFormHeight{200, 900};    // THeight
    static constexpr ValueRange kPaperWidth{1, 3000};     // PWidth, at most 30 cm
    static constexpr ValueRange kPaperHeight{1, 3200};    // PHeight, at most 32 cm
    static constexpr ValueRange kFlag{0, 1};              // HVPrint, NeedPrint, NeedShow, Bold …

    static constexpr ValueRange kItemX{0, 3000};          // CtlX, CtlW, CtlH
    static constexpr ValueRange kItemY{0, 3200};          // CtlY
    static constexpr ValueRange kLineHeight{25, 200};     // CtlLH
    static constexpr ValueRange kFontSize{6, 20};         // CtlFontSize, BreakFontSize
    static constexpr ValueRange kBreakNum{1, 200};        // BreakNum, characters
    static constexpr ValueRange kPitch{20, 200};          // FitParam, character pitch
    static constexpr ValueRange kScreenX{0, 1200};        // SrcX, SrcW: inside the widest form
    static constexpr ValueRange kScreenY{0, 900};         // SrcY, SrcH: inside the highest form
};

}  // namespace templates
