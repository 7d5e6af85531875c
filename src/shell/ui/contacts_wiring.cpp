/*
 * Creates the address book's shared services once, in an object parented to the main window, and
 * wires them into the main window's commands and the bill windows' hooks. The environment holds
 * the grid helpers, the contact services pointing at the main window's database, settings, message
 * sink and lookups, and the launcher that opens the address book. The bill hooks are only set when
 * a bill environment is already a child of the main window, so wireBillWindows() must run first;
 * otherwise they are silently skipped.
 */
#include "shell/ui/contacts_wiring.h"

#include <QAction>
#include <QMdiArea>

#include "batch/ui/spreadsheet_import_window.h"
#include "bills/ui/bill_environment.h"
#include "contacts/ui/goods_window.h"
#include "contacts/ui/address_book.h"
#include "contacts/ui/grid_helpers.h"
#include "shell/ui/main_window.h"

namespace shell {

namespace {

// What the address book keeps for the whole run, owned by the main window.
class ContactsEnvironment : public QObject {
public:
    // Members are built in declaration order, so the grid helpers and services exist before the
    // launcher is constructed from the services.
    ContactsEnvironment(MainWindow& main)
        : QObject(&main), grids(main.settings(), main.messages()), launcher(services) {
        // The object name lets this child be found by name among the main window's children.
        setObjectName(QStringLiteral("ContactsEnvironment"));
        services.db = &main.database();
        services.settings = &main.settings();
        services.sink = &main.messages();
        services.grids = &grids;
        services.lookups = &main.lookups();
        MainWindow* m = &main;
        // A bill window counts as open when the MDI area has any sub-window.
        services.billWindowOpen = [m] { return !m->mdiArea()->subWindowList().isEmpty(); };
        // Closing goes through the "m_CloseALL" action, so its own handler runs; nothing happens
        // without that action.
        services.closeAllBillWindows = [m] {
            if (QAction* a = m->menuAction(QStringLiteral("m_CloseALL"))) a->trigger();
        };
        // Offered only when the command is both enabled and visible.
        services.remittanceOffered = [m] {
            const QAction* a = m->menuAction(QStringLiteral("m_new_JWH"));
            return a && a->isEnabled() && a->isVisible();
        };
    }

    grid::GridHelpers grids;
    contacts::ContactServices services;
    contacts::PersonManageLauncher launcher;
};

}  // namespace

grid::GridHelpers* wireContactWindows(MainWindow& main) {
    auto* env = new ContactsEnvironment(main);
    MainWindow* m = &main;
    env->services.openImport = [env](QWidget* parent) {
        batch::ui::openSpreadsheetImport(*env->services.db, *env->services.settings, *env->services.sink,
                                         batch::ImportScene::AddressBook, parent);
    };
    // One goods opener shared by the menu command and the bill windows.
    auto manageGoods = [env](QWidget* parent) {
        contacts::ui::openGoodsWindow(env->services.db->db(), *env->services.sink, &env->grids, parent);
    };
    main.enableCommand(QStringLiteral("mGoodMng"), [manageGoods, m] { manageGoods(m); });
    main.enableCommand(QStringLiteral("PersonalInfoManage"), [env, m] { env->launcher.openAll(m); });
    main.enableCommand(QStringLiteral("tbSelfComp"),
                       [env, m] { env->launcher.openUnitType(m, contacts::kOwnUnit); });
    main.enableCommand(QStringLiteral("tbCustomerComp"),
                       [env, m] { env->launcher.openUnitType(m, contacts::kOtherUnit); });

    // Without a bill environment the pickers and the save-party hook stay unset.
    if (auto* bills = main.findChild<bills::ui::BillEnvironment*>()) {
        bills::ui::BillContext& ctx = bills->context();
        ctx.fetchOnePerson = [env](QWidget* parent, const QString& unitType, const QString& title) {
            return contacts::fetchOnePerson(env->services, parent, unitType, title);
        };
        ctx.fetchPersons = [env](QWidget* parent, const QString& unitType, const QString& title) {
            return contacts::fetchPersons(env->services, parent, unitType, title);
        };
        ctx.editPersonFromBill = [env](QWidget* parent, const contacts::TPerson& party) {
            contacts::editPersonFromBill(env->services, parent, party);
        };
        ctx.manageGoods = manageGoods;
    }
    // The helpers belong to the environment, so they live as long as the main window.
    return &env->grids;
}

}  // namespace shell
