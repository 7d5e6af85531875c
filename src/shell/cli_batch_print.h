#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint batch-print --pdf OUT.pdf [--template ID_OR_FULL_NAME]
//                       [--rows all|unprinted] [--data-dir DIR]
// The batch receiver list as express slips, one page per row; the printed
// rows are marked printed.
int cmdBatchPrint(QStringList args, QTextStream& out, QTextStream& err);

}  // namespace shell
