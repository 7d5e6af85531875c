// Where the windows of the other subsystems join the main window's menu.
// Each window adds its own few lines below (see the comment in main_window.h);
// a command that nobody wires stays in the menu, disabled.

#include "shell/ui/main_window.h"

#include <QPointer>
#include <memory>

#include "shell/ui/backup_wiring.h"
#include "shell/ui/bill_wiring.h"
#include "shell/ui/contacts_wiring.h"
#include "shell/ui/currency_window.h"
#include "shell/ui/dictionary_window.h"
#include "shell/ui/province_window.h"
#include "shell/ui/template_wiring.h"
#include "shell/ui/user_wiring.h"

namespace shell {

void MainWindow::wireWindows() {
    // Bill windows and the printer (bill_wiring.cpp).
    bills::ui::BillEnvironment* bills = wireBillWindows(*this);
    // Template management, packages and the schema upgrade (template_wiring.cpp).
    wireTemplateWindows(*this, *bills);
    // The address book, its picker for the bill windows (contacts_wiring.cpp).
    wireContactWindows(*this);
    // Users, login and the operator switch (user_wiring.cpp).
    wireUserWindows(*this);
    // The daily copy of the database, "备份数据库…" and "从备份恢复…" (backup_wiring.cpp).
    wireBackups(*this);

    // Dictionaries, currencies, province codes: created on first use, kept.
    auto dm = std::make_shared<QPointer<DictionaryWindow>>();
    enableCommand(QStringLiteral("BaseSet"), [this, dm] {
        if (!*dm) *dm = new DictionaryWindow(database(), &messages(), this);
        (*dm)->loadFor(currentCheckTypeId());
        (*dm)->exec();
    });
    auto coins = std::make_shared<QPointer<CurrencyWindow>>();
    enableCommand(QStringLiteral("N21"), [this, coins] {
        if (!*coins) *coins = new CurrencyWindow(database(), &messages(), this);
        (*coins)->exec();
    });
    auto codes = std::make_shared<QPointer<ProvinceWindow>>();
    enableCommand(QStringLiteral("MenuSsSet"), [this, codes] {
        if (!*codes) *codes = new ProvinceWindow(database(), &messages(), this);
        (*codes)->exec();
    });
}

}  // namespace shell
