/*
 * Runs Qt Test cases on the ini file reader and writer and on the GBK length helpers. The ini
 * cases check that awkward values round-trip and that section and key lookups ignore case, with
 * the first duplicate winning. They also check that unknown lines are kept on rewrite, that
 * batched writes and handles sharing one file keep every key, that legacy GBK files are read, that
 * thousands of sections behave, that a FIFO is never read or replaced, and that a missing file
 * yields defaults. Each case works in its own temporary directory.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "platform/gbk.h"
#include "platform/ini_file.h"

using platform::IniFile;

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void iniRoundTrip_data() {
        // Values full of ini syntax, line breaks, quotes, backslashes, edge spaces and the empty
        // string must all read back exactly.
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("快递单");
        QTest::newRow("equals and bracket") << QStringLiteral("a=b=[c]");
        QTest::newRow("line breaks") << QStringLiteral("第一行\r\n第二行\n");
        QTest::newRow("quotes") << QStringLiteral("\"quoted\"");
        QTest::newRow("backslash path") << QStringLiteral("C:\\new\\data");
        QTest::newRow("edge spaces") << QStringLiteral("  padded  ");
        QTest::newRow("empty") << QString();
    }
    void iniRoundTrip() {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        {
            // The writer is closed at the end of the block; the reader then asks with different
            // letter case.
            IniFile ini(path);
            QVERIFY(ini.writeString(QStringLiteral("Config"), QStringLiteral("Key"), value));
        }
        // A second reader sees the value without any explicit flush.
        IniFile again(path);
        QCOMPARE(again.readString(QStringLiteral("config"), QStringLiteral("KEY"), QStringLiteral("x")),
                 value);
    }

    // The raw file holds a line without "=", a comment, a key written twice, and the same section
    // again in other case.
    void iniCaseAndUnknownLinesKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("garbage line without equals\n[Fm_Main]\nToolBarMain=1\nToolBarMain=0\n; note\n"
                "[fm_main]\nOther=5\n");
        f.close();
        IniFile ini(path);
        // First of duplicate keys wins; repeated section merges into the first.
        QCOMPARE(ini.readString(QStringLiteral("FM_MAIN"), QStringLiteral("TOOLBARMAIN")), QStringLiteral("1"));
        QCOMPARE(ini.readInteger(QStringLiteral("FM_MAIN"), QStringLiteral("other"), 0), 5);
        // The rewrite keeps the unknown line and the comment, and keeps the section's first
        // spelling [Fm_Main].
        QVERIFY(ini.writeString(QStringLiteral("FM_MAIN"), QStringLiteral("TOOLBARMAIN"), QStringLiteral("0")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("garbage line without equals")));
        QVERIFY(text.contains(QStringLiteral("; note")));
        QVERIFY(text.contains(QStringLiteral("[Fm_Main]")));  // case as first written
        QVERIFY(text.contains(QStringLiteral("ToolBarMain=0")));
        // The repeated [fm_main] was merged into the first section, so there is one section.
        QCOMPARE(ini.sections().size(), 1);
    }

    // A long section (an import log keeps a key per row) follows the same
    // rules as a short one: any letter case, the first duplicate wins.
    void iniLongSectionSameRules() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("l.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray text = "[Log]\n";
        for (int i = 0; i < 100; ++i) text += "Row" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\n";
        // A later ROW50 in other case is a duplicate; the first value v50 is the one read.
        text += "ROW50=late\n";
        f.write(text);
        f.close();
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("log"), QStringLiteral("row50")), QStringLiteral("v50"));
        // 202 writes between beginBatch and endBatch, including an update of Row50 and a second
        // write to ROW299; the reread shows the last value of each.
        ini.beginBatch();
        QVERIFY(ini.writeString(QStringLiteral("Log"), QStringLiteral("rOw50"), QStringLiteral("new")));
        for (int i = 100; i < 300; ++i)
            QVERIFY(ini.writeString(QStringLiteral("Log"), QStringLiteral("Row%1").arg(i), QStringLiteral("w%1").arg(i)));
        QVERIFY(ini.writeString(QStringLiteral("Log"), QStringLiteral("ROW299"), QStringLiteral("again")));
        QVERIFY(ini.endBatch());
        // Deleted by a lower-case name, then added back; its neighbour Row8 keeps v8.
        QVERIFY(ini.deleteKey(QStringLiteral("Log"), QStringLiteral("row7")));
        QVERIFY(!ini.valueExists(QStringLiteral("Log"), QStringLiteral("Row7")));
        QVERIFY(ini.writeString(QStringLiteral("Log"), QStringLiteral("Row7"), QStringLiteral("back")));
        IniFile reread(path);
        QCOMPARE(reread.readString(QStringLiteral("Log"), QStringLiteral("Row50")), QStringLiteral("new"));
        QCOMPARE(reread.readString(QStringLiteral("Log"), QStringLiteral("Row299")), QStringLiteral("again"));
        QCOMPARE(reread.readString(QStringLiteral("Log"), QStringLiteral("Row150")), QStringLiteral("w150"));
        QCOMPARE(reread.readString(QStringLiteral("Log"), QStringLiteral("Row7")), QStringLiteral("back"));
        QCOMPARE(reread.readString(QStringLiteral("Log"), QStringLiteral("Row8")), QStringLiteral("v8"));
    }

    void twoHandlesKeepEachOthersKeys() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        // Two handles on one file, writing in turn; each write keeps the keys the other wrote, and
        // a sees b's key.
        IniFile a(path);
        IniFile b(path);
        QVERIFY(a.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1")));
        QVERIFY(b.writeString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("2")));
        QVERIFY(a.writeString(QStringLiteral("A"), QStringLiteral("k2"), QStringLiteral("3")));
        IniFile c(path);
        QCOMPARE(c.readString(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("1"));
        QCOMPARE(c.readString(QStringLiteral("B"), QStringLiteral("k")), QStringLiteral("2"));
        QCOMPARE(c.readString(QStringLiteral("A"), QStringLiteral("k2")), QStringLiteral("3"));
        QCOMPARE(a.readString(QStringLiteral("B"), QStringLiteral("k")), QStringLiteral("2"));
    }

    void iniReadsLegacyGbk() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written in GBK, not UTF-8; the reader must still decode the Chinese section, key and
        // value.
        f.write(platform::toGbk(QStringLiteral("[快递单]\n名称=顺丰速运\n")));
        f.close();
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("快递单"), QStringLiteral("名称")), QStringLiteral("顺丰速运"));
    }

    // Sections are found by name whatever their number; erasing one leaves
    // the others where they were.
    void iniManySections() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 2000 sections, then a late [s5] that merges into S5: its k stays 5 and its j is added.
        for (int i = 0; i < 2000; ++i) f.write("[S" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n");
        f.write("[s5]\nk=late\nj=more\n");
        f.close();
        IniFile ini(path);
        QCOMPARE(ini.sections().size(), 2000);
        QCOMPARE(ini.readString(QStringLiteral("s1999"), QStringLiteral("K")), QStringLiteral("1999"));
        QCOMPARE(ini.readString(QStringLiteral("S5"), QStringLiteral("k")), QStringLiteral("5"));
        QCOMPARE(ini.readString(QStringLiteral("S5"), QStringLiteral("j")), QStringLiteral("more"));
        // Erasing S3 leaves S4 and S1999 readable; writing S3 again adds it at the end.
        QVERIFY(ini.eraseSection(QStringLiteral("s3")));
        QVERIFY(!ini.sectionExists(QStringLiteral("S3")));
        QCOMPARE(ini.readString(QStringLiteral("S4"), QStringLiteral("k")), QStringLiteral("4"));
        QCOMPARE(ini.readString(QStringLiteral("S1999"), QStringLiteral("k")), QStringLiteral("1999"));
        QVERIFY(ini.writeString(QStringLiteral("S3"), QStringLiteral("k"), QStringLiteral("back")));
        IniFile reread(path);
        QCOMPARE(reread.sections().size(), 2000);
        QCOMPARE(reread.sections().last(), QStringLiteral("S3"));
        QCOMPARE(reread.readString(QStringLiteral("s3"), QStringLiteral("k")), QStringLiteral("back"));
    }

    // A pipe (or device) where the file should be is neither read (it would
    // block) nor replaced.
    void iniThatIsNotAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        // A FIFO in place of the file: reading it would block.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        IniFile ini(path);
        // The read gives the default instead of blocking.
        QCOMPARE(ini.readString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
        // The write fails with a "不是普通文件" error, yet the value is kept in memory and the path
        // stays a FIFO.
        QVERIFY(!ini.writeString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
        QVERIFY(ini.lastError().contains(QStringLiteral("不是普通文件")));
        QCOMPARE(ini.readString(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("c"));  // kept in memory
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    void iniMissingFileGivesDefaults() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("none.ini")));
        QCOMPARE(ini.readString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.readInteger(QStringLiteral("a"), QStringLiteral("b"), 7), 7);
        // Reading defaults must not create the file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.ini"))));
    }

    void gbkLengths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("left");
        // ASCII takes one byte and each of these Chinese characters two: "a快递b" is 1+2+2+1 = 6.
        QTest::newRow("ascii") << QStringLiteral("abc") << 3 << 2 << QStringLiteral("ab");
        QTest::newRow("mixed") << QStringLiteral("a快递b") << 6 << 4 << QStringLiteral("a快");
        // A cut at 3 in "快递" would split 递, so only 快 (2 bytes) is kept; likewise a cut at 4 in
        // "a快递b" keeps "a快".
        QTest::newRow("no half char") << QStringLiteral("快递") << 4 << 3 << QStringLiteral("快");
        QTest::newRow("empty") << QString() << 0 << 5 << QString();
    }
    void gbkLengths() {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(int, cut);
        QFETCH(QString, left);
        QCOMPARE(platform::gbkByteLength(text), bytes);
        QCOMPARE(platform::gbkLeft(text, cut), left);
    }
};

// No widgets are used, so the suite runs without a GUI application.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
