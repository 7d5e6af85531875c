/*
 * Reads order text from standard input and prints the recognised address fields as compact JSON.
 * The user's replacement table is loaded once from the data folder's database and passed to
 * recognizeOrderText for each text. One text is read whole, or with --jsonl each input line is a
 * JSON object answered by one output line. StdinLines reads the raw descriptor so each line is
 * answered as soon as it has arrived. A bad option exits 2; a table that cannot be loaded, or any
 * bad line, exits 1.
 */
#include "shell/cli_recognize.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>

#include "batch/order_text.h"
#include "batch/user_replacements.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "store/database.h"

namespace shell {

namespace {

// All eleven keys are written for every text, so consumers always see the same set of keys.
QJsonObject fieldsObject(const batch::OrderFields& f) {
    return QJsonObject{{QStringLiteral("name"), f.name},
                       {QStringLiteral("mobile"), f.mobile},
                       {QStringLiteral("phone"), f.phone},
                       {QStringLiteral("province"), f.province},
                       {QStringLiteral("city"), f.city},
                       {QStringLiteral("district"), f.district},
                       {QStringLiteral("street"), f.street},
                       {QStringLiteral("postcode"), f.postcode},
                       {QStringLiteral("company"), f.company},
                       {QStringLiteral("country"), f.country},
                       {QStringLiteral("annotation"), f.annotation}};
}

// At most this much of standard input is read for one text, and a JSON line
// may be this long; the recogniser reads only the start of a text anyway.
constexpr qint64 kMaxInput = 1 << 20;

const char* kUsage = "usage: billprint recognize [--jsonl] [--data-dir DIR] < TEXT\n";

// The user's replacement table of the data folder, as the window applies it.
// Without --data-dir a folder without a database simply has none.
bool loadReplacements(const QString& dir, QList<QPair<QString, QString>>* table, QTextStream& err) {
    // The run path is set before mainDatabase is asked for, so the database is looked up in the
    // chosen folder.
    store::DataFolder::setRunPath(store::DataFolder::resolve(dir));
    const QString file = store::DataFolder::mainDatabase();
    // When --data-dir is given, the database is opened whatever exists there, and a failure to
    // open ends with exit 1.
    if (dir.isEmpty() && !QFileInfo::exists(file)) return true;
    store::Database db;
    QString why;
    if (!db.open(file, &why)) {
        err << "billprint recognize: " << why << "\n";
        return false;
    }
    *table = batch::userReplacements(db.db());
    return true;
}

// The lines of standard input as they come (a script may wait for each
// answer). A line longer than kMaxInput is read to its end and given as one
// overlong line.
class StdinLines {
  public:
    // Returns false only at end of input with nothing read; a last line without a newline is still
    // returned. For input "a\nb" the calls give "a", then "b", then false.
    bool next(QByteArray* line, bool* overlong) {
        line->clear();
        *overlong = false;
        bool any = false;
        for (;;) {
            const qsizetype nl = buf_.indexOf('\n', pos_);
            const qsizetype end = nl < 0 ? buf_.size() : nl;
            // A newline alone also counts, so an empty line is returned as a line rather than
            // taken for the end.
            any = any || end > pos_ || nl >= 0;
            // Once a line is overlong its further bytes are dropped, so memory stays near
            // kMaxInput plus one buffer however long the line runs.
            if (!*overlong) line->append(buf_.constData() + pos_, end - pos_);
            if (line->size() > kMaxInput) {
                *overlong = true;
                line->clear();
            }
            pos_ = nl < 0 ? end : nl + 1;
            if (nl >= 0) return true;
            if (!fill()) return any;
        }
    }

  private:
    // Refills up to 64 KiB with one read, retrying when a signal interrupts it; end of input or a
    // read error leaves an empty buffer and returns false.
    bool fill() {
        buf_.resize(1 << 16);
        pos_ = 0;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buf_.data(), size_t(buf_.size()));
            if (n < 0 && errno == EINTR) continue;
            buf_.resize(n > 0 ? n : 0);
            return n > 0;
        }
    }
    QByteArray buf_;
    qsizetype pos_ = 0;
};

}  // namespace

int cmdRecognize(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    bool jsonl = false;
    if (!readOptions(args, {}, {{"--jsonl", &jsonl}}, "recognize", kUsage, err)) return 2;
    QList<QPair<QString, QString>> table;
    if (!loadReplacements(dir, &table, err)) return 1;
    QFile in;
    // The QFile serves only the single-text read; --jsonl reads the descriptor through StdinLines.
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err << "billprint recognize: cannot read standard input\n";
        return 1;
    }
    if (!jsonl) {
        // Only the first 1 MiB is read and decoded as UTF-8; anything after it is not read.
        const QString text = QString::fromUtf8(in.read(kMaxInput));
        out << QJsonDocument(fieldsObject(batch::recognizeOrderText(text, table)))
                   .toJson(QJsonDocument::Compact)
            << "\n";
        return 0;
    }
    // Bad lines are reported and skipped; processing goes on, and their count decides the exit
    // code at the end.
    int bad = 0;
    qint64 lineNo = 0;
    StdinLines lines;
    QByteArray line;
    bool overlong = false;
    while (lines.next(&line, &overlong)) {
        ++lineNo;
        if (overlong) {
            err << "billprint recognize: line " << lineNo << " is longer than 1 MiB\n";
            ++bad;
            continue;
        }
        // Blank lines give no output and are not bad, but lineNo still counts them, so reported
        // numbers match the input.
        line = line.trimmed();
        if (line.isEmpty()) continue;
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
            err << "billprint recognize: line " << lineNo << " is no JSON object\n";
            ++bad;
            continue;
        }
        const QJsonObject o = doc.object();
        // id is passed back with whatever JSON type it had; a text that is missing or not a string
        // is recognised as an empty string.
        QJsonObject result{
            {QStringLiteral("id"), o.value(QStringLiteral("id"))},
            {QStringLiteral("fields"), fieldsObject(batch::recognizeOrderText(
                                           o.value(QStringLiteral("text")).toString(), table))}};
        out << QJsonDocument(result).toJson(QJsonDocument::Compact) << "\n";
    }
    return bad > 0 ? 1 : 0;
}

}  // namespace shell
