/*
 * Creates the batch receiver list and the address recogniser as children of an express slip window
 * on first use, reuses them afterwards, and hooks the express window's batch-print and paste
 * buttons to them. batchListOf and recognizerOf look for an existing child first, so repeated
 * clicks reuse one window of each kind. wireExpressWindow finds its buttons by object name, so it
 * must run after they exist, and it skips any that are missing. The recogniser is reparented on
 * every use, under the batch list in batch mode and back under the express window otherwise, so
 * the last opener owns it.
 */
#include "batch/ui/batch_wiring.h"

#include <QMenu>
#include <QToolButton>

#include "batch/ui/address_recognizer_window.h"
#include "batch/ui/batch_print_window.h"
#include "batch/ui/spreadsheet_import_window.h"
#include "bills/express/ui/express_slip_window.h"

namespace batch::ui {

using bills::express::ui::ExpressSlipWindow;

BatchPrintWindow* batchListOf(ExpressSlipWindow* express) {
    // Only direct children are searched. A first call creates the list with the express window as
    // both its target and its Qt parent, so the list is deleted with that window.
    auto* w = express->findChild<BatchPrintWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (w) return w;
    w = new BatchPrintWindow(express, express);
    // Qt::Window makes the child a separate top-level window that is still owned by the express
    // window. WindowModal blocks input to its parent window hierarchy only, not to the whole
    // application.
    w->setWindowFlag(Qt::Window);
    w->setWindowModality(Qt::WindowModal);
    // The recogniser moves under the batch list on each open, so its window modality blocks the
    // list it hands receivers to.
    w->openRecognizer = [express](BatchPrintWindow* list) {
        AddressRecognizerWindow* r = recognizerOf(express);
        r->setBatchMode(list);
        r->setParent(list, Qt::Window);
        r->setWindowModality(Qt::WindowModal);
        r->show();
        r->raise();
    };
    w->importSpreadsheet = [express](QWidget* parent) {
        auto& ctx = express->context();
        // The import opens only when the context has a database, settings and a message sink;
        // otherwise the click does nothing.
        if (ctx.db && ctx.settings && ctx.sink)
            openSpreadsheetImport(*ctx.db, *ctx.settings, *ctx.sink, ImportScene::Receivers, parent);
    };
    return w;
}

AddressRecognizerWindow* recognizerOf(ExpressSlipWindow* express) {
    // Kept with the express window even while the batch list parents it.
    auto* w = express->findChild<AddressRecognizerWindow*>();
    if (w) return w;
    w = new AddressRecognizerWindow(express, express);
    w->setWindowFlag(Qt::Window);
    w->setWindowModality(Qt::WindowModal);
    return w;
}

void wireExpressWindow(ExpressSlipWindow* express, std::function<void(const QString&)> openVendorPage) {
    // A null window is ignored. Each button is wired only if a child with that object name exists.
    if (!express) return;
    if (auto* b = express->findChild<QToolButton*>(QStringLiteral("btMultiPrintS"))) {
        b->setEnabled(true);
        QObject::connect(b, &QToolButton::clicked, express, [express, openVendorPage] {
            BatchPrintWindow* w = batchListOf(express);
            // An empty callback leaves the list's existing one in place, so a later click without
            // one does not clear it.
            if (openVendorPage) w->openVendorPage = openVendorPage;
            w->show();
            w->raise();
        });
    }
    if (auto* b = express->findChild<QToolButton*>(QStringLiteral("btPaste"))) {
        b->setEnabled(true);
        QObject::connect(b, &QToolButton::clicked, express, [express] {
            AddressRecognizerWindow* r = recognizerOf(express);
            // setParent with flags replaces the window flags, so Qt::Window is passed again and
            // the modality is reset. This undoes an earlier batch-mode parenting.
            r->setParent(express, Qt::Window);
            r->setWindowModality(Qt::WindowModal);
            r->setExpressMode();
            r->show();
            r->raise();
        });
        // Pasting a receiver or a sender straight from the clipboard: the
        // recogniser does its work without showing itself.
        auto* menu = new QMenu(b);
        // Captures menu by reference only while this function runs. The connected lambda copies
        // express and asSender, so nothing dangles after the function returns.
        auto addPaste = [&](const char* name, const QString& caption, bool asSender) {
            QAction* a = menu->addAction(caption);
            a->setObjectName(QLatin1String(name));
            QObject::connect(a, &QAction::triggered, express, [express, asSender] {
                AddressRecognizerWindow* r = recognizerOf(express);
                r->setParent(express, Qt::Window);
                r->setWindowModality(Qt::WindowModal);
                r->recognizeClipboardAndHandOver(asSender);
            });
        };
        addPaste("nPasteSJR", QStringLiteral("粘贴为收件人(&R)"), false);
        addPaste("nPasteFJR", QStringLiteral("粘贴为发件人(&F)"), true);
        b->setMenu(menu);
        // With MenuButtonPopup, the main part of the button still opens the recogniser window and
        // its arrow shows the paste menu.
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

}  // namespace batch::ui
