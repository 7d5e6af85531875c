#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "shell/cli.h"

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

// The real program, as a shop script runs it.
Run runProgram(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BILLPRINT_EXE), args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

// The command line as a program: which application each command starts.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    // Commands that draw nothing start no GUI platform: with a platform
    // plugin that does not exist they still work (a GUI application would
    // abort), and no display is needed.
    void headlessCommandsNeedNoGuiPlatform() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-such"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        const QString xlsx = dir.filePath(QStringLiteral("p.xlsx"));
        const struct {
            QStringList args;
            QString out;  // a piece of what it prints
        } cases[] = {
            {{"--version"}, "billprint "},
            {{"--help"}, "usage:"},
            {{"words", "12345.67"}, "壹万贰仟叁佰肆拾伍元陆角柒分"},
            {{"words", "--boxes", "9", "12.5"}, "壹贰伍零"},
            {{"init", "--data-dir", data}, "data folder ready"},
            {{"templates", "--data-dir", data}, "快递单"},
            {{"export", "Products", xlsx, "--data-dir", data}, "exported 0 rows"},
        };
        for (const auto& c : cases) {
            const Run r = runProgram(c.args, env);
            QVERIFY2(r.code == 0 && r.out.contains(c.out),
                     qPrintable(c.args.join(u' ') + QStringLiteral(" → ") + QString::number(r.code) + u' ' +
                                r.out + r.err));
        }
        QVERIFY(QFile::exists(xlsx));
        // Pictures need fonts: a headless start leaves them to the first start that renders.
        QVERIFY(QDir(data + QStringLiteral("/Image")).entryList(QDir::Files).isEmpty());

        // A rendering command does need the platform, so the same environment fails it.
        const Run print = runProgram({"print", "--template", "1", "--values", xlsx, "--pdf",
                                      dir.filePath(QStringLiteral("o.pdf")), "--data-dir", data},
                                     env);
        QVERIFY(print.code != 0);
    }

    // Every command is declared with the application it needs.
    void commandTable() {
        using shell::CommandApp;
        QCOMPARE(shell::commandAppFor({}), std::nullopt);
        QCOMPARE(shell::commandAppFor({"--data-dir", "/tmp/x"}), std::nullopt);
        QCOMPARE(shell::commandAppFor({"print", "--pdf", "x.pdf"}), CommandApp::Renders);
        QCOMPARE(shell::commandAppFor({"words", "1"}), CommandApp::Headless);
        QCOMPARE(shell::commandAppFor({"no-such-command"}), CommandApp::Headless);
        // An empty data folder is refused before anything starts, also for the windows.
        QCOMPARE(shell::commandAppFor({"--data-dir="}), CommandApp::Headless);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
