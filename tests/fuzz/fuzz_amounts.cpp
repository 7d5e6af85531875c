// Amount texts as a clerk or a values file types them: the number clean-up,
// the capital words and the digit boxes.
#include <cstddef>
#include <cstdint>

#include "printing/amount_words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int boxes = data[0] % 20;
    static const char* patterns[] = {"0", "0.0", "0.00", ""};
    const QString pattern = QString::fromLatin1(patterns[data[1] % 4]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    printing::normalizeNumberText(text);
    printing::isNumberText(text);
    printing::isIntegerText(text);
    bool ok = false;
    printing::getStandardChineseJEDX(text, &ok);
    printing::getChineseDigitCells(text, boxes, pattern);
    return 0;
}
