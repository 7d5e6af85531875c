/*
 * Checks that the main window, built on a scratch data folder, wires the address book into its
 * menu and tool bar actions and into the bill environment's callbacks. Triggering an action opens
 * the address book as a modal dialog, so a zero-delay timer queued before the trigger looks at it
 * from inside that dialog's event loop and then closes it.
 */
#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QtTest>

#include "bills/ui/bill_environment.h"
#include "contacts/grid_list_model.h"
#include "contacts/person_store.h"
#include "contacts/ui/address_book_window.h"
#include "platform/message_sink.h"
#include "shell/ui/main_window.h"
#include "support/data_folder_fixture.h"

class TestContactsWiring : public QObject {
    Q_OBJECT

private slots:
    // The main window's menu command and tool bar buttons open the address
    // book; the bill windows get the picker and the save-party command.
    void mainWindowOpensTheAddressBook() {
        testsupport::DataFolderFixture dir;
        QVERIFY2(dir.ok(), qPrintable(dir.error()));
        platform::RecordingMessageSink sink;
        shell::MainWindow main(dir.path(), &sink);
        for (const char* name : {"PersonalInfoManage", "tbSelfComp", "tbCustomerComp", "BaseSet", "N21", "MenuSsSet"})
            QVERIFY2(main.menuAction(QString::fromLatin1(name))->isEnabled(), name);
        auto* bills = main.findChild<bills::ui::BillEnvironment*>();
        QVERIFY(bills);
        QVERIFY(bool(bills->context().fetchOnePerson));
        QVERIFY(bool(bills->context().editPersonFromBill));

        // One person of each unit type is stored, so the filter on the opened book can be seen to
        // drop the other kind.
        for (const char* kind : {"我方单位", "往来单位"}) {
            contacts::TPerson p;
            p.Name = QString::fromUtf8(kind) + QStringLiteral("甲");
            p.UnitType = QString::fromUtf8(kind);
            contacts::PersonStore(main.database()).savePerson(p);
        }
        QString tab;
        QStringList types;
        // Runs once the modal dialog's event loop has started; reject() ends that loop so that
        // trigger() below returns. If no address book is the active modal widget, tab and types
        // stay empty and both comparisons fail.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<contacts::AddressBookWindow*>(QApplication::activeModalWidget());
            if (!w) return;
            tab = w->tab()->tabText(0);
            for (int r = 0; r < w->model()->rowCount(); ++r)
                types << w->model()->data(w->model()->index(r, 2)).toString();
            w->reject();
        });
        main.menuAction(QStringLiteral("tbCustomerComp"))->trigger();
        QCOMPARE(tab, QStringLiteral("【往来单位】"));
        QCOMPARE(types, QStringList{QStringLiteral("往来单位")});
    }
};

QTEST_MAIN(TestContactsWiring)
#include "tst_contacts_wiring.moc"
