/*
 * Starts a private CUPS scheduler inside a temporary folder. It has one raw queue whose backend
 * copies each job into an out folder as job-N.pdf. A bill is then printed through PrinterPort,
 * PrintService and PrintJob, and the test reads the captured PDF back. It checks the page size and
 * that each value sits where the template puts it. start() must run before anything lists
 * printers, since it points CUPS_SERVER at the private socket; addRawQueue needs the socket and
 * lpadmin path that start() sets. The job calls run in the order PrintPrepare, PrinterTransBegin,
 * SendCheckToPrinter, PrinterTransEnd. When cupsd cannot start, the test is skipped.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "job_fixture.h"
#include "printing/print_job.h"
#include "printing/ui/printer_port.h"
#include "support/pdf_words.h"
#include "support/printed_positions.h"

namespace {

const QString kExpress = QStringLiteral("快递单");

// A free port on the loopback address, or 0.
int freeLoopbackPort() {
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reports. Any
    // failed step returns 0, and start() then listens only on the socket.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions perms) {
    QFile f(path);
    // True only when the file opened, every byte was written, and the permissions were set. The
    // comma operator closes the file before setPermissions.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && (f.close(), f.setPermissions(perms));
}

// A scheduler of our own: its configuration, spool, socket and port live in
// a temporary folder, so the machine's own printing system is never asked.
// One raw queue whose backend copies every job into out/.
class PrivateCups {
public:
    ~PrivateCups() { stop(); }

    // Empty when it runs, else why it could not start.
    QString start() {
        // With search paths given, findExecutable looks only in /usr/sbin and /sbin.
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        lpadmin_ = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin", "/sbin"});
        const QString system = QStringLiteral("/usr/lib/cups");
        if (cupsd.isEmpty() || lpadmin_.isEmpty()) return QStringLiteral("cupsd or lpadmin is not installed");
        // The system's filters and helpers are linked in below, so their folder must exist.
        if (!QDir(system + "/filter").exists()) return QStringLiteral("no CUPS filter folder at ") + system;
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        const QString d = dir_.path();
        const bool root = ::geteuid() == 0;
        // As root the jobs run as lp: every folder on the way must be open to it.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // Owner may write; group and others may read and enter (0755).
        QFile::setPermissions(d, open);
        for (const char* sub : {"conf", "spool", "cache", "run", "tmp", "log", "out", "serverbin", "serverbin/backend"}) {
            QDir().mkpath(d + u'/' + QLatin1String(sub));
            QFile::setPermissions(d + u'/' + QLatin1String(sub), open);
        }
        // The backend writes into out and the scheduler uses tmp, possibly as lp, so both are
        // writable by everyone.
        QFile::setPermissions(d + "/out", open | QFile::WriteGroup | QFile::WriteOther);
        QFile::setPermissions(d + "/tmp", open | QFile::WriteGroup | QFile::WriteOther);
        // The helper folders are symbolic links into the system installation; serverbin/backend is
        // a real folder that holds only the capture script.
        for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
            QFile::link(system + u'/' + QLatin1String(sub), d + "/serverbin/" + QLatin1String(sub));
        // Run without arguments, the script lists its "capture" device. Otherwise it takes the
        // folder from DEVICE_URI and the data from the sixth argument or stdin. It writes a hidden
        // .job-N file and renames it, so waitForJob, matching job-*.pdf, never sees a half-written
        // file.
        const QByteArray backend =
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
            "umask 022\n"
            "dir=\"${DEVICE_URI#capture:}\"\n"
            "if [ $# -ge 6 ]; then cat \"$6\" > \"$dir/.job-$1\"; else cat > \"$dir/.job-$1\"; fi\n"
            "mv \"$dir/.job-$1\" \"$dir/job-$1.pdf\"\n";
        if (!writeFile(d + "/serverbin/backend/capture", backend, open))
            return QStringLiteral("cannot write the capture backend");

        socket_ = d + "/run/cups.sock";
        // Every client call of this process (Qt's printer list, the job)
        // goes to this scheduler; nothing has asked the printing system yet.
        qputenv("CUPS_SERVER", socket_.toLocal8Bit());
        const int port = freeLoopbackPort();
        // Listens on the private socket, plus a loopback port when one was found.
        QByteArray conf = "Listen " + socket_.toUtf8() + "\n";
        if (port > 0) conf += "Listen 127.0.0.1:" + QByteArray::number(port) + "\n";
        conf +=
            "LogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
            "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
            "  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n";
        // As root, jobs run as lp with root as the system group; otherwise everything runs as the
        // current user and group, since only root can switch users.
        QByteArray user = "lp", groupName = "lp", systemGroup = "root";
        if (!root) {
            const passwd* pw = ::getpwuid(::geteuid());
            const struct group* gr = ::getgrgid(::getegid());
            if (!pw || !gr) return QStringLiteral("cannot name the current user");
            user = pw->pw_name;
            groupName = systemGroup = gr->gr_name;
        }
        // Every path the scheduler uses points into the temporary folder. FileDevice Yes allows
        // file-like device URIs.
        const QByteArray files = "User " + user + "\nGroup " + groupName + "\nSystemGroup " + systemGroup +
                                 "\nServerRoot " + d.toUtf8() + "/conf\nServerBin " + d.toUtf8() +
                                 "/serverbin\nRequestRoot " + d.toUtf8() + "/spool\nCacheDir " + d.toUtf8() +
                                 "/cache\nStateDir " + d.toUtf8() + "/run\nTempDir " + d.toUtf8() +
                                 "/tmp\nAccessLog " + d.toUtf8() + "/log/access_log\nErrorLog " + d.toUtf8() +
                                 "/log/error_log\nPageLog " + d.toUtf8() +
                                 "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n";
        const auto confPerms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (!writeFile(d + "/conf/cupsd.conf", conf, confPerms) ||
            !writeFile(d + "/conf/cups-files.conf", files, confPerms))
            return QStringLiteral("cannot write the configuration");

        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground so QProcess owns it and stop() can end it.
        cupsd_.start(cupsd, {"-f", "-c", d + "/conf/cupsd.conf", "-s", d + "/conf/cups-files.conf"});
        if (!cupsd_.waitForStarted(5000)) return QStringLiteral("cupsd did not start: ") + cupsd_.errorString();
        QElapsedTimer t;
        t.start();
        // Polls every 100 ms, for up to 10 s, for the socket to appear; if cupsd exits first, its
        // output and error log explain why.
        while (!QFile::exists(socket_) && t.elapsed() < 10000) {
            if (cupsd_.waitForFinished(100))
                return QStringLiteral("cupsd stopped: ") + QString::fromLocal8Bit(cupsd_.readAll()) + errorLog();
        }
        if (!QFile::exists(socket_)) return QStringLiteral("cupsd opened no socket: ") + errorLog();
        return {};
    }

    QString addRawQueue(const QString& name) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // -E enables the queue and -m raw sets no driver. The device URI capture:<out> tells the
        // backend where to write.
        p.start(lpadmin_, {"-h", socket_, "-p", name, "-E", "-v", "capture:" + outDir(), "-m", "raw"});
        if (!p.waitForFinished(15000) || p.exitCode() != 0)
            return QStringLiteral("lpadmin failed: ") + QString::fromLocal8Bit(p.readAll()) + errorLog();
        return {};
    }

    // The output of the first finished job, waiting up to the given time.
    QString waitForJob(int ms) {
        QElapsedTimer t;
        t.start();
        do {
            const QStringList jobs = QDir(outDir()).entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
            if (!jobs.isEmpty()) return outDir() + u'/' + jobs.first();
            QThread::msleep(100);
        } while (t.elapsed() < ms);
        return {};
    }

    // Asks cupsd to stop, and kills it if it has not exited within 5 s.
    void stop() {
        if (cupsd_.state() == QProcess::NotRunning) return;
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(5000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(2000);
        }
    }

    QString socket() const { return socket_; }
    QString outDir() const { return dir_.path() + "/out"; }
    QString errorLog() const {
        QFile f(dir_.path() + "/log/error_log");
        // Only the last 2000 bytes are kept, enough for the latest messages in a failure text.
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
    }

private:
    QTemporaryDir dir_;
    QProcess cupsd_;
    QString lpadmin_;
    QString socket_;
};

}  // namespace

// A bill printed through the printer port and the print job to a real CUPS
// queue: the job's output holds the values where the template puts them
// after the offset, on a page of the template's paper.
class TestCupsPrint : public QObject {
    Q_OBJECT

    PrivateCups cups;

private slots:
    void initTestCase() {
        // A machine without CUPS skips the test instead of failing it.
        if (const QString why = cups.start(); !why.isEmpty()) QSKIP(qPrintable(QStringLiteral("cupsd cannot start here: ") + why));
        QVERIFY2(cups.addRawQueue(QStringLiteral("billslip")).isEmpty(), qPrintable(cups.addRawQueue("billslip")));
    }

    void billLandsOnTheTemplatePaper() {
        JobFixture f;
        QVERIFY(f.ok);
        // Declares the express kind with three text items, so the template items below have fields
        // to refer to.
        QVERIFY(f.kind(kExpress, {{"zdSKR", "TEXT", 1, 1}, {"zdHKR", "TEXT", 1, 2}, {"zdNote", "TEXT", 1, 3}}));
        // A 230 × 127 mm continuous slip, printed 3.5 mm right and 2 mm up.
        QVERIFY(f.templ(951, kExpress, QStringLiteral("CUPS"), 35, -20, 0, 2300, 1270));
        // Item positions are in tenths of a millimetre, before the template offset is added.
        QVERIFY(f.item(951, QStringLiteral("zdSKR"), 200, 150));
        QVERIFY(f.item(951, QStringLiteral("zdHKR"), 1300, 400));
        QVERIFY(f.item(951, QStringLiteral("zdNote"), 450, 1050));

        printing::ui::PrinterPort port;
        // The queue appears only if Qt's printer list went to the private scheduler through
        // CUPS_SERVER.
        QVERIFY2(port.printerNames().contains(QStringLiteral("billslip")), qPrintable(port.printerNames().join(u',')));
        QVERIFY(port.selectPrinter(QStringLiteral("billslip")));
        printing::PrintService service(port, f.sink);
        printing::PrintJob job(service, *f.catalog, *printing::BillKindRules::forKind(kExpress));
        printing::MapValueSource values;
        values.setValue(QStringLiteral("zdSKR"), QStringLiteral("Receiver"));
        values.setValue(QStringLiteral("zdHKR"), QStringLiteral("Sender"));
        values.setValue(QStringLiteral("zdNote"), QStringLiteral("Fragile"));
        // PrintPrepare must report Ready for template 951 before the transaction begins.
        QCOMPARE(job.PrintPrepare(951, QStringLiteral("CUPS")), printing::PrintJob::Prepared::Ready);
        job.PrinterTransBegin(1);
        job.SendCheckToPrinter(values);
        job.PrinterTransEnd();
        // printerReady must be false after the job ends; otherwise the sink's messages are shown.
        QVERIFY2(!service.printerReady, qPrintable(f.sink.texts().join(u'|')));

        // Up to 20 s for the scheduler and backend to finish the job and rename its file.
        const QString out = cups.waitForJob(20000);
        QVERIFY2(!out.isEmpty(), qPrintable(QStringLiteral("no job came out: ") + cups.errorLog()));
        const auto pdf = testsupport::readPdfWords(out);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), size_t(1));
        // The template's 2300 × 1270 tenths come out as a 230 × 127 mm page, within 0.3 mm.
        QVERIFY2(qAbs(pdf.pages[0].width() - 230.0) < 0.3 && qAbs(pdf.pages[0].height() - 127.0) < 0.3,
                 qPrintable(QStringLiteral("page %1 x %2 mm").arg(pdf.pages[0].width()).arg(pdf.pages[0].height())));
        // An empty result means each value was found where its template item, with offset, says.
        const QString wrong = testsupport::checkPrintedPositions(
            pdf, *f.catalog, 951,
            {{"zdSKR", "Receiver"}, {"zdHKR", "Sender"}, {"zdNote", "Fragile"}}, true);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_MAIN(TestCupsPrint)
#include "tst_cups_print.moc"
