/*
 * Tests the calibration and printer binding windows against a JobFixture database holding two
 * enabled express templates and one hidden one. Each test builds a fresh CalibFixture and opens a
 * window on its CalibrationContext or PrinterBindingContext. It drives the window's named child
 * widgets by clicks and typed text, then checks the stored CKTypeTable columns, the Config.ini
 * entries and the messages in the recording sink. Offsets and paper sizes are in tenths of a
 * millimetre, as the expected numbers show: ten arrow steps give 100 and read 1 cm, and 2410
 * prints 241 mm wide. One test also prints the calibration sheet to a PDF and to a RecordingDevice
 * to check where and what it draws.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "job_fixture.h"
#include "recording_device.h"
#include "platform/ini_file.h"
#include "printing/calibration.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "printing/ui/calibration_window.h"
#include "printing/ui/printer_binding_window.h"
#include "store/settings.h"
#include "support/pdf_words.h"

using printing::CalibrationStore;
using printing::ui::CalibrationWindow;

namespace {

// The bill kind shared by all three test templates.
const QString kExpress = QStringLiteral("快递单");

// Returns the first column of the first row, or a null QVariant when the query fails or finds
// nothing.
QVariant cell(JobFixture& f, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(f.db.db());
    q.prepare(sql);
    for (const auto& v : values) q.addBindValue(v);
    if (!q.exec() || !q.next()) return {};
    return q.value(0);
}

// Two enabled templates and one hidden; nothing else enabled.
struct CalibFixture : JobFixture {
    CalibFixture() {
        // Hides every existing template first, so only 901 and 902 are enabled. 901 has no offset
        // and portrait feed. 902 is shifted -160, 40, landscape, on 2410 × 1400 paper. 903 is
        // hidden again after insertion.
        ok = ok && exec(QStringLiteral("UPDATE CKTypeTable SET Visiable = '停用隐藏'")) &&
             templ(901, kExpress, QStringLiteral("甲"), 0, 0, 0, 2300, 1270) &&
             templ(902, kExpress, QStringLiteral("乙"), -160, 40, 1, 2410, 1400) &&
             templ(903, kExpress, QStringLiteral("丙")) &&
             exec(QStringLiteral("UPDATE CKTypeTable SET Visiable = '停用隐藏' WHERE CheckTypeID = 903"));
        // Settings are built only after the templates are written, on the same database and data
        // folder.
        settings = std::make_unique<store::Settings>(db, fx.path());
    }
    printing::ui::CalibrationContext context() {
        printing::ui::CalibrationContext c;
        c.db = &db;
        c.settings = settings.get();
        c.sink = &sink;
        c.catalog = catalog.get();
        return c;
    }
    QVariant column(int id, const char* col) {
        // The column name is placed into the SQL text; only the id is bound.
        return cell(*this, QStringLiteral("SELECT %1 FROM CKTypeTable WHERE CheckTypeID = ?").arg(QLatin1String(col)),
                    {id});
    }
    std::unique_ptr<store::Settings> settings;
};

template <typename T>
T* child(QWidget& w, const char* name) {
    // Looks a widget up by object name; a missing one gives null.
    return w.findChild<T*>(QString::fromLatin1(name));
}

void typeInto(QLineEdit* e, const QString& text) {
    e->setFocus();
    // Selecting all first makes the typed keys replace the text one key at a time, so the field
    // filters each key as it would a user's.
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace

class TestCalibration : public QObject {
    Q_OBJECT

private slots:
    // Ten clicks on the right arrow store 1 cm at once, click by click; the
    // caption says so; the centimetre labels drop the sign.
    void arrowStepsSaveAtOnce() {
        CalibFixture f;
        QVERIFY(f.ok);
        CalibrationWindow w(f.context(), 901);
        w.show();
        QCOMPARE(w.templateId(), 901);
        // The arrow buttons are found by object name, so renaming them in the window breaks these
        // tests.
        auto* right = child<QToolButton>(w, "UpDown1Right");
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseClick(right, Qt::LeftButton);
            // Each click stores 10 at once, so after the tenth click XMove is 100, which reads 1
            // cm.
            QCOMPARE(f.column(901, "XMove").toInt(), i * 10);
        }
        QCOMPARE(w.windowTitle(), QStringLiteral("票据整体属性修改成功！"));
        QCOMPARE(child<QLabel>(w, "lbMoveX")->text(), QStringLiteral("=1厘米"));
        QTest::mouseClick(child<QToolButton>(w, "UpDown2Up"), Qt::LeftButton);
        // Up counts as negative: one click stores -10.
        QCOMPARE(f.column(901, "YMove").toInt(), -10);

        // The other template shows its own values; -160 reads 1.6 cm.
        auto* list = child<QListWidget>(w, "listCheckTypeName");
        // Templates are listed by their full TypeName, kind and description together.
        const auto found = list->findItems(QStringLiteral("快递单（乙）"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first());
        w.loadParam();
        QCOMPARE(w.templateId(), 902);
        QCOMPARE(child<QLineEdit>(w, "XMove")->text(), QStringLiteral("-160"));
        QCOMPARE(child<QLabel>(w, "lbMoveX")->text(), QStringLiteral("=1.6厘米"));
        QCOMPARE(child<QLineEdit>(w, "edtPWidth")->text(), QStringLiteral("2410"));
        // 902 was created with HVPrint 1, so the landscape button is ticked.
        QVERIFY(child<QRadioButton>(w, "rdHX")->isChecked());
        QVERIFY(f.sink.messages.empty());
    }

    // A hidden or unknown template: the message, then the first enabled one.
    void hiddenTemplateOpensFirstEnabled() {
        CalibFixture f;
        QVERIFY(f.ok);
        CalibrationWindow w(f.context(), 903);
        w.show();
        // Exactly one message is shown before the window falls back.
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("没有找到编号为903的票据，请查看是否存在或被隐藏。")});
        // Only the two enabled templates are listed; 903 is not.
        QCOMPARE(child<QListWidget>(w, "listCheckTypeName")->count(), 2);
        // Listed by name: 乙 sorts before 甲.
        QCOMPARE(w.templateId(), 902);
        QCOMPARE(child<QLabel>(w, "lbTypeName")->text(), QStringLiteral("当前调整：快递单（乙）"));
        QTest::mouseClick(child<QPushButton>(w, "btSaveMove"), Qt::LeftButton);
        QCOMPARE(f.sink.last(), QStringLiteral("票据整体属性修改成功！"));
    }

    void directionCodes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("other") << QStringLiteral("7") << true;
    }
    // HVPrint "" or "0" ticks 纵向, anything else 横向; saving writes only 0 or 1.
    void directionCodes() {
        QFETCH(QString, stored);
        QFETCH(bool, landscape);
        CalibFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.exec(QStringLiteral("UPDATE CKTypeTable SET HVPrint = ? WHERE CheckTypeID = 901"), {stored}));
        CalibrationWindow w(f.context(), 901);
        w.show();
        QCOMPARE(child<QRadioButton>(w, "rdHX")->isChecked(), landscape);
        // Either a save happens or the window reports no change. Afterwards the stored code reads
        // 0 or 1 only.
        QVERIFY(w.btSaveMoveClick() || f.sink.last() == QStringLiteral("票据整体属性没有变动！"));
        QCOMPARE(f.column(901, "HVPrint").toString(), landscape ? QStringLiteral("1") : QStringLiteral("0"));
        // Clicking the other direction saves at once and flips the stored code.
        QTest::mouseClick(child<QRadioButton>(w, landscape ? "rdZX" : "rdHX"), Qt::LeftButton);
        QCOMPARE(f.column(901, "HVPrint").toString(), landscape ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // Out of range is clamped; a field that is not a number stops the save
    // and nothing is stored; a failing database is reported and the fields
    // keep what was typed.
    void badInputAndFailures() {
        CalibFixture f;
        QVERIFY(f.ok);
        CalibrationWindow w(f.context(), 901);
        w.show();
        auto* x = child<QLineEdit>(w, "XMove");
        // edtPWidth holds the paper width in tenths of a millimetre.
        auto* pw = child<QLineEdit>(w, "edtPWidth");
        typeInto(x, QStringLiteral("12.5"));  // the point never reaches the field
        QCOMPARE(x->text(), QStringLiteral("125"));
        x->setText(QStringLiteral("99999"));
        pw->setText(QStringLiteral("50"));
        // Out-of-range values are clamped on save: 99999 becomes 3000 and 50 becomes 300, and the
        // field then shows the clamped value.
        QVERIFY(w.btSaveMoveClick());
        QCOMPARE(f.column(901, "XMove").toInt(), 3000);
        QCOMPARE(f.column(901, "PWidth").toInt(), 300);
        QCOMPARE(x->text(), QStringLiteral("3000"));

        f.sink.clear();
        x->setText(QStringLiteral("-"));
        child<QLineEdit>(w, "YMove")->setText(QStringLiteral("77"));
        // A lone minus is not an integer, so the save stops and YMove keeps 0 although 77 was
        // typed.
        QVERIFY(!w.btSaveMoveClick());
        QCOMPARE(f.sink.last(), QStringLiteral("“整体打印右移”需要输入整数，没有保存。"));
        QCOMPARE(f.column(901, "YMove").toInt(), 0);

        x->setText(QStringLiteral("55"));
        // Renaming the table makes the next save fail inside the database.
        QVERIFY(f.exec(QStringLiteral("ALTER TABLE CKTypeTable RENAME TO CKTypeTableGone")));
        f.sink.clear();
        QVERIFY(!w.btSaveMoveClick());
        QVERIFY2(f.sink.last().startsWith(QStringLiteral("保存失败：")), qPrintable(f.sink.last()));
        QCOMPARE(x->text(), QStringLiteral("55"));
        QVERIFY(w.isVisible());
    }

    // A database without the paper columns shows 2300 × 1270 and still saves the rest.
    void missingPaperColumns() {
        CalibFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.exec(QStringLiteral("ALTER TABLE CKTypeTable DROP COLUMN PWidth")));
        QVERIFY(f.exec(QStringLiteral("ALTER TABLE CKTypeTable DROP COLUMN PHeight")));
        CalibrationStore store(f.db.db());
        int id = 0;
        QString name;
        printing::CalibrationValues v;
        // The name is matched after trimming the surrounding blanks.
        QCOMPARE(store.load(QStringLiteral(" 快递单（乙） "), &id, &name, &v), CalibrationStore::Load::Found);
        QCOMPARE(id, 902);
        QCOMPARE(v.pWidth, 2300);
        QCOMPARE(v.pHeight, 1270);
        QCOMPARE(v.xMove, -160);
        v.yMove = 75;
        // save returns 1, and YMove is written even though the paper columns are gone.
        QCOMPARE(store.save(902, v), 1);
        QCOMPARE(f.column(902, "YMove").toInt(), 75);
    }

    // The measured error moves the offset by exactly that many millimetres:
    // of this template alone without a bound bill printer, of every
    // template fed the same way (hidden ones too) with one; the window says
    // how many changed.
    void measuredErrorMovesOffset() {
        CalibFixture f;
        QVERIFY(f.ok);
        {
            CalibrationWindow w(f.context(), 902);
            w.show();
            auto* all = child<QCheckBox>(w, "ckApplyAll");
            QCOMPARE(all->text(), QStringLiteral("应用到同一打印机的所有模板"));
            QVERIFY(!all->isChecked());
            // Errors are typed in millimetres and stored as tenths.
            child<QLineEdit>(w, "edtErrX")->setText(QStringLiteral("1.5"));
            child<QLineEdit>(w, "edtErrY")->setText(QStringLiteral("-2"));
            QTest::mouseClick(child<QPushButton>(w, "btApplyError"), Qt::LeftButton);
            // 1.5 mm is 15 tenths, so -160 + 15 = -145, and YMove becomes 40 - 20 = 20. 901 stays
            // at 0 because apply-all is off.
            QCOMPARE(f.column(902, "XMove").toInt(), -145);
            QCOMPARE(f.column(902, "YMove").toInt(), 20);
            QCOMPARE(f.column(901, "XMove").toInt(), 0);
            QVERIFY(child<QLineEdit>(w, "edtErrX")->text().isEmpty());
            QCOMPARE(child<QLabel>(w, "lbErrResult")->text(),
                     QStringLiteral("已调整 1 个模板的整体偏移：右移 +1.5 毫米，下移 -2 毫米。"));
        }

        // With a default printer bound, the window opens with apply-all ticked.
        QVERIFY(f.settings->setConfigByname(QStringLiteral("DefaultPrinter"), QStringLiteral("LQ-630K")));
        QVERIFY(f.exec(QStringLiteral("UPDATE CKTypeTable SET XMove = 2990 WHERE CheckTypeID = 903")));
        const int portrait =
            cell(f, QStringLiteral("SELECT COUNT(*) FROM CKTypeTable WHERE TRIM(COALESCE(CAST(HVPrint AS TEXT), '')) IN ('', '0')")).toInt();
        CalibrationWindow w(f.context(), 901);
        w.show();
        QVERIFY(child<QCheckBox>(w, "ckApplyAll")->isChecked());
        // A value typed but not yet stored counts, as the window shows it.
        child<QLineEdit>(w, "YMove")->setText(QStringLiteral("30"));
        child<QLineEdit>(w, "edtErrX")->setText(QStringLiteral("3.5"));
        child<QLineEdit>(w, "edtErrY")->setText(QStringLiteral("1"));
        QTest::mouseClick(child<QPushButton>(w, "btApplyError"), Qt::LeftButton);
        // XMove 0 + 35 = 35. YMove starts from the typed 30, not the stored 0: 30 + 10 = 40.
        QCOMPARE(f.column(901, "XMove").toInt(), 35);
        QCOMPARE(f.column(901, "YMove").toInt(), 40);
        // 2990 + 35 would be 3025, above the 3000 limit.
        QCOMPARE(f.column(903, "XMove").toInt(), 3000);  // hidden too, clamped
        QCOMPARE(f.column(902, "XMove").toInt(), -145);  // landscape feed: untouched
        QCOMPARE(child<QLineEdit>(w, "XMove")->text(), QStringLiteral("35"));
        QCOMPARE(child<QLabel>(w, "lbErrResult")->text(),
                 QStringLiteral("已调整 %1 个模板的整体偏移：右移 +3.5 毫米，下移 +1 毫米。").arg(portrait));
        // The data folder's own templates are among them, so more than 901 and 903 change.
        QVERIFY(portrait > 2);
        QVERIFY(f.sink.messages.empty());
    }

    // The sheet prints through the print path at the template's paper and
    // offset: its cross labels stand where they belong, moved by the offset.
    void calibrationSheetToPdf() {
        CalibFixture f;
        QVERIFY(f.ok);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sheet.pdf"));
        printing::PdfTarget pdf(file);
        printing::PrintService service(pdf, f.sink);
        // The PDF page is expected at 241 × 140 mm, the stored 2410 × 1400 tenths.
        QVERIFY(f.exec(QStringLiteral("UPDATE CKTypeTable SET HVPrint = 0 WHERE CheckTypeID = 902")));
        QVERIFY(printing::printCalibrationSheet(service, *f.catalog, 902));
        const auto words = testsupport::readPdfWords(file);
        QVERIFY2(words.ok, qPrintable(words.error));
        QCOMPARE(words.pages.size(), size_t(1));
        QVERIFY(qAbs(words.pages[0].width() - 241.0) < 0.2);
        QVERIFY(qAbs(words.pages[0].height() - 140.0) < 0.2);
        // The cross at 100,50 mm carries its label 1 mm right and below.
        const auto label = words.find(QStringLiteral("100,50"));
        QCOMPARE(label.size(), size_t(1));
        // The label stands 1 mm right of the 100 mm cross, moved left 16 mm by the XMove of -160.
        QVERIFY2(qAbs(label[0].box.left() - (101.0 - 16.0)) < 0.3, qPrintable(QString::number(label[0].box.left())));

        // The sheet itself says which way is positive.
        RecordingDevice dev(254, 254);
        {
            QPainter p(&dev);
            // Drawn at 254 dpi, where a millimetre is 10 device pixels, on 2300 × 1270 paper with
            // no offset.
            QVERIFY(printing::drawCalibrationSheet({&p, 254, 254, 0, 0}, 2300, 1270, 0, 0, {}));
        }
        QStringList drawn;
        for (const auto& t : dev.engine().texts) drawn << t.text;
        // The bars around the sentence require it to be a whole text item, with other items drawn
        // before and after it.
        QVERIFY2(drawn.join(u'|').contains(QStringLiteral("|向右为正，向左为负；向下为正，向上为负|")),
                 qPrintable(drawn.join(u'|')));
    }

    // Apply to all: refusals write nothing; without a model name the
    // templates change but Config.ini does not; with one the keys are kept.
    void applyToAll() {
        CalibFixture f;
        QVERIFY(f.ok);
        QStringList bound;
        printing::ui::PrinterBindingContext b;
        b.db = &f.db;
        b.settings = f.settings.get();
        b.sink = &f.sink;
        b.printerNames = [] { return QStringList{QStringLiteral("Slip-1")}; };
        b.setDefaultPrinter = [&](const QString& n) { bound << n; };
        printing::ui::PrinterParamWindow w(b, QStringLiteral("Slip-1"));
        // Slip-1 has no preset, so the preset box says so and the preset fields stay empty.
        QCOMPARE(child<QComboBox>(w, "cb_PrintersWeKnow")->currentText(), QStringLiteral("没有预选打印机配置"));
        QVERIFY(child<QLineEdit>(w, "edtOX")->text().isEmpty());
        child<QLineEdit>(w, "edtUX")->setText(QStringLiteral("25"));
        child<QLineEdit>(w, "edtUY")->setText(QStringLiteral("-30"));
        auto* dir = child<QComboBox>(w, "cbUDirection");

        dir->setEditText(QStringLiteral("纵"));
        // 纵 is not a known direction, so nothing is written.
        w.btApplyClick();
        QCOMPARE(f.sink.last(), QStringLiteral("非法的打印方向参数！"));
        QCOMPARE(f.column(901, "XMove").toInt(), 0);

        f.sink.clear();
        dir->setEditText(QStringLiteral("横向"));
        QCOMPARE(dir->currentText(), QStringLiteral("横向"));
        w.btApplyClick();
        // Without a model name the templates are still updated, and the last message asks for one.
        QCOMPARE(f.sink.texts().join(u'|'), (QStringList{QStringLiteral("你确认对所有单据应用该设置吗？\n请在打印测试前调整好挡板！-"),
                                             QStringLiteral("应用单据成功！"), QStringLiteral("请输入适配打印机类型名！")}).join(u'|'));
        // Every template is written, whatever its visibility.
        QCOMPARE(f.column(903, "XMove").toInt(), 25);  // hidden ones too
        QCOMPARE(f.column(902, "YMove").toInt(), -30);
        // 横向 stores HVPrint 1.
        QCOMPARE(f.column(901, "HVPrint").toString(), QStringLiteral("1"));
        QVERIFY(!f.settings->userIni().sectionExists(QStringLiteral("printeruse")));
        QVERIFY(bound.isEmpty());

        f.sink.clear();
        child<QLineEdit>(w, "edtUPrinter")->setText(QStringLiteral("LQ-1"));
        child<QLineEdit>(w, "edtUBoardPosition")->setText(QStringLiteral("靠左"));
        w.btApplyClick();
        QCOMPARE(f.sink.last(), QStringLiteral("配置修改成功！"));
        platform::IniFile& ini = f.settings->userIni();
        // Values are kept under the model name as key prefix, with the bound printer, offset and
        // direction.
        QCOMPARE(ini.readString(QStringLiteral("PRINTERUSE"), QStringLiteral("printers")), QStringLiteral("LQ-1"));
        QCOMPARE(ini.readString(QStringLiteral("printeruse"), QStringLiteral("LQ-1.PrinterName")), QStringLiteral("Slip-1"));
        QCOMPARE(ini.readString(QStringLiteral("printeruse"), QStringLiteral("LQ-1.y")), QStringLiteral("-30"));
        QCOMPARE(ini.readString(QStringLiteral("printeruse"), QStringLiteral("LQ-1.d")), QStringLiteral("横向"));
        // Binding goes only through setDefaultPrinter; the DefaultPrinter config entry stays
        // empty.
        QCOMPARE(bound, QStringList{QStringLiteral("Slip-1")});
        QVERIFY(f.settings->getConfigByname(QStringLiteral("DefaultPrinter")).isEmpty());

        // Opened again, the user fields come from what was applied.
        printing::ui::PrinterParamWindow again(b, QStringLiteral("Slip-1"));
        // A new window reads the user fields back from what was applied.
        QCOMPARE(child<QLineEdit>(again, "edtUX")->text(), QStringLiteral("25"));
        QCOMPARE(child<QComboBox>(again, "cbUDirection")->currentText(), QStringLiteral("横向"));
    }

    // Presets from Config.ini; a picture that is missing, not a picture or
    // outside the program folder leaves the picture empty.
    void presets() {
        CalibFixture f;
        QVERIFY(f.ok);
        platform::IniFile& ini = f.settings->userIni();
        const QString sec = QStringLiteral("printerweknow");
        // The trailing blank after B型 must not reach the list.
        ini.writeString(sec, QStringLiteral("printers"), QStringLiteral("A型,B型 "));
        ini.writeString(sec, QStringLiteral("default.A型.x"), QStringLiteral("15"));
        ini.writeString(sec, QStringLiteral("default.A型.d"), QStringLiteral("横向"));
        ini.writeString(sec, QStringLiteral("default.A型.img"), QStringLiteral("Image\\none.jpg"));
        ini.writeString(sec, QStringLiteral("default.B型.y"), QStringLiteral("-5"));
        ini.writeString(sec, QStringLiteral("default.B型.board"), QStringLiteral("挡板在2格"));
        ini.writeString(sec, QStringLiteral("default.B型.img"), QStringLiteral("Config.ini"));
        printing::ui::PrinterBindingContext b;
        b.settings = f.settings.get();
        b.sink = &f.sink;
        // The window opens on the first preset, A型, and fills the preset fields from it.
        printing::ui::PrinterParamWindow w(b, QStringLiteral("P"));
        auto* box = child<QComboBox>(w, "cb_PrintersWeKnow");
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(1), QStringLiteral("B型"));
        QCOMPARE(child<QLineEdit>(w, "edtOX")->text(), QStringLiteral("15"));
        QCOMPARE(child<QComboBox>(w, "cbODirection")->currentText(), QStringLiteral("横向"));
        // Image\none.jpg does not exist, so no picture is shown.
        QVERIFY(child<QLabel>(w, "Image1")->pixmap().isNull());
        box->setCurrentIndex(1);
        // Called directly after changing the index. The B型 preset then fills the user fields, and
        // the printer field takes the window's own printer name, P.
        w.cb_PrintersWeKnowChange();
        QCOMPARE(child<QLineEdit>(w, "edtUY")->text(), QStringLiteral("-5"));
        QCOMPARE(child<QLineEdit>(w, "edtUBoardPosition")->text(), QStringLiteral("挡板在2格"));
        QCOMPARE(child<QLineEdit>(w, "edtUPrinter")->text(), QStringLiteral("P"));
        // Config.ini is not a picture, so the label stays empty.
        QVERIFY(child<QLabel>(w, "Image1")->pixmap().isNull());
    }

    // Without printers: the message, no adapting, and the lock button waits
    // for a typed name.
    void bindingWithoutPrinters() {
        CalibFixture f;
        QVERIFY(f.ok);
        printing::ui::PrinterBindingContext b;
        b.settings = f.settings.get();
        b.sink = &f.sink;
        b.printerNames = [] { return QStringList(); };
        printing::ui::PrinterBindingWindow w(b);
        // The missing-printer message is the only one shown.
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("没有检测到打印机！请安装打印机并重启动本软件！")});
        QVERIFY(!child<QPushButton>(w, "btShiPei")->isEnabled());
        auto* lock = child<QPushButton>(w, "btLock");
        QVERIFY(!lock->isEnabled());
        w.show();
        QTest::keyClicks(w.printers()->lineEdit(), QStringLiteral("Slip"));
        // Typing a name is enough to enable locking.
        QVERIFY(lock->isEnabled());
        QTest::mouseClick(lock, Qt::LeftButton);
        QCOMPARE(f.sink.last(), QStringLiteral("默认票据打印机设置成功！"));
        // Locking stores the typed name as DefaultPrinter.
        QCOMPARE(f.settings->getConfigByname(QStringLiteral("DefaultPrinter")), QStringLiteral("Slip"));
    }

    // A bound printer is preselected, but locking again needs a user's choice.
    void bindingPreselects() {
        CalibFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.settings->setConfigByname(QStringLiteral("DefaultPrinter"), QStringLiteral("B")));
        printing::ui::PrinterBindingContext b;
        b.settings = f.settings.get();
        b.sink = &f.sink;
        b.printerNames = [] { return QStringList{QStringLiteral("A"), QStringLiteral("B")}; };
        printing::ui::PrinterBindingWindow w(b);
        // The bound name is preselected among the listed printers.
        QCOMPARE(w.printers()->currentText(), QStringLiteral("B"));
        QVERIFY(!child<QPushButton>(w, "btLock")->isEnabled());
        QVERIFY(f.sink.messages.empty());
    }
};

// QTEST_MAIN creates a full application, which the widgets need.
QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
