/*
 * Builds a Canvas from an open print target and keeps one process-wide factory that opens the
 * system printer.
 */
#include "printing/print_target.h"

namespace printing {

namespace {
// The function-local static is built on first use, so registering an opener never depends on the
// order in which globals are initialised.
SystemPrinterOpener& opener() {
    static SystemPrinterOpener o;
    return o;
}
}  // namespace

Canvas PrintTarget::canvas() {
    Canvas c;
    // When no document is open, the canvas keeps its defaults: a null painter and zeros.
    if (!isPrinting()) return c;
    c.painter = painter();
    c.dpiX = dpiX();
    c.dpiY = dpiY();
    const QPoint off = physicalOffset();
    c.offsetX = off.x();
    c.offsetY = off.y();
    return c;
}

void setSystemPrinterOpener(SystemPrinterOpener o) { opener() = std::move(o); }

std::unique_ptr<PrintTarget> openSystemPrinter() {
    // An empty std::function gives null instead of throwing bad_function_call.
    return opener() ? opener()() : nullptr;
}

}  // namespace printing
