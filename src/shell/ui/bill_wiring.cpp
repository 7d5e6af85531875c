/*
 * Builds the bill environment and joins it to the main window: the program-wide printer hooks, the
 * menu commands for history, design mode, calibration and printer binding, and the factories that
 * create the four bill windows. The environment is parented to the main window, and every lambda
 * here captures the main window by reference and the environment by pointer, so both live as long
 * as the window that holds the commands. The history, design and calibration contexts are built
 * anew on each call from the main window and the environment, so hooks set on the bill context
 * later are picked up. The default printer is bound by a start-up step, deferred to the event
 * loop.
 */
#include "shell/ui/bill_wiring.h"

#include <QTimer>

#include "batch/ui/batch_wiring.h"
#include "bills/export_invoice/ui/export_invoice_window.h"
#include "bills/express/ui/express_slip_window.h"
#include "bills/freight_invoice/ui/freight_invoice_window.h"
#include "bills/history/ui/bill_history_window.h"
#include "bills/receipts/ui/receipt_window.h"
#include "bills/ui/bill_environment.h"
#include "design/ui/form_design_window.h"
#include "platform/desktop.h"
#include "printing/print_job.h"
#include "printing/ui/calibration_window.h"
#include "printing/ui/printer_binding_window.h"
#include "shell/ui/main_window.h"
#include "shell/users.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace shell {

namespace {

// The command that opens a bill window, by the window's name.
QString billCommand(const QString& windowName) {
    // An unknown window name gives an empty command, which finds neither an action nor a factory.
    if (windowName == QLatin1String("TfmCheckReceipts")) return QStringLiteral("m_new_Receipts");
    if (windowName == QLatin1String("TfmCheckKDD")) return QStringLiteral("m_new_kdd");
    if (windowName == QLatin1String("TfmCheckCKSP")) return QStringLiteral("m_new_CKSP");
    if (windowName == QLatin1String("TfmCheckIVIntel")) return QStringLiteral("m_new_IVIntel");
    return {};
}

QWidget* openBill(MainWindow& main) {
    // subWindowList() lists in creation order by default, so this is the widget of the oldest
    // sub-window; null when none is open.
    const auto subs = main.mdiArea()->subWindowList();
    return subs.isEmpty() ? nullptr : subs.first()->widget();
}

// The history windows reach the bill windows through the main window.
bills::history::ui::HistoryContext historyContext(MainWindow& main, bills::ui::BillEnvironment& env) {
    // The services are copied from the bill context at the time of the call, so hooks assigned
    // after wiring, such as the person picker, are included.
    const bills::ui::BillContext& bill = env.context();
    bills::history::ui::HistoryContext h;
    h.db = bill.db;
    h.settings = bill.settings;
    h.sink = bill.sink;
    h.catalog = bill.catalog;
    h.persons = bill.persons;
    h.fetchOnePerson = bill.fetchOnePerson;
    h.askValue = bill.askValue;
    h.vendorSite = [&main] { return main.core().vendorSite(); };
    h.productParams = [&main] { return main.core().getProductInfoUrlParam(); };
    h.openBillWindow = [&main] { return openBill(main); };
    h.closeAllBillWindows = [&main] { main.mdiArea()->closeAllSubWindows(); };
    // Available only when the command has an action and a factory, and the action is enabled or
    // hidden.
    h.billWindowAvailable = [&main](const QString& windowName) {
        const QString command = billCommand(windowName);
        const QAction* a = main.menuAction(command);
        // A hidden command reads as disabled; its window is there all the same.
        return a && main.hasBillWindowFactory(command) && (a->isEnabled() || !a->isVisible());
    };
    // Opens the window through its command, then hands it back only if the first sub-window is a
    // bill frame of the requested kind; otherwise null.
    h.newBillWindow = [&main](const QString& windowName) -> bills::ui::BillFormFrame* {
        if (!main.openBillWindow(billCommand(windowName))) return nullptr;
        auto* frame = qobject_cast<bills::ui::BillFormFrame*>(openBill(main));
        return frame && frame->kind().windowName == windowName ? frame : nullptr;
    };
    return h;
}

// Whether someone logged in as an administrator: only then is the
// maintenance console there at all.
bool currentUserIsAdministrator(MainWindow& main) {
    // Both a non-empty user name and the administrator role are needed.
    return !main.core().currentUserName.isEmpty() && main.core().currentRoleName == AdministratorRole;
}

// The in-form design mode for a template (0: the current one), modal.
void runDesignMode(MainWindow& main, bills::ui::BillEnvironment& env, int templateId) {
    design::ui::FormDesignContext c;
    c.db = &main.database();
    c.sink = &main.messages();
    c.settings = &main.settings();
    c.catalog = &env.catalog();
    c.cache = &env.cache();
    c.print = &env.print();
    // The current template is read when the designer asks, not when the context is built.
    c.currentTemplateId = [&main] { return main.currentCheckTypeId(); };
    c.isAdministrator = [&main] { return currentUserIsAdministrator(main); };
    c.openCalibration = [&main, &env](QWidget* parent, int id) {
        printing::ui::openCalibrationWindow(calibrationContext(main, env), parent, id);
    };
    c.askValue = env.context().askValue;
    // The window lives on the stack and is modal, so it is gone when this returns; it runs only if
    // it could open the template.
    design::ui::FormDesignWindow w(c, &main);
    if (w.openFor(templateId)) w.exec();
}

// A page of the vendor's site with the product query string after the
// page's own (encoded) query.
std::function<void(const QString&, const QUrlQuery&)> vendorPageOpener(MainWindow& main) {
    return [&main](const QString& path, const QUrlQuery& query) {
        // For path "p" and query "a=1&b=2" the main window is asked for "p?a=1&b=2"; an invalid
        // result opens nothing.
        const QUrl url = main.core().vendorPage(path + u'?' + query.toString(QUrl::FullyEncoded));
        if (url.isValid()) platform::openUrl(url);
    };
}

}  // namespace

