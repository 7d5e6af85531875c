/*
 * Qt Test suite that drives the address book window, the contact editor and the pick and
 * edit-from-bill helpers against a real database. Before each test function, init creates a fresh
 * data folder and opens the main database. It empties the contacts table and fills the shared
 * ContactServices bundle that every window and editor takes. cleanup tears these down again. The
 * add, count and sample helpers seed and inspect rows directly. Calls that open a modal dialog are
 * driven by queuing a callback with whenModal first, so the callback runs inside the dialog's own
 * event loop.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include "contacts/grid_list_model.h"
#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "contacts/ui/address_book.h"
#include "contacts/ui/grid_helpers.h"
#include "contacts/ui/contact_editor.h"
#include "contacts/ui/address_book_window.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"

using contacts::TPerson;

namespace {

// Runs f on the modal window once its event loop runs.
void whenModal(std::function<void(QWidget*)> f) {
    // A zero-delay single shot only fires once an event loop processes timers. Queued just before
    // a blocking modal call, it runs inside that dialog's exec, when activeModalWidget is the
    // dialog. If it is queued after the call, the test blocks.
    QTimer::singleShot(0, [f] { f(QApplication::activeModalWidget()); });
}

// Drains fetchMore so lazily loaded rows are counted too, then returns the column-1 text of every
// row. The result is sorted, so comparisons do not depend on the grid's current sort order.
QStringList listed(contacts::AddressBookWindow& w) {
    QStringList names;
    auto* m = w.model();
    while (m->canFetchMore()) m->fetchMore();
    for (int r = 0; r < m->rowCount(); ++r) names << m->data(m->index(r, 1)).toString();
    names.sort();
    return names;
}

// Descends one tree level per path entry by matching first-column text, starting at the top-level
// items. If siblings share a text, the last one wins. Any unmatched step returns nullptr. For
// example, {"[按地区分组]", "广东"} finds the region heading and then its 广东 child.
QTreeWidgetItem* node(QTreeWidget* tree, const QStringList& path) {
    QTreeWidgetItem* at = nullptr;
    for (const QString& t : path) {
        QTreeWidgetItem* next = nullptr;
        const int n = at ? at->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* c = at ? at->child(i) : tree->topLevelItem(i);
            if (c->text(0) == t) next = c;
        }
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

}  // namespace

class TestAddressBook : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    std::unique_ptr<store::Database> db;
    std::unique_ptr<store::Settings> settings;
    std::unique_ptr<contacts::Lookups> lookups;
    std::unique_ptr<grid::GridHelpers> grids;
    // Records every message the code under test shows. Tests read sink.last() and sink.texts(),
    // and init clears both the messages and the queued answers.
    platform::RecordingMessageSink sink;
    // Reassigned from a default-constructed value in each init. Callbacks that one test installs,
    // such as defaultDrawerChanged, therefore never leak into the next.
    contacts::ContactServices services;

    // Saves through PersonStore and returns p.ID. This relies on savePerson writing the new
    // database id back into p. Fields that are not passed stay empty.
    int add(const QString& name, const QString& type, const QString& province = {}, const QString& group = {},
            const QString& phone = {}, const QString& contactor = {}, const QString& acct = {}) {
        TPerson p;
        p.Name = name;
        p.UnitType = type;
        p.Province = province;
        p.Group = group;
        p.Phone = phone;
        p.Contactor = contactor;
        p.BankAcct = acct;
        contacts::PersonStore(*db).savePerson(p);
        return p.ID;
    }
    // The where fragment is appended to the SQL as is, so callers pass literal conditions with
    // double-quoted column names. The default 1=1 counts every row.
    int count(const QString& where = QStringLiteral("1=1")) {
        QSqlQuery q(db->db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM CKPersonalInfoTable WHERE ") + where);
        q.next();
        return q.value(0).toInt();
    }
    // Seeds six rows: one own unit (甲公司) and five counterparties. Their provinces give four
    // distinct values: 广东 twice, 北京, 上海, and 湖南 twice. 广东贸易 has 广东 in its name but lies in 湖南,
    // which exercises the name match of the region filter. Its phone o'k%_1 and 戊公司's o'kX_1
    // differ only where an unescaped % or _ wildcard would also match the second.
    void sample() {
        add(QStringLiteral("甲公司"), contacts::kOwnUnit, QStringLiteral("广东"), QStringLiteral("VIP"));
        add(QStringLiteral("乙公司"), contacts::kOtherUnit, QStringLiteral("广东"));
        add(QStringLiteral("丙公司"), contacts::kOtherUnit, QStringLiteral("北京"), QStringLiteral("VIP"),
            QStringLiteral("010-123"));
        add(QStringLiteral("丁公司"), contacts::kOtherUnit, QStringLiteral("上海"), contacts::kDefaultDrawerGroup);
        add(QStringLiteral("广东贸易"), contacts::kOtherUnit, QStringLiteral("湖南"), QString(),
            QStringLiteral("o'k%_1"));
        add(QStringLiteral("戊公司"), contacts::kOtherUnit, QStringLiteral("湖南"), QString(),
            QStringLiteral("o'kX_1"));
    }

private slots:
    // The DELETE is needed because the opened main database may already hold rows. The creation
    // order follows the constructor arguments: settings needs the database and folder path, and
    // grids needs settings and the sink.
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
        QSqlQuery(db->db()).exec(QStringLiteral("DELETE FROM CKPersonalInfoTable"));
        settings = std::make_unique<store::Settings>(*db, dir->path());
        lookups = std::make_unique<contacts::Lookups>(*db);
        sink.clear();
        sink.answers.clear();
        grids = std::make_unique<grid::GridHelpers>(*settings, sink);
        services = contacts::ContactServices{};
        services.db = db.get();
        services.settings = settings.get();
        services.sink = &sink;
        services.grids = grids.get();
        services.lookups = lookups.get();
    }
    // Releases the objects in reverse order of creation, so the objects built from the database go
    // before it and the data folder goes last.
    void cleanup() {
        grids.reset();
        lookups.reset();
        settings.reset();
        db.reset();
        dir.reset();
    }

    // Each row gives a tree path, the sorted names expected in the list, and the expected first
    // tab caption. The caption wraps the node text in 【】 and joins a heading and its child with a
    // backslash.
    void treeFilters_data() {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("tab");
        const QStringList all{"丁公司", "丙公司", "乙公司", "广东贸易", "戊公司", "甲公司"};
        QTest::newRow("all groups") << QStringList{"全部分组"} << all << "【全部分组】";
        QTest::newRow("own companies") << QStringList{"我方单位"} << QStringList{"甲公司"} << "【我方单位】";
        QTest::newRow("counter-parties") << QStringList{"往来单位"}
                                         << QStringList{"丁公司", "丙公司", "乙公司", "广东贸易", "戊公司"}
                                         << "【往来单位】";
        // Only 丁公司 is in the default-drawer group, so this node lists just that row.
        QTest::newRow("default drawer") << QStringList{"默认出票人"} << QStringList{"丁公司"} << "【默认出票人】";
        // A province is a quick search: its name in the company name counts too.
        QTest::newRow("region") << QStringList{"[按地区分组]", "广东"} << QStringList{"乙公司", "广东贸易", "甲公司"}
                                << "【[按地区分组]\\广东】";
        QTest::newRow("group") << QStringList{"[按其他分组]", "VIP"} << QStringList{"丙公司", "甲公司"}
                               << "【[按其他分组]\\VIP】";
        // Clicking a heading in a freshly opened window leaves the initial all-groups listing and
        // caption in place.
        QTest::newRow("group heading itself") << QStringList{"[按其他分组]"} << all << "【全部分组】";
    }
    void treeFilters() {
        QFETCH(QStringList, path);
        QFETCH(QStringList, names);
        QFETCH(QString, tab);
        sample();
        contacts::AddressBookWindow w(services);
        w.show();
        // The headings list the distinct provinces and groups (not the drawer).
        QCOMPARE(node(w.tree(), {"[按其他分组]"})->childCount(), 1);
        // The four children are 广东, 北京, 上海 and 湖南. The group heading has one child (VIP) because
        // the drawer group is not listed under it.
        QCOMPARE(node(w.tree(), {"[按地区分组]"})->childCount(), 4);
        QTreeWidgetItem* n = node(w.tree(), path);
        QVERIFY(n);
        // Calls the click handler directly, so no mouse event or tree selection is needed.
        w.treeNodeClick(n);
        QCOMPARE(listed(w), names);
        QCOMPARE(w.tab()->tabText(0), tab);
        // Status field 0 reads "selected of listed", and nothing is selected yet. For example, the
        // region row gives 选中[0/3]条.
        QCOMPARE(w.statusText(0), QStringLiteral("选中[0/%1]条").arg(names.size()));
    }

    void headingClickKeepsTheList_data() {
        QTest::addColumn<QString>("heading");
        QTest::newRow("region") << "[按地区分组]";
        QTest::newRow("other groups") << "[按其他分组]";
    }
    // Selects 我方单位 first, then clicks a heading. The list and caption must still show the own-unit
    // filter, which shows that headings are not filters.
    void headingClickKeepsTheList() {
        QFETCH(QString, heading);
        sample();
        contacts::AddressBookWindow w(services);
        w.show();
        w.treeNodeClick(node(w.tree(), {"我方单位"}));
        w.treeNodeClick(node(w.tree(), {heading}));
        QCOMPARE(listed(w), QStringList{"甲公司"});
        QCOMPARE(w.tab()->tabText(0), QStringLiteral("【我方单位】"));
    }

    void searchModes() {
        sample();
        contacts::AddressBookWindow w(services);
        w.show();
        // The title and status field 1 both carry the total row count, 6 here.
        QCOMPARE(w.windowTitle(), QStringLiteral("单位及客户资料管理(6)"));
        QCOMPARE(w.statusText(1), QStringLiteral("系统共有[6]条."));

        // Quick search: "%" and "_" are plain characters, and it drops the unit-type filter.
        w.treeNodeClick(node(w.tree(), {"我方单位"}));
        w.keyEdit()->setText(QStringLiteral("o'k%_"));
        w.btSearchClick();
        QCOMPARE(listed(w), QStringList{"广东贸易"});
        QVERIFY(w.query().unitType.isEmpty());

        // Advanced: equals or contains on the chosen column.
        w.btAdvancedClick();
        // The advanced controls are looked up by object name. The ID and 排序 columns must not be
        // offered as search columns.
        auto* column = w.findChild<QComboBox*>(QStringLiteral("Column1"));
        auto* how = w.findChild<QComboBox*>(QStringLiteral("EqualOrContain1"));
        auto* key1 = w.findChild<QLineEdit*>(QStringLiteral("key1"));
        QCOMPARE(column->findText(QStringLiteral("ID")), -1);
        QCOMPARE(column->findText(QStringLiteral("排序")), -1);
        w.keyEdit()->clear();
        column->setCurrentText(QStringLiteral("电话"));
        // The surrounding spaces are trimmed. "23" is contained in 丙公司's 010-123, so the contains
        // search finds it. With 等于 selected, the same key matches nothing until the full 010-123
        // is typed.
        key1->setText(QStringLiteral(" 23 "));
        w.btExactClick();
        QCOMPARE(listed(w), QStringList{"丙公司"});
        how->setCurrentText(QStringLiteral("等于"));
        w.btExactClick();
        QVERIFY(listed(w).isEmpty());
        key1->setText(QStringLiteral("010-123"));
        w.btExactClick();
        QCOMPARE(listed(w), QStringList{"丙公司"});
        key1->clear();
        w.btExactClick();
        // An empty key shows a prompt instead of searching.
        QCOMPARE(sink.last(), QStringLiteral("请输入精确查询的关键字"));

        // A column title sorts by it, ascending first, then descending.
        w.btAllClick();
        // The grid column is found by its title in PersonQuery::columns, so the test follows any
        // column reordering.
        const int nameCol = contacts::PersonQuery::columns().indexOf(QStringLiteral("全称"));
        w.headerClick(nameCol);
        // Ascending order puts 丁 (U+4E01) first among the six names. A second click reverses it,
        // which brings 甲 (U+7532), the highest code point, to the top.
        QCOMPARE(w.model()->data(w.model()->index(0, nameCol)).toString(), QStringLiteral("丁公司"));
        w.headerClick(nameCol);
        QCOMPARE(w.model()->data(w.model()->index(0, nameCol)).toString(), QStringLiteral("甲公司"));
    }

    // The kept window, shown again after another process imported, counts
    // the table afresh, whatever the filter.
    void totalCountedAtEveryShow() {
        // The window starts with an empty table and a counterparty filter. The filter is kept
        // across shows, while the total must not be.
        contacts::AddressBookWindow w(services);
        w.showUnitType(contacts::kOtherUnit);
        w.show();
        QCOMPARE(w.statusText(1), QStringLiteral("系统共有[0]条."));
        // reject only hides the window. The same object is shown again below.
        w.reject();
        {
            // The scope closes the second connection before the window is shown again. The rows
            // then come only from another connection's committed writes.
            store::Database other;  // the importing process's own connection
            QVERIFY(other.openSecond(*db));
            for (int i = 1; i <= 5; ++i) {
                TPerson p;
                p.Name = QStringLiteral("导入%1").arg(i);
                p.UnitType = contacts::kOtherUnit;
                QVERIFY(contacts::PersonStore(other).savePerson(p) > 0);
            }
        }
        // Showing again must reload both the list and the total: 5 imported rows, with no cached
        // 0.
        w.show();
        QCOMPARE(listed(w).size(), 5);
        QCOMPARE(w.statusText(1), QStringLiteral("系统共有[5]条."));
    }

    void pickMode() {
        sample();
        // Five of the six sample rows are counterparties, which is what the pick window should
        // list.
        const int firstOther = count(QStringLiteral("\"单位类型\" = '往来单位'"));
        QCOMPARE(firstOther, 5);
        QStringList seen;
        QString caption;
        bool pick = false;
        // The window exists only during the modal fetchOnePerson call, so everything the test
        // checks is captured inside the callback.
        whenModal([&](QWidget* m) {
            auto* w = qobject_cast<contacts::AddressBookWindow*>(m);
            if (!w) return;
            pick = w->pickMode();
            caption = w->windowTitle();
            seen = listed(*w);
            for (int r = 0; r < w->model()->rowCount(); ++r)
                if (w->model()->data(w->model()->index(r, 1)).toString() == QStringLiteral("丙公司"))
                    emit w->grid()->doubleClicked(w->model()->index(r, 1));
            if (w->isVisible()) w->reject();  // never leave the test waiting
        });
        const auto picked = contacts::fetchOnePerson(services, nullptr, contacts::kOtherUnit,
                                                     QStringLiteral("选择收件人资料"));
        QVERIFY(pick);
        QCOMPARE(caption, QStringLiteral("选择收件人资料"));
        QCOMPARE(seen.size(), 5);
        QVERIFY(!seen.contains(QStringLiteral("甲公司")));
        QVERIFY(picked.has_value());
        QCOMPARE(picked->Name, QStringLiteral("丙公司"));
        QCOMPARE(picked->Phone, QStringLiteral("010-123"));

        // Closing without a choice must yield an empty optional.
        whenModal([](QWidget* m) { m->close(); });
        QVERIFY(!contacts::fetchOnePerson(services, nullptr, contacts::kOwnUnit, QString()).has_value());
    }

    // Picking several (the batch list's receivers): the rows selected with
    // Ctrl when the window is closed, in the order they were clicked;
    // closing with nothing selected picks nothing.
    void pickSeveral() {
        sample();
        whenModal([&](QWidget* m) {
            auto* w = qobject_cast<contacts::AddressBookWindow*>(m);
            if (!w) return;
            // Scrolls the row into view before clicking the centre of its cell, because an
            // off-screen row's rect would not hit the viewport. A plain click starts the
            // selection, and Ctrl clicks add to it.
            auto click = [w](const QString& name, Qt::KeyboardModifiers mods) {
                for (int r = 0; r < w->model()->rowCount(); ++r)
                    if (w->model()->data(w->model()->index(r, 1)).toString() == name) {
                        w->grid()->scrollTo(w->model()->index(r, 1));
                        QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, mods,
                                          w->grid()->visualRect(w->model()->index(r, 1)).center());
                    }
            };
            click(QStringLiteral("戊公司"), {});
            click(QStringLiteral("乙公司"), Qt::ControlModifier);
            click(QStringLiteral("丙公司"), Qt::ControlModifier);
            // Closing the window is what hands the current selection back to fetchPersons.
            w->close();
        });
        const auto picked = contacts::fetchPersons(services, nullptr, contacts::kOtherUnit, QStringLiteral("选取收件人"));
        QStringList names;
        for (const auto& p : picked) names << p.Name;
        // The result follows click order (戊, 乙, 丙), not the grid's sorted order.
        QCOMPARE(names, (QStringList{"戊公司", "乙公司", "丙公司"}));
        QCOMPARE(picked[2].Phone, QStringLiteral("010-123"));

        whenModal([](QWidget* m) { m->close(); });
        QVERIFY(contacts::fetchPersons(services, nullptr, contacts::kOtherUnit, QString()).empty());
    }

    // The editor shows the new id after the first save, so a second save
    // updates; "多头单位(&C)" makes a copy on purpose.
    void editorSaves() {
        // A new editor with no loaded contact. Its first save inserts and puts the new id in the
        // edtID label.
        contacts::ContactEditor e(services);
        e.show();
        auto* name = e.findChild<QLineEdit*>(QStringLiteral("edtName"));
        auto* acct = e.findChild<QLineEdit*>(QStringLiteral("edtBankAcct"));
        auto* id = e.findChild<QLabel*>(QStringLiteral("edtID"));
        QCOMPARE(name->maxLength(), 80);
        // 79 characters plus a quote reach exactly the 80-character limit. This checks both that
        // the limit does not truncate and that quotes are escaped.
        const QString longName = QString(79, QChar(u'名')) + u'\'';
        name->setText(longName);
        acct->setText(QStringLiteral("  6222 "));
        QVERIFY(e.btSaveClick());
        QCOMPARE(sink.last(), QStringLiteral("新增单位资料添加成功！"));
        QVERIFY(id->text().toInt() > 0);
        const int first = id->text().toInt();
        e.findChild<QLineEdit*>(QStringLiteral("edtPhone"))->setText(QStringLiteral("88"));
        QVERIFY(e.btSaveClick());
        // The second save uses the id now shown in the label, so it updates. The table still holds
        // one row.
        QCOMPARE(sink.last(), QStringLiteral("历史单位资料资料更新成功！"));
        QCOMPARE(count(), 1);
        const auto stored = contacts::PersonStore(*db).fetchPersonByName(longName);
        QVERIFY(stored.has_value());
        QCOMPARE(stored->ID, first);
        QCOMPARE(stored->BankAcct, QStringLiteral("6222"));  // trimmed
        QCOMPARE(stored->Phone, QStringLiteral("88"));
        // The unit type was never touched, so a new contact defaults to counterparty.
        QCOMPARE(stored->UnitType, contacts::kOtherUnit);

        // Clearing the id makes the next save insert a copy. The save after that updates the copy,
        // so the count is 2, not 3.
        e.btMutiAcountClick();
        QVERIFY(id->text().isEmpty());
        QVERIFY(e.btSaveClick());
        QVERIFY(id->text().toInt() != first);
        QVERIFY(e.btSaveClick());
        QCOMPARE(count(), 2);

        // Continue-add clears the editor after a save.
        e.findChild<QCheckBox*>(QStringLiteral("ckContinueAdd"))->setChecked(true);
        e.btMutiAcountClick();
        QVERIFY(e.btSaveClick());
        QVERIFY(name->text().isEmpty() && id->text().isEmpty());
        QCOMPARE(count(), 3);
    }

    void editorKeysAndTown() {
        // Seeds the lookup table with two cities under 广东 so that the city combo can be checked
        // against the chosen province.
        QSqlQuery(db->db()).exec(QStringLiteral("INSERT INTO DMTable2 VALUES('省市','广东','深圳'),('省市','广东','广州')"));
        contacts::ContactEditor e(services);
        e.show();
        // Key clicks only move focus as in real use when the editor is the active window.
        QApplication::setActiveWindow(&e);
        auto* name = e.findChild<QLineEdit*>(QStringLiteral("edtName"));
        name->setFocus();
        // Return in the name field moves focus to the input-code field, while Return in the
        // handset field keeps focus where it is.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e.findChild<QWidget*>(QStringLiteral("edtInputCode")));
        auto* handset = e.findChild<QLineEdit*>(QStringLiteral("edtHandset"));
        handset->setFocus();
        QTest::keyClick(handset, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), handset);
        // Any key typed on the unit type moves on to the group.
        auto* type = e.findChild<QComboBox*>(QStringLiteral("cbAcountType"));
        auto* group = e.findChild<QComboBox*>(QStringLiteral("edtGroup"));
        type->setFocus();
        QTest::keyClick(type, Qt::Key_A);
        QCOMPARE(QApplication::focusWidget(), group);

        auto* province = e.findChild<QComboBox*>(QStringLiteral("edtProvince"));
        auto* city = e.findChild<QComboBox*>(QStringLiteral("edtCity"));
        // The leading space is trimmed before the cities are looked up, so both seeded 广东 cities
        // load.
        province->setEditText(QStringLiteral(" 广东"));
        QCOMPARE(city->count(), 2);

        auto* town = e.findChild<QComboBox*>(QStringLiteral("edtTown"));
        auto* address = e.findChild<QPlainTextEdit*>(QStringLiteral("edtAddress"));
        // The 请直接输入 placeholder counts as no town. Leaving the field clears it and leaves the
        // address alone.
        town->setEditText(QStringLiteral("请直接输入"));
        address->setPlainText(QStringLiteral("深南大道1号"));
        e.edtTownExit();
        QVERIFY(town->currentText().isEmpty());
        QCOMPARE(address->toPlainText(), QStringLiteral("深南大道1号"));
        // A real town is prefixed to the address once. Leaving the field again does not add it a
        // second time, because the address already contains it.
        town->setEditText(QStringLiteral("南山区"));
        e.edtTownExit();
        QCOMPARE(address->toPlainText(), QStringLiteral("南山区深南大道1号"));
        e.edtTownExit();  // already contained: unchanged
        QCOMPARE(address->toPlainText(), QStringLiteral("南山区深南大道1号"));
        // The address box caps its text at 160 characters.
        address->setPlainText(QString(200, u'x'));
        QCOMPARE(address->toPlainText().size(), 160);
    }

    void editFromBill() {
        // The existing row is matched later by name plus account (甲公司/A1). Its contactor 张三 checks
        // that empty fields on the bill party do not overwrite stored ones.
        const int existing = add(QStringLiteral("甲公司"), contacts::kOwnUnit, QStringLiteral("广东"), QString(),
                                 QString(), QStringLiteral("张三"), QStringLiteral("A1"));
        TPerson party;
        party.Name = QStringLiteral("甲公司");
        party.BankAcct = QStringLiteral("A1");
        party.Phone = QStringLiteral("999");
        party.Remark = QStringLiteral("不复制");
        party.UnitType = QString();  // empty counts as own company
        QString shownPhone, shownType;
        whenModal([&](QWidget* m) {
            auto* e = qobject_cast<contacts::ContactEditor*>(m);
            QVERIFY(e);
            shownPhone = e->findChild<QLineEdit*>(QStringLiteral("edtPhone"))->text();
            shownType = e->findChild<QComboBox*>(QStringLiteral("cbAcountType"))->currentText();
            e->btSaveCloseClick();
        });
        // The editor opens loaded with the matched row overlaid by the party's phone. An empty
        // unit type is shown as own unit, and save-and-close returns the existing id without
        // adding a row.
        QCOMPARE(contacts::editPersonFromBill(services, nullptr, party), existing);
        QCOMPARE(shownPhone, QStringLiteral("999"));
        QCOMPARE(shownType, contacts::kOwnUnit);
        QCOMPARE(count(), 1);
        TPerson back;
        back.ID = existing;
        contacts::PersonStore(*db).loadPersonByID(back);
        QCOMPARE(back.Phone, QStringLiteral("999"));
        QCOMPARE(back.Contactor, QStringLiteral("张三"));  // kept: the party had none
        // The party's remark is not carried into the stored row.
        QVERIFY(back.Remark.isEmpty());

        // A different account is no match: the editor opens empty of it and adds a row.
        party.BankAcct = QStringLiteral("A2");
        party.UnitType = contacts::kOtherUnit;
        whenModal([](QWidget* m) { qobject_cast<contacts::ContactEditor*>(m)->btSaveCloseClick(); });
        const int second = contacts::editPersonFromBill(services, nullptr, party);
        QVERIFY(second > 0 && second != existing);
        QCOMPARE(count(), 2);

        // A stored contact is saved directly, without the editor.
        back.Phone = QStringLiteral("777");
        QCOMPARE(contacts::editPersonFromBill(services, nullptr, back), existing);
        QCOMPARE(contacts::PersonStore(*db).fetchPersonByNameAndAcct(QStringLiteral("甲公司"), QStringLiteral("A1"))->Phone,
                 QStringLiteral("777"));
    }

    void defaultDrawerAndLayout() {
        sample();
        int reloads = 0, closes = 0;
        // Counters and stubs record the side effects of changing the drawer. billWindowOpen
        // returning true makes the window ask for open bills to be closed.
        services.defaultDrawerChanged = [&] { ++reloads; };
        services.billWindowOpen = [] { return true; };
        services.closeAllBillWindows = [&] { ++closes; };
        {
            contacts::AddressBookWindow w(services);
            w.show();
            w.btAllClick();
            // Finds 乙公司's row index after the full listing, because the grid order is not fixed.
            const int row = [&] {
                for (int r = 0; r < w.model()->rowCount(); ++r)
                    if (w.model()->data(w.model()->index(r, 1)).toString() == QStringLiteral("乙公司")) return r;
                return -1;
            }();
            w.grid()->setCurrentIndex(w.model()->index(row, 1));
            // Makes 乙公司 the drawer. Afterwards exactly one row is in the drawer group (丁公司 was
            // there before), 乙公司 becomes an own unit, and each callback runs once.
            w.btDefaultDrawerClick();
            QVERIFY(sink.texts().contains(QStringLiteral("默认出票人设置成功！")));
            QCOMPARE(sink.last(), QStringLiteral("默认出票人已经修改，请重新填开票据！"));
            QCOMPARE(reloads, 1);
            QCOMPARE(closes, 1);
            QCOMPARE(count(QStringLiteral("\"分组\" = '默认出票人'")), 1);
            QCOMPARE(contacts::PersonStore(*db).fetchDefaultDrawer()->Name, QStringLiteral("乙公司"));
            QCOMPARE(contacts::PersonStore(*db).fetchDefaultDrawer()->UnitType, contacts::kOwnUnit);

            // Deleting the selected rows by ID.
            w.grid()->clearSelection();
            w.grid()->selectRow(0);
            w.btDeleteSelectedClick();
            QCOMPARE(sink.last(), QStringLiteral("1个单位信息删除成功！"));
            QCOMPARE(count(), 5);

            // The width is written to Config.ini under the window's section when the window
            // closes. The enclosing scope destroys w before the file is read.
            w.grid()->setColumnWidth(1, 155);
            w.reject();
        }
        platform::IniFile ini(dir->path() + QStringLiteral("Config.ini"));
        QCOMPARE(ini.readString(QStringLiteral("TFM_PERSONMANAGE"), QStringLiteral("DBGRID1.W1")), QStringLiteral("155"));
    }

    void excelImportDisabledUntilWired() {
        contacts::AddressBookWindow w(services);
        // The Excel import button exists with its caption but stays disabled.
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("btImport"))->isEnabled());
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btImport"))->text(), QStringLiteral("Excel导入"));
    }
};

// Creates the application object and runs every private slot, calling init before and cleanup
// after each test function.
QTEST_MAIN(TestAddressBook)
#include "tst_address_book.moc"
