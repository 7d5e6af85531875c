// The values file of `billprint print`: the JSON parser, then our own scan
// for the literal text of numbers.
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>

#include "shell/cli_print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // The scan runs on valid JSON objects only, as the command runs it.
    if (pe.error == QJsonParseError::NoError && doc.isObject()) shell::numberLiterals(json);
    return 0;
}
