#include "shell/ui/bill_wiring.h"

#include "bills/receipts/ui/tfm_check_receipts.h"
#include "bills/ui/bill_environment.h"
#include "printing/print_job.h"
#include "shell/ui/tfm_main.h"

namespace shell {

bills::ui::BillEnvironment* wireBillWindows(Tfm_Main& main) {
    auto* env = new bills::ui::BillEnvironment(main.database(), main.settings(), main.messages(), main.lookups(),
                                               nullptr, &main);
    bills::ui::BillContext& ctx = env->context();
    ctx.setCurrentTemplateId = [&main](int id) { main.setCurrentCheckTypeId(id); };

    // One printer list and set-up dialog for the whole program.
    Tfm_Main::PrinterHooks hooks;
    hooks.installedPrinters = [env] { return env->print().printerNames(); };
    hooks.setupDialog = [env](Tfm_Main&) {
        env->print().PrinterConfig();
        return env->print().printerReady;
    };
    main.setPrinterHooks(hooks);
    main.addStartupStep([env](Tfm_Main&) { env->print().setDefaultPrinter(QString()); });

    main.setBillWindowFactory(QStringLiteral("m_new_Receipts"), [env](Tfm_Main& m) -> QWidget* {
        auto* w = new bills::receipts::ui::TfmCheckReceipts(env->context(), &m);
        if (!w->FormCreate()) {
            delete w;
            return nullptr;
        }
        return w;
    });
    return env;
}

}  // namespace shell
