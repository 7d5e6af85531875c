#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint words AMOUNT: the capital amount text.
// billprint words --boxes N [--pattern P] AMOUNT: one capital digit per box.
int cmdWords(QStringList args, QTextStream& out, QTextStream& err);

}  // namespace shell
