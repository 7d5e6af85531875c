#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint recognize: one order text from standard input → one JSON object
// of its fields. --jsonl: JSON lines {"id","text"} in, {"id","fields"} out.
int cmdRecognize(QStringList args, QTextStream& out, QTextStream& err);

}  // namespace shell