// Filled anew on each call from the main window and the environment; the caller owns the copy.
printing::ui::CalibrationContext calibrationContext(MainWindow& main, bills::ui::BillEnvironment& env) {
    printing::ui::CalibrationContext c;
    c.db = &main.database();
    c.settings = &main.settings();
    c.sink = &main.messages();
    c.catalog = &env.catalog();
    c.print = &env.print();
    c.setCurrentTemplateId = [&main](int id) { main.setCurrentCheckTypeId(id); };
    // Design runs through the "nDesign" action, and only while it is enabled, so that command's
    // own handler does the work.
    c.runDesign = [&main] {
        QAction* design = main.menuAction(QStringLiteral("nDesign"));
        if (design && design->isEnabled()) design->trigger();
    };
    c.openVendorPage = vendorPageOpener(main);
    return c;
}

bills::ui::BillEnvironment* wireBillWindows(MainWindow& main) {
    auto* env = new bills::ui::BillEnvironment(main.database(), main.settings(), main.messages(), main.lookups(),
                                               nullptr, &main);
    bills::ui::BillContext& ctx = env->context();
    ctx.setCurrentTemplateId = [&main](int id) { main.setCurrentCheckTypeId(id); };

    // One printer list and set-up dialog for the whole program.
    MainWindow::PrinterHooks hooks;
    // The printer list and the set-up dialog both come from the environment's printing service.
    hooks.installedPrinters = [env] { return env->print().printerNames(); };
    hooks.setupDialog = [env](MainWindow&) {
        // The dialog's result is whether the printer is ready after it closes.
        env->print().PrinterConfig();
        return env->print().printerReady;
    };
    main.setPrinterHooks(hooks);
    // Where each print went, in the status bar.
    env->print().reportSent = [&main](const QString& text) { main.setStatusText(text); };
    // The bill printer is bound right after the window is up: the printing
    // system takes longer to load than the window takes to show.
    main.addStartupStep([env](MainWindow& m) {
        // The start-up step only schedules the binding; the zero-length timer runs it from the
        // event loop after the step returns.
        QTimer::singleShot(0, &m, [env] { env->print().setDefaultPrinter(QString()); });
    });

    // History windows: from the menu, and from a bill window's "打开(&O)".
    auto showHistory = [env, &main](const bills::history::HistoryKind& kind) {
        bills::history::ui::showHistoryWindow(kind, historyContext(main, *env), &main);
    };
    using bills::history::HistoryKind;
    main.enableCommand(QStringLiteral("mReceiptSearch"), [showHistory] { showHistory(HistoryKind::receipts()); });
    main.enableCommand(QStringLiteral("mKDDSearch"), [showHistory] { showHistory(HistoryKind::express()); });
    main.enableCommand(QStringLiteral("mIVCKSPSearch"), [showHistory] { showHistory(HistoryKind::exportInvoice()); });
    main.enableCommand(QStringLiteral("mIVIntelSearch"), [showHistory] { showHistory(HistoryKind::freightInvoice()); });
    // Does nothing when the widget is not a bill frame or its window name has no history kind.
    ctx.openHistory = [showHistory](QWidget* bill) {
        auto* frame = qobject_cast<bills::ui::BillFormFrame*>(bill);
        if (const HistoryKind* kind = frame ? HistoryKind::forBillWindow(frame->kind().windowName) : nullptr)
            showHistory(*kind);
    };

    // Design mode: from the menu for the current template, and from a bill
    // window's "设计模式" for its template; the bill window places its
    // controls anew afterwards.
    ctx.runDesign = [env, &main](QWidget* bill) {
        auto* frame = qobject_cast<bills::ui::BillFormFrame*>(bill);
        runDesignMode(main, *env, frame ? frame->currentTypeId() : 0);
    };
    main.enableCommand(QStringLiteral("nDesign"), [env, &main] {
        runDesignMode(main, *env, 0);
        // After the menu's design mode the first sub-window, if it is a bill frame, lays out its
        // controls again.
        if (auto* frame = qobject_cast<bills::ui::BillFormFrame*>(openBill(main))) frame->reloadLayout();
    });

    // Calibration: for the template in the command's data when positive,
    // else the current one. The bill windows' "整体偏移" runs it too.
    main.enableCommand(QStringLiteral("mTemplateProperty"), [env, &main] {
        const QAction* a = main.menuAction(QStringLiteral("mTemplateProperty"));
        // A missing action or non-numeric data gives 0, which falls back to the current template.
        const int tagged = a ? a->data().toInt() : 0;
        printing::ui::openCalibrationWindow(calibrationContext(main, *env), &main,
                                            tagged > 0 ? tagged : main.currentCheckTypeId());
    });
    // The offset passed in is not used: the command's action data decides which template opens.
    ctx.runOffset = [&main](int) {
        if (QAction* a = main.menuAction(QStringLiteral("mTemplateProperty"))) a->trigger();
    };
    // The printer binding dialog is modal and built on each use.
    main.enableCommand(QStringLiteral("mLockPrinter"), [env, &main] {
        printing::ui::PrinterBindingContext b;
        b.db = &main.database();
        b.settings = &main.settings();
        b.sink = &main.messages();
        b.printerNames = [env] { return env->print().printerNames(); };
        b.setDefaultPrinter = [env](const QString& name) { env->print().setDefaultPrinter(name); };
        b.openVendorPage = vendorPageOpener(main);
        b.versionText = MainWindowCore::versionText();
        printing::ui::PrinterBindingWindow w(b, &main);
        w.exec();
    });

    // A window whose FormCreate() fails is deleted here and null is returned, so the main window
    // gets either a ready window or nothing; the same holds for all four factories.
    main.setBillWindowFactory(QStringLiteral("m_new_Receipts"), [env](MainWindow& m) -> QWidget* {
        auto* w = new bills::receipts::ui::ReceiptWindow(env->context(), &m);
        if (!w->FormCreate()) {
            delete w;
            return nullptr;
        }
        return w;
    });
    main.setBillWindowFactory(QStringLiteral("m_new_kdd"), [env](MainWindow& m) -> QWidget* {
        auto* w = new bills::express::ui::ExpressSlipWindow(env->context(), &m);
        if (!w->FormCreate()) {
            delete w;
            return nullptr;
        }
        // The express window also gets a page opener that passes the path and query on exactly as
        // the caller built them.
        batch::ui::wireExpressWindow(w, [&m](const QString& pathAndQuery) {
            const QUrl url = m.core().vendorPage(pathAndQuery);
            if (url.isValid()) platform::openUrl(url);
        });
        return w;
    });
    main.setBillWindowFactory(QStringLiteral("m_new_CKSP"), [env](MainWindow& m) -> QWidget* {
        auto* w = new bills::export_invoice::ui::ExportInvoiceWindow(env->context(), &m);
        if (!w->FormCreate()) {
            delete w;
            return nullptr;
        }
        return w;
    });
    main.setBillWindowFactory(QStringLiteral("m_new_IVIntel"), [env](MainWindow& m) -> QWidget* {
        auto* w = new bills::freight_invoice::ui::FreightInvoiceWindow(env->context(), &m);
        if (!w->FormCreate()) {
            delete w;
            return nullptr;
        }
        return w;
    });
    return env;
}

}  // namespace shell
