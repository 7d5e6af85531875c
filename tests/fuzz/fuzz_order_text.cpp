// Pasted order texts: the address recogniser.
#include <cstddef>
#include <cstdint>

#include "batch/order_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The results are dropped; only recognising the text and building an address line from its
    // fields are exercised.
    const batch::OrderFields f = batch::recognizeOrderText(text);
    batch::addressLine(f, true);
    return 0;
}
