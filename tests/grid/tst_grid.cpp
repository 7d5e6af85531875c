/*
 * Runs Qt Test cases against the grid helpers over a small SQLite table T, covering saving and
 * loading column widths in Config.ini, the column dialog, fetching and deleting selected rows,
 * deleting a whole listed query, exporting to xlsx and reading it back, the spreadsheet launcher's
 * fallbacks, the input dialog's key filter and the command-line export. Before each test, init
 * builds a fresh data folder, database, settings and helpers. It also swaps the launcher's process
 * hooks and the save-path prompt for lambdas that record into `started` and `asked`, so no real
 * program or file dialog runs. Tests fill T, show it through view, and check outcomes through the
 * recording message sink, the ini file and direct SQL counts.
 */
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

#include "contacts/grid_list_model.h"
#include "contacts/spreadsheet_launcher.h"
#include "contacts/ui/grid_columns_dialog.h"
#include "contacts/ui/grid_helpers.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/ui/input_value_dialog.h"
#include "platform/xlsx_writer.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"
#include "support/xlsx_sheet_reader.h"

using platform::RecordingMessageSink;

class TestGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    // Opened by init on the data folder's main database; fill, view and rowsOfT all run on this
    // connection.
    std::unique_ptr<store::Database> db;
    std::unique_ptr<store::Settings> settings;
    // Records every message the helpers show. Tests queue replies to questions in `answers`, and
    // init makes the fallback reply yes, so an unqueued question proceeds.
    RecordingMessageSink sink;
    std::unique_ptr<grid::GridHelpers> helpers;
    QStringList started;  // programs the fake launcher started
    // Returned by the fake desktop opener; a test sets it false to act as if no program can open
    // the exported file.
    bool desktopOpens = true;
    QStringList asked;  // paths the save dialog proposed

    // Table T: ID, 名称, 城市, 备注; rows 1..n, city 深圳 for the first
    // `shenzhen` rows, 广州 after.
    void fill(int n, int shenzhen) {
        // Builds T with quoted Chinese column names, so every helper must quote identifiers to
        // reach them.
        QSqlQuery q(db->db());
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, \"名称\" TEXT, \"城市\" TEXT, \"备注\" TEXT)")));
        // One transaction around all inserts, so the 5000-row fill commits once instead of once
        // per row.
        QVERIFY(db->db().transaction());
        // Prepared once; each pass binds four positional values and exec consumes them.
        q.prepare(QStringLiteral("INSERT INTO T VALUES(?,?,?,?)"));
        for (int i = 1; i <= n; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("名%1").arg(i));
            q.addBindValue(i <= shenzhen ? QStringLiteral("深圳") : QStringLiteral("广州"));
            // 备注 is "00" plus the id, a text that looks like a number, e.g. id 7 gives "007"; the
            // export checks that the leading zeros survive.
            q.addBindValue(QStringLiteral("00%1").arg(i));
            QVERIFY(q.exec());
        }
        QVERIFY(db->db().commit());
    }
    // Counts through SQL, not the model, so deletes are checked against the table itself rather
    // than against what the grid fetched.
    int rowsOfT() {
        QSqlQuery q(db->db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM T"));
        q.next();
        return q.value(0).toInt();
    }
    // A grid over T, shown, with its list open.
    std::unique_ptr<QTableView> view(const QString& name, const QString& where = {},
                                     const QVariantList& binds = {}) {
        // The object name becomes the key prefix in the ini file: DBGrid1 turns into keys
        // DBGRID1.W0, DBGRID1.W1 and so on.
        auto v = std::make_unique<QTableView>();
        v->setObjectName(name);
        // Parented to the view, so the model is destroyed with it.
        auto* m = new grid::ListModel(v.get());
        // Names T as the source table and ID as its key field; listOpensLazily expects this key to
        // be column 0.
        m->setSource(db->db(), QStringLiteral("T"), QStringLiteral("ID"));
        // ORDER BY ID makes view row r hold ID r+1, which the fetch table relies on (rows 3, 8, 11
        // give ids 4, 9, 12). An empty `where` adds no clause, and `binds` fill its placeholders
        // in order.
        const QString sql = QStringLiteral("SELECT ID, \"名称\", \"城市\", \"备注\" FROM T") +
                            (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
                            QStringLiteral(" ORDER BY ID");
        // A failed query only warns, so the test then fails on its own assertions with the SQL
        // error already in the log.
        if (!m->runQuery(sql, binds)) qWarning() << m->lastError().text();
        v->setModel(m);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Extended selection lets selectRows add several rows one after another without clearing
        // the earlier ones.
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->resize(600, 400);
        // Shown, so the header and the first screen of rows are laid out before widths are loaded
        // or fitted.
        v->show();
        return v;
    }
    void selectRows(QTableView* v, const QList<int>& rows) {
        // Adds each row with Select|Rows in the order given; the fetch test expects values in this
        // selection order.
        for (int r : rows)
            v->selectionModel()->select(v->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A new handle on each call, so every check reads the file as the helpers last left it.
    platform::IniFile config() { return platform::IniFile(dir->path() + QStringLiteral("Config.ini")); }

private slots:
    // Runs before every test, so no table, setting, message or recorded launch carries over
    // between tests.
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        // The fixture's folder is what DataFolder resolves, so the main database here is a fresh
        // one.
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
        settings = std::make_unique<store::Settings>(*db, dir->path());
        // Clears both the recorded messages and any queued replies, and restores yes as the
        // fallback.
        sink.clear();
        sink.answers.clear();
        sink.defaultAnswer = true;
        helpers = std::make_unique<grid::GridHelpers>(*settings, sink);
        started.clear();
        auto& l = helpers->launcher();
        // No program is ever found, so in these tests the launcher always ends at the desktop
        // opener, recorded as "desktop:" plus the file.
        l.findExecutable = [](const QString&) { return QString(); };
        l.startDetached = [this](const QString& p, const QStringList&) {
            started << p;
            return true;
        };
        l.openWithDesktop = [this](const QString& f) {
            started << QStringLiteral("desktop:") + f;
            return desktopOpens;
        };
        desktopOpens = true;
        asked.clear();
        // Echoes the proposed path, so exports go where the helpers propose, and each proposal is
        // kept in `asked`.
        helpers->askSavePath = [this](QWidget*, const QString& proposed) {
            asked << proposed;
            return proposed;
        };
    }
    // Frees in reverse order of dependency: helpers use settings, settings use the database, and
    // the database lives in the folder.
    void cleanup() {
        helpers.reset();
        settings.reset();
        db.reset();
        dir.reset();
    }

    void listOpensLazily() {
        // 5000 rows is more than one fetch, so the model holds only part of them while totalRows
        // still reports the full count.
        fill(5000, 0);
        auto v = view(QStringLiteral("DBGrid1"));
        auto* m = static_cast<grid::ListModel*>(v->model());
        QVERIFY(m->rowCount() < 5000);
        QCOMPARE(m->totalRows(), 5000);
        QCOMPARE(m->keyColumn(), 0);
    }

    void layoutSaveAndLoad() {
        fill(3, 0);
        auto a = view(QStringLiteral("DBGrid1"));
        auto b = view(QStringLiteral("DBGrid2"));
        // Gives the two grids different widths under one section, to show that each grid's keys
        // are kept apart by its object name.
        a->setColumnWidth(0, 33);
        a->setColumnWidth(1, 120);
        a->setColumnHidden(2, true);
        b->setColumnWidth(0, 77);
        // The lower-case section name is stored upper-cased (tfm_x becomes TFM_X), and a hidden
        // column is stored as -1.
        helpers->GridColsWidthSave(a.get(), QStringLiteral("tfm_x"));
        helpers->GridColsWidthSave(b.get(), QStringLiteral("tfm_x"));
        {
            platform::IniFile ini = config();
            QCOMPARE(ini.readString(QStringLiteral("TFM_X"), QStringLiteral("DBGRID1.W0")), QStringLiteral("33"));
            QCOMPARE(ini.readString(QStringLiteral("TFM_X"), QStringLiteral("DBGRID1.W2")), QStringLiteral("-1"));
            QCOMPARE(ini.readString(QStringLiteral("TFM_X"), QStringLiteral("DBGRID2.W0")), QStringLiteral("77"));
            // Tampers with the stored layout: W1 set to 0 and W3 removed, to test how load treats
            // a zero and a missing key.
            ini.writeString(QStringLiteral("TFM_X"), QStringLiteral("DBGRID1.W1"), QStringLiteral("0"));
            ini.deleteKey(QStringLiteral("TFM_X"), QStringLiteral("DBGRID1.W3"));
        }
        auto c = view(QStringLiteral("DBGrid1"));
        // Load rules as asserted: 33 is applied, 0 and -1 both hide the column, and a missing key
        // fits the column to its heading and visible cells.
        helpers->GridColsWidthLoad(c.get(), QStringLiteral("TFM_X"));
        QCOMPARE(c->columnWidth(0), 33);
        QVERIFY(c->isColumnHidden(1));  // stored 0
        QVERIFY(c->isColumnHidden(2));  // stored -1
        QVERIFY(!c->isColumnHidden(3));
        // A missing key fits the heading and the cells of the first screen.
        const QFontMetrics fm(c->font());
        QVERIFY(c->columnWidth(3) >= c->horizontalHeader()->sectionSizeHint(3));
        QVERIFY(c->columnWidth(3) > fm.horizontalAdvance(c->model()->index(0, 3).data().toString()));
        auto d = view(QStringLiteral("DBGrid2"));
        // DBGrid2 has no W2 key, so its column 2 stays shown even though DBGrid1 hides its own
        // column 2.
        helpers->GridColsWidthLoad(d.get(), QStringLiteral("TFM_X"));
        QCOMPARE(d->columnWidth(0), 77);
        QVERIFY(!d->isColumnHidden(2));

        // A stored width of nearly nothing is no width: the column fits.
        {
            platform::IniFile ini = config();
            // A stored 3 is treated like a missing key: e gets the same fitted width as c did.
            ini.writeString(QStringLiteral("TFM_X"), QStringLiteral("DBGRID1.W3"), QStringLiteral("3"));
        }
        auto e = view(QStringLiteral("DBGrid1"));
        helpers->GridColsWidthLoad(e.get(), QStringLiteral("TFM_X"));
        QVERIFY(!e->isColumnHidden(3));
        QCOMPARE(e->columnWidth(3), c->columnWidth(3));

        // An empty section name makes the save fail and report through the sink instead of
        // writing.
        helpers->GridColsWidthSave(a.get(), QString());
        QCOMPARE(sink.last(), QStringLiteral("保存表格列宽异常！"));
    }

    // A list first closed empty keeps no widths fitted to its headings
    // alone (they would squeeze the names listed later), only those the
    // user set; with rows the fit takes the cells in.
    void emptyListKeepsNoFittedWidths() {
        // No rows, so a fit can only measure the headings.
        fill(0, 0);
        auto v = view(QStringLiteral("DBGrid1"));
        helpers->GridColsWidthLoad(v.get(), QStringLiteral("TFM_Y"));
        v->setColumnWidth(2, 150);
        // Only the width the user set (150 for column 2) is stored; the heading-only fit of column
        // 1 is not written.
        helpers->GridColsWidthSave(v.get(), QStringLiteral("TFM_Y"));
        QVERIFY(!config().valueExists(QStringLiteral("TFM_Y"), QStringLiteral("DBGRID1.W1")));
        QCOMPARE(config().readString(QStringLiteral("TFM_Y"), QStringLiteral("DBGRID1.W2")), QStringLiteral("150"));

        // One long company name, to show that the later fit measures cell text once rows exist.
        QVERIFY(QSqlQuery(db->db()).exec(QStringLiteral("INSERT INTO T VALUES(1, '武汉远航科技有限公司', '武汉', '')")));
        auto w = view(QStringLiteral("DBGrid1"));
        helpers->GridColsWidthLoad(w.get(), QStringLiteral("TFM_Y"));
        const QFontMetrics fm(w->font());
        QVERIFY(w->columnWidth(1) > fm.horizontalAdvance(w->model()->index(0, 1).data().toString()));
        QCOMPARE(w->columnWidth(2), 150);
        // With rows present the fitted width of column 1 is now stored, equal to what the grid
        // shows.
        helpers->GridColsWidthSave(w.get(), QStringLiteral("TFM_Y"));
        QCOMPARE(config().readInteger(QStringLiteral("TFM_Y"), QStringLiteral("DBGRID1.W1"), 0), w->columnWidth(1));
    }

    void columnDialog() {
        fill(3, 0);
        auto v = view(QStringLiteral("DBGrid1"));
        // Starts with 备注 hidden, so the dialog opens with three shown fields and one hidden.
        v->setColumnHidden(3, true);
        grid::GridColumnsDialog dlg(*helpers, v.get(), QStringLiteral("TFM_X"));
        QCOMPARE(dlg.shownList()->count(), 3);
        QCOMPARE(dlg.hiddenList()->item(0)->text(), QStringLiteral("备注"));
        // Shown-list index 1 is 名称, because ID sits at index 0.
        dlg.shownList()->item(1)->setSelected(true);  // 名称
        dlg.btHideClick();
        dlg.hiddenList()->item(0)->setSelected(true);  // 备注
        dlg.btShowClick();
        QCOMPARE(dlg.shownList()->item(2)->text(), QStringLiteral("备注"));  // appended, not sorted
        // Apply hides 名称, shows 备注 with a positive width, stores W1 as -1 and reports success.
        dlg.btApplyClick();
        QCOMPARE(sink.last(), QStringLiteral("栏目显示设置成功~"));
        QVERIFY(v->isColumnHidden(1));
        QVERIFY(!v->isColumnHidden(3));
        QVERIFY(v->columnWidth(3) > 0);
        QCOMPARE(config().readString(QStringLiteral("TFM_X"), QStringLiteral("DBGRID1.W1")), QStringLiteral("-1"));
    }

    void selectedFetch_data() {
        // Rows are view rows; through view's ORDER BY ID, row r holds ID r+1.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("ids in selection order") << "ID" << "" << QList<int>{3, 8, 11} << "4,9,12" << 3;
        // Mode "str" wraps each value in single quotes and joins the values with commas.
        QTest::newRow("STR quotes each value") << "名称" << "str" << QList<int>{0, 1} << "'名1','名2'" << 2;
        QTest::newRow("nothing selected") << "ID" << "" << QList<int>{} << "" << 0;
    }
    void selectedFetch() {
        QFETCH(QString, field);
        QFETCH(QString, mode);
        QFETCH(QList<int>, rows);
        QFETCH(QString, text);
        QFETCH(int, count);
        fill(20, 0);
        auto v = view(QStringLiteral("DBGrid1"));
        selectRows(v.get(), rows);
        // Preloaded with junk so the empty case proves the output is overwritten and not left
        // alone.
        QString out = QStringLiteral("junk");
        QCOMPARE(helpers->GridSelectedFetch(v.get(), field, out, mode), count);
        QCOMPARE(out, text);
        // A successful fetch, even of nothing, shows no message.
        QVERIFY(sink.messages.empty());
    }

    void selectedFetchWithoutField() {
        fill(3, 0);
        auto v = view(QStringLiteral("DBGrid1"));
        selectRows(v.get(), {0});
        QString out;
        // An empty field name returns 0 and reports the missing column name.
        QCOMPARE(helpers->GridSelectedFetch(v.get(), QString(), out), 0);
        QCOMPARE(sink.last(), QStringLiteral("DBGrid记录选取失败~没有指定列名~"));
    }

    void selectedDelete() {
        fill(10, 0);
        // Row 4 (ID 5) gets a name holding a quote and a comma, which would break any delete built
        // by splitting or quoting a joined list.
        QSqlQuery(db->db()).exec(QStringLiteral("UPDATE T SET \"名称\" = 'O''Brien, 5' WHERE ID = 5"));
        auto v = view(QStringLiteral("DBGrid1"));

        // Nothing selected: no question, nothing deleted.
        QCOMPARE(helpers->GridSelectedDelete(v.get(), QStringLiteral("T"), QString(), QString(),
                                             QStringLiteral("ID")),
                 0);
        QVERIFY(sink.messages.empty());

        // Rows 1 and 4 are IDs 2 and 5; the second is the tricky name.
        selectRows(v.get(), {1, 4});
        // The first question is refused, so nothing is deleted and the table still has 10 rows.
        sink.answers = {false};
        QCOMPARE(helpers->GridSelectedDelete(v.get(), QStringLiteral("T"), QStringLiteral("单位信息"),
                                             QStringLiteral("STR"), QStringLiteral("名称")),
                 0);
        QCOMPARE(sink.last(), QStringLiteral("确认要删除所选中的2个单位信息吗?"));
        QCOMPARE(sink.messages.back().caption, QStringLiteral("删除确认"));
        QCOMPARE(rowsOfT(), 10);

        // A key holding a quote and a comma is one bound value.
        QCOMPARE(helpers->GridSelectedDelete(v.get(), QStringLiteral("T"), QStringLiteral("单位信息"),
                                             QStringLiteral("STR"), QStringLiteral("名称")),
                 2);
        QCOMPARE(sink.last(), QStringLiteral("2个单位信息删除成功！"));
        QCOMPARE(sink.messages.back().caption, QStringLiteral("提示"));
        QCOMPARE(rowsOfT(), 8);
        QCOMPARE(v->model()->rowCount(), 8);  // the list was run again

        selectRows(v.get(), {0});
        // An empty title gives the default wording "数据记录" in the success message.
        QCOMPARE(helpers->GridSelectedDelete(v.get(), QStringLiteral("T"), QString(), QString(),
                                             QStringLiteral("ID")),
                 1);
        QCOMPARE(sink.last(), QStringLiteral("1个数据记录删除成功！"));
    }

    // Every listed row goes, also those the view never fetched, and only those.
    void deleteCurrentList() {
        // 700 rows, the first 600 in 深圳, so the filtered list is larger than one fetch.
        fill(700, 600);
        auto v = view(QStringLiteral("DBGrid1"), QStringLiteral("\"城市\" = ?"), {QStringLiteral("深圳")});
        QVERIFY(v->model()->rowCount() < 600);
        // The current row is the last one fetched, well short of 600; the delete still covers
        // every listed row, fetched or not.
        v->setCurrentIndex(v->model()->index(v->model()->rowCount() - 1, 0));
        sink.answers = {false};
        QCOMPARE(helpers->GridDeleteCurrentList(v.get()), 0);
        QCOMPARE(sink.last(), QStringLiteral("此操作将删除当前查询到的所有记录，确定删除吗？"));
        QCOMPARE(sink.messages.back().caption, QStringLiteral("警告"));
        // All 600 listed rows go and the 100 in 广州 stay, so the delete follows the list's filter
        // and its bound value.
        QCOMPARE(helpers->GridDeleteCurrentList(v.get()), 600);
        QCOMPARE(sink.last(), QStringLiteral("600条记录删除成功！"));
        QCOMPARE(rowsOfT(), 100);
        QCOMPARE(v->model()->rowCount(), 0);
        sink.clear();
        // An empty list is still asked about and reports its nought.
        QCOMPARE(helpers->GridDeleteCurrentList(v.get()), 0);
        QCOMPARE(sink.messages.size(), size_t(2));
        QCOMPARE(sink.messages.front().text, QStringLiteral("此操作将删除当前查询到的所有记录，确定删除吗？"));
        QCOMPARE(sink.last(), QStringLiteral("0条记录删除成功！"));
        // A refused delete says so in the words users know, and keeps every row.
        QSqlQuery q(db->db());
        // The trigger aborts every delete on T, so the helper returns -1, shows its generic error,
        // and the count stays 100.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON T BEGIN SELECT RAISE(ABORT, 'kept'); END")));
        auto rest = view(QStringLiteral("DBGrid2"), QStringLiteral("\"城市\" = ?"), {QStringLiteral("广州")});
        QCOMPARE(helpers->GridDeleteCurrentList(rest.get()), -1);
        QCOMPARE(sink.last(), QStringLiteral("删除出现异常！"));
        QCOMPARE(rowsOfT(), 100);
    }

    // Headings and cells come from the same shown fields, whatever the grid
    // hides or moves, and every row of the list is written as text.
    void exportReadBack() {
        fill(300, 0);
        auto v = view(QStringLiteral("DBGrid1"));
        // Column 2 is hidden and 备注 is moved to visual position 1, so the export must follow
        // visual order and skip hidden fields: ID, 备注, 名称.
        v->setColumnHidden(2, true);                // 城市
        v->horizontalHeader()->moveSection(3, 1);   // 备注 before 名称
        helpers->setExportFolder(dir->path() + QStringLiteral("out/"));
        const QString file = helpers->ExportGrid2Excel(v.get(), QStringLiteral("单位信息导出"));
        QVERIFY2(!file.isEmpty(), qPrintable(sink.last()));
        QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("单位信息导出-")));
        // The proposed path is the one written, because the fake prompt echoes it back.
        QCOMPARE(asked, QStringList{file});
        QCOMPARE(started, QStringList{QStringLiteral("desktop:") + file});

        const auto sheet = testsupport::readXlsxSheet(file);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        // 301 rows is the heading plus all 300 listed rows, though the view fetched fewer.
        QCOMPARE(sheet.rows.size(), 301);
        QCOMPARE(sheet.rows[0], (QStringList{"ID", "备注", "名称"}));
        // Sheet row 7 is ID 7, since row 0 is the heading; "007" keeps its zeros as text.
        QCOMPARE(sheet.rows[7], (QStringList{"7", "007", "名7"}));
        QCOMPARE(sheet.rows[300], (QStringList{"300", "00300", "名300"}));
        // Header bold 9 pt, cells 9 pt, both stored as text ("@" is format 49).
        for (int c = 0; c < 3; ++c) {
            const auto head = sheet.styleAt(0, c), cell = sheet.styleAt(7, c);
            QVERIFY(head.bold && !cell.bold);
            QCOMPARE(head.fontSize, 9.0);
            QCOMPARE(cell.fontSize, 9.0);
            QCOMPARE(head.numFmtId, 49);
            QCOMPARE(cell.numFmtId, 49);
        }
        QCOMPARE(sheet.columnWidths.size(), 3);
        // Column 1 holds 备注 values up to "00300", and its width is expected to be at least 7.
        QVERIFY(sheet.columnWidths[1] >= 7);
    }

    // The clerk chooses where the file goes; when nothing can open it, the
    // message says where it is and the folder opens on request.
    void exportAsksWhereAndShowsTheFolder() {
        fill(3, 0);
        auto v = view(QStringLiteral("DBGrid1"));
        // An empty path from the prompt means cancel: no file, no launch, no message.
        helpers->askSavePath = [](QWidget*, const QString&) { return QString(); };
        QVERIFY(helpers->ExportGrid2Excel(v.get(), QStringLiteral("x")).isEmpty());
        QVERIFY(started.isEmpty());
        QVERIFY(sink.messages.empty());

        const QString chosen = dir->path() + QStringLiteral("mine/客户");
        QDir().mkpath(dir->path() + QStringLiteral("mine"));
        helpers->askSavePath = [&](QWidget*, const QString&) { return chosen; };
        // The desktop opener fails, so the helper asks whether to open the folder; the queued yes
        // opens it.
        desktopOpens = false;
        sink.answers = {true};
        const QString file = helpers->ExportGrid2Excel(v.get(), QStringLiteral("x"));
        // The chosen name gets ".xlsx" appended.
        QCOMPARE(file, chosen + QStringLiteral(".xlsx"));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.messages.back().kind, platform::RecordingMessageSink::Kind::Ask);
        // The question names the file in the platform's native separators.
        QVERIFY2(sink.last().contains(QDir::toNativeSeparators(file)), qPrintable(sink.last()));
        QCOMPARE(started.last(), QStringLiteral("desktop:") + dir->path() + QStringLiteral("mine"));
    }

    void exportRefusals() {
        auto empty = std::make_unique<QTableView>();
        // A view without a model has nothing to export and says so.
        QVERIFY(helpers->ExportGrid2Excel(empty.get(), QStringLiteral("x")).isEmpty());
        QCOMPARE(sink.last(), QStringLiteral("没有可导出的数据~"));

        fill(2, 0);
        auto v = view(QStringLiteral("DBGrid1"));
        // A folder that cannot exist: its parent is a file.
        QFile blocker(dir->path() + QStringLiteral("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        helpers->setExportFolder(blocker.fileName() + QStringLiteral("/sub/"));
        QVERIFY(helpers->ExportGrid2Excel(v.get(), QStringLiteral("x")).isEmpty());
        QVERIFY(sink.last().startsWith(QStringLiteral("数据导出Excel出错,错误提示:")));
        // The error names the path that failed, and nothing is launched.
        QVERIFY(sink.last().contains(QStringLiteral("blocker")));
        QVERIFY(started.isEmpty());
    }

    void writerLeavesNoHalfFile() {
        const QString folder = dir->path() + QStringLiteral("w/");
        QDir().mkpath(folder);
        {
            platform::XlsxWriter w;
            QVERIFY(w.open(folder + QStringLiteral("a.xlsx")));
            QVERIFY(w.writeHeader({QStringLiteral("h")}));
            QVERIFY(w.writeRow({QStringLiteral("v")}));
        }  // abandoned
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
        // Texts that look like numbers, markup and control characters survive.
        platform::XlsxWriter w;
        QVERIFY(w.open(folder + QStringLiteral("b.xlsx")));
        QVERIFY(w.writeHeader({QStringLiteral("a<b>&c")}));
        // "0042" must stay text, and control character U+0001 is read back as the escape _x0001_.
        QVERIFY(w.writeRow({QStringLiteral("0042"), QStringLiteral("x\u0001y")}));
        QVERIFY(w.finish());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"b.xlsx"});
        // The finished file is as readable as any other new file of the user.
        QFile plain(folder + QStringLiteral("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Compared with a plain file created in the same folder, so the check holds under any
        // umask.
        QCOMPARE(QFileInfo(folder + QStringLiteral("b.xlsx")).permissions(), QFileInfo(plain).permissions());
        plain.remove();
        const auto sheet = testsupport::readXlsxSheet(folder + QStringLiteral("b.xlsx"));
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.rows[0][0], QStringLiteral("a<b>&c"));
        QCOMPARE(sheet.rows[1][0], QStringLiteral("0042"));
        QCOMPARE(sheet.rows[1][1], QStringLiteral("x_x0001_y"));
    }

    void launcherOrder_data() {
        // "MS EXCEL FIRST" picks the order: "1" tries Calc first; "0" or empty tries Wps first.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("desktopWorks");
        QTest::addColumn<int>("opened");
        QTest::addColumn<QString>("optionAfter");
        using O = grid::SpreadsheetLauncher::Opened;
        // The stored option ends up naming whichever program actually opened the file, e.g. "1"
        // with only "et" installed becomes "0".
        QTest::newRow("calc first") << "1" << QStringList{"et", "localc"} << true << int(O::Calc) << "1";
        QTest::newRow("calc first, only wps") << "1" << QStringList{"et"} << true << int(O::Wps) << "0";
        QTest::newRow("wps first") << "0" << QStringList{"et", "localc"} << true << int(O::Wps) << "0";
        QTest::newRow("wps first, only calc") << "" << QStringList{"libreoffice"} << true << int(O::Calc) << "1";
        // With neither program found, the desktop opener is used and the option is left as it was.
        QTest::newRow("neither: desktop default") << "1" << QStringList{} << true << int(O::Desktop) << "1";
        QTest::newRow("nothing opens it") << "0" << QStringList{} << false << int(O::None) << "0";
    }
    void launcherOrder() {
        QFETCH(QString, option);
        QFETCH(QStringList, installed);
        QFETCH(bool, desktopWorks);
        QFETCH(int, opened);
        QFETCH(QString, optionAfter);
        settings->setConfigByname(QStringLiteral("MS EXCEL FIRST"), option);
        grid::SpreadsheetLauncher l(*settings);
        QStringList args;
        l.findExecutable = [&](const QString& n) {
            return installed.contains(n) ? QStringLiteral("/usr/bin/") + n : QString();
        };
        l.startDetached = [&](const QString& p, const QStringList& a) {
            started << p;
            args = a;
            return true;
        };
        l.openWithDesktop = [&](const QString&) { return desktopWorks; };
        // The path contains a space and a semicolon; it must reach the program unchanged as its
        // last argument.
        const auto got = l.openExcelApplication(QStringLiteral("/tmp/a b;rm -rf x.xlsx"), sink);
        QCOMPARE(int(got), opened);
        QCOMPARE(settings->getConfigByname(QStringLiteral("MS EXCEL FIRST")), optionAfter);
        if (!started.isEmpty()) QCOMPARE(args.last(), QStringLiteral("/tmp/a b;rm -rf x.xlsx"));
        if (got == grid::SpreadsheetLauncher::Opened::None)
            QCOMPARE(sink.last(), QStringLiteral("MSExcel 和 wps Excel 均不能正常启动。请确认系统安装了可用的"
                                                 "Office Excel软件(WPS或者MSOffice)！"));
        else
            QVERIFY(sink.messages.empty());
    }

    void inputKeys_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // Typing a refused key shows a hint, and typing an accepted key clears it.
        const QString intHint = QStringLiteral("提示：只能输入数字,谢谢！");
        const QString decHint = QStringLiteral("提示:只能输入数字及点(如: 12.5 )！");
        QTest::newRow("integer refuses a point") << "INT" << "1." << "1" << intHint;
        QTest::newRow("integer type name trimmed, any case") << " integer " << "12" << "12" << "";
        // Integer input stops at 7 digits, so 123456789 leaves 1234567.
        QTest::newRow("integer at most 7 digits") << "INT" << "123456789" << "1234567" << "";
        QTest::newRow("integer accepts backspace") << "INT" << "12\b" << "1" << "";
        QTest::newRow("accepted key clears the hint") << "INT" << "1x2" << "12" << "";
        QTest::newRow("decimal") << "FLOAT" << "12.5" << "12.5" << "";
        QTest::newRow("decimal refuses letters") << "real" << "1a" << "1" << decHint;
        // Decimal types refuse "-", leaving the field empty.
        QTest::newRow("double is decimal") << "DOUBLE" << "-" << "" << decHint;
        QTest::newRow("text takes anything") << "string" << "a.b-c" << "a.b-c" << "";
    }
    void inputKeys() {
        QFETCH(QString, type);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        platform::InputValueDialog dlg(nullptr, &sink);
        dlg.setup(QStringLiteral("数量"), QString(), type);
        dlg.show();
        QLineEdit* line = dlg.edtValue()->lineEdit();
        line->setFocus();
        for (QChar c : keys) {
            // A "\b" in keys stands for a Backspace press; every other character is typed as text.
            if (c == u'\b') QTest::keyClick(line, Qt::Key_Backspace);
            else QTest::keyClicks(line, QString(c));
        }
        QCOMPARE(line->text(), text);
        QCOMPARE(dlg.hint()->text(), hint);
    }

    void inputDialogResult() {
        platform::InputValueDialog dlg(nullptr, &sink);
        // A default of only spaces counts as empty when OK is pressed.
        dlg.setup(QStringLiteral("输入份数"), QStringLiteral("  "), QStringLiteral("INT"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("用户输入"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lbTitle"))->text(), QStringLiteral("输入份数"));
        // The drop-down list for an INT field offers "1000".
        QVERIFY(dlg.edtValue()->findText(QStringLiteral("1000")) >= 0);
        dlg.show();
        QTest::keyClick(dlg.edtValue()->lineEdit(), Qt::Key_Return);  // Enter acts as OK
        QCOMPARE(sink.last(), QStringLiteral("请输入正确的值，不能为空"));
        // After the empty-value warning the dialog stays open.
        QVERIFY(dlg.isVisible());
        dlg.edtValue()->setEditText(QStringLiteral(" 25 "));
        QTest::keyClick(dlg.edtValue()->lineEdit(), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The accepted value is trimmed: " 25 " gives "25".
        QCOMPARE(dlg.value(), QStringLiteral("25"));

        platform::InputValueDialog cancel(nullptr, &sink);
        cancel.setup(QString(), QStringLiteral("7"), QStringLiteral("INT"));
        cancel.show();
        QTest::keyClick(cancel.edtValue()->lineEdit(), Qt::Key_Escape);
        QCOMPARE(cancel.result(), int(QDialog::Rejected));
        // Escape rejects, and value is empty even though "7" was given as the default.
        QCOMPARE(cancel.value(), QString());
    }

    void commandLineExport() {
        {
            QSqlQuery q(db->db());
            // The doubled quote in the SQL literal stores 甲'公司; phone "0042" tests that leading
            // zeros are kept.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO CKPersonalInfoTable(\"全称\", \"电话\") VALUES('甲''公司', '0042')")));
        }
        const QString out = dir->path() + QStringLiteral("persons.xlsx");
        QString so, se;
        QTextStream o(&so), e(&se);
        // The table is named in lower case and still matched; the exit code 0 means success.
        QCOMPARE(shell::runCommandLine({QStringLiteral("export"), QStringLiteral("ckpersonalinfotable"), out,
                                        QStringLiteral("--data-dir"), dir->path()},
                                       o, e),
                 std::optional<int>(0));
        const auto sheet = testsupport::readXlsxSheet(out);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.rows.size(), 2);
        const int name = sheet.rows[0].indexOf(QStringLiteral("全称"));
        const int phone = sheet.rows[0].indexOf(QStringLiteral("电话"));
        QVERIFY(name >= 0 && phone >= 0);
        QCOMPARE(sheet.rows[1][name], QStringLiteral("甲'公司"));
        QCOMPARE(sheet.rows[1][phone], QStringLiteral("0042"));

        // sqlite_master is refused with exit code 2.
        QCOMPARE(shell::runCommandLine({QStringLiteral("export"), QStringLiteral("sqlite_master"), out,
                                        QStringLiteral("--data-dir"), dir->path()},
                                       o, e),
                 std::optional<int>(2));
        // The parent of this output is the xlsx file written above, so the write fails with exit
        // code 1.
        const QString bad = dir->path() + QStringLiteral("persons.xlsx/x.xlsx");  // folder is a file
        QCOMPARE(shell::runCommandLine({QStringLiteral("export"), QStringLiteral("Products"), bad,
                                        QStringLiteral("--data-dir"), dir->path()},
                                       o, e),
                 std::optional<int>(1));
        // QTextStream buffers, so the stream is flushed before the error text is checked for the
        // path.
        e.flush();
        QVERIFY(se.contains(QStringLiteral("persons.xlsx")));
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
