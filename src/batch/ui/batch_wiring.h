#pragma once

#include <QString>
#include <functional>

namespace bills::express::ui {
class ExpressSlipWindow;
}

namespace batch::ui {

class AddressRecognizerWindow;
class BatchPrintWindow;

// Enables the express slip window's "批量打印" and "地址串识别(&W)": the batch
// list and the recogniser, each created on first use and kept with the
// express window. openVendorPage (path and query) serves the batch list's
// help link to the vendor's site.
void wireExpressWindow(bills::express::ui::ExpressSlipWindow* express,
                       std::function<void(const QString& pathAndQuery)> openVendorPage = {});

// The kept windows of an express window (created when missing).
BatchPrintWindow* batchListOf(bills::express::ui::ExpressSlipWindow* express);
AddressRecognizerWindow* recognizerOf(bills::express::ui::ExpressSlipWindow* express);

}  // namespace batch::ui
