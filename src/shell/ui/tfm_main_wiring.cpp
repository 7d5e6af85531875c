// Where the windows of the other subsystems join the main window's menu.
// Each window adds its own few lines below (see the comment in tfm_main.h);
// a command that nobody wires stays in the menu, disabled.

#include "shell/ui/tfm_main.h"

#include <QPointer>
#include <memory>

#include "shell/ui/bill_wiring.h"
#include "shell/ui/contacts_wiring.h"
#include "shell/ui/currency_window.h"
#include "shell/ui/dictionary_window.h"
#include "shell/ui/province_window.h"

namespace shell {

void Tfm_Main::wireWindows() {
    // Bill windows and the printer (bill_wiring.cpp).
    wireBillWindows(*this);
    // The address book, its picker for the bill windows (contacts_wiring.cpp).
    wireContactWindows(*this);

    // Dictionaries, currencies, province codes: created on first use, kept.
    auto dm = std::make_shared<QPointer<Tfm_DMConfig>>();
    enableCommand(QStringLiteral("BaseSet"), [this, dm] {
        if (!*dm) *dm = new Tfm_DMConfig(database(), &messages(), this);
        (*dm)->loadFor(currentCheckTypeId());
        (*dm)->exec();
    });
    auto coins = std::make_shared<QPointer<TfrmCom>>();
    enableCommand(QStringLiteral("N21"), [this, coins] {
        if (!*coins) *coins = new TfrmCom(database(), &messages(), this);
        (*coins)->exec();
    });
    auto codes = std::make_shared<QPointer<TfrmSsSet>>();
    enableCommand(QStringLiteral("MenuSsSet"), [this, codes] {
        if (!*codes) *codes = new TfrmSsSet(database(), &messages(), this);
        (*codes)->exec();
    });
}

}  // namespace shell
