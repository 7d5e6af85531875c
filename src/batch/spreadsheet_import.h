#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class MessageSink;
class SpreadsheetReader;
}  // namespace platform

// Importing the rows of one worksheet into the address book
// (CKPersonalInfoTable) or the batch print list (ReceiverList): the column
// entries of the title row, automatic matching by the synonym lists of
// MatchColumn, the repeat check and the run with its log. The windows and
// the command line share it.
namespace batch {

enum class ImportScene { AddressBook, Receivers };

// One item a column can be bound to, in the order the matching tries them.
struct ImportTarget {
    enum Scenes { Book = 1, List = 2, Both = 3 };
    QString item;        // ItemName of its synonym list in MatchColumn
    QString box;         // objectName of its box in the window (empty: none)
    QString label;
    int scenes;
    QString bookColumn;  // column in the address book (empty: not stored)
    QString listColumn;  // column in the batch list (empty: not stored)
};
const std::vector<ImportTarget>& importTargets();
// Index in importTargets() of the target with this box (or, for the two
// without a box, item name "订单号" / "会员ID"); -1 when none.
int importTargetIndex(const QString& boxOrItem);

// "列" + number + ":" + title.
struct ColumnEntry {
    int column = 0;  // sheet column, from 1
    QString title;
    QString text() const { return QStringLiteral("列%1:%2").arg(column).arg(title); }
};

// Does a column title match a synonym list? Pieces are separated by ",";
// each is trimmed; a piece with "*" matches when the rest occurs in the
// title (exactly), one without when it equals the title ignoring the case
// of a-z. The matching tries every exact piece of every list before any
// containment, so that pieces says which kind to try; a piece with "*"
// whose rest is the whole title counts as exact.
enum class SynonymPieces { Exact, Contained, All };
bool matchColumnOK(const QString& title, const QString& synonyms, SynonymPieces pieces = SynonymPieces::All);

// Whether a row of cells reads as column titles rather than data: every
// cell short, without runs of digits and not shaped like an address.
bool readsAsTitles(const QStringList& cells);

inline const QString kReceiverImport = QStringLiteral("收件信息导入");
// The synonym list of a target: MatchColumn's SourceName, else the item name.
QString loadConstColumnPair(QSqlDatabase db, const QString& item);

// "提交修改" of the rule editor: trimmed, every "'" and "?" removed,
// full-width commas made ",", ",," made "," twice over, trimmed again.
QString normalizeSynonyms(const QString& text);

// The synonym rows of the receiver import (MatchColumn), in stored order.
struct MatchColumnRow {
    qint64 id = 0;  // 0: not stored yet
    QString item;
    QString sources;
    int order = 0;
};
QList<MatchColumnRow> loadMatchColumnRows(QSqlDatabase db);
// Updates the row of row.id, or adds one (MatchType 收件信息导入) and sets row.id.
bool saveMatchColumnRow(QSqlDatabase db, MatchColumnRow& row, QString* error);
bool deleteMatchColumnRow(QSqlDatabase db, qint64 id, QString* error);

struct ImportOptions {
    bool byName = true;       // ckName
    bool byContact = true;    // ckContactor
    bool byPhone = true;      // ckPhone
    bool judgeRepeated = true;
    bool alert = false;       // ask on every repeat
    bool orderIdOn = false;
    bool memberIdOn = false;
    bool unitTypeFixed = true;
    QString unitType = QStringLiteral("往来单位");
    int maxRows = 6000;       // [Import] MaxRows
};

struct ImportProgress {
    int row = 0;          // sheet row just done
    double fraction = 0;  // of the sheet read
    int stored = 0;
    int skipped = 0;
};

struct ImportResult {
    bool ran = false;     // false: refused before the first row
    int stored = 0;       // rows the database committed
    int skipped = 0;      // repeats and invalid rows, empty sheet rows among them
    int failed = 0;       // rows the database refused
    int dataRows = 0;     // rows read after the title row
    int lastRow = 0;      // last sheet row handled
    bool stopped = false; // by the user
    bool limitHit = false;
    QString readError;    // the file could not be read to its end
    QString writeError;   // the database kept no more rows (disk full …); stored counts what it kept
    QString endText;
};

class SpreadsheetImport {
public:
    SpreadsheetImport(QSqlDatabase db, ImportScene scene);
    ~SpreadsheetImport();

    ImportScene scene() const { return scene_; }
    void setScene(ImportScene s);

    // Opens the file and chooses a sheet and its title row: the first sheet,
    // or, when its titles match no target, the sheet whose titles match best.
    bool openFile(const QString& path, QString* error);
    bool isOpen() const { return reader_ != nullptr; }
    QString path() const { return path_; }
    QStringList sheetNames() const;
    int sheet() const { return sheet_; }
    // Reads the titles of a sheet, then matches automatically.
    bool chooseSheet(int index, QString* error);
    int titleRow() const { return titleRow_; }

    const QList<ColumnEntry>& columns() const { return columns_; }
    // Column number of an entry text ("列3:电话" -> 3); -1 when it is none.
    int columnOfEntry(const QString& text) const;
    QString entryOfColumn(int column) const;

    // Every binding to -1, then the matching (LoadAllConstColumnPair +
    // autoNewMatchProperty). The unit-type target is never kept.
    void autoMatch();
    void clearBindings();
    int binding(int target) const { return bindings_[target]; }
    void setBinding(int target, int column) { bindings_[target] = column; }
    // How many targets of the scene a list of titles binds.
    int countMatches(const QStringList& titles) const;

    ImportOptions& options() { return options_; }

    using Tick = std::function<void(const ImportProgress&)>;
    // One run. tick is called at least every 100 ms of work; stopRequested
    // after every row (true: ask whether to stop). The log file is an INI
    // file erased at the start of each run.
    ImportResult run(platform::MessageSink& sink, const QString& logPath, const Tick& tick = {},
                     const std::function<bool()>& stopRequested = {});

    static QString logFileName() { return QStringLiteral("ImportLog.txt"); }

private:
    struct Row;
    bool inScene(const ImportTarget& t) const;
    QList<ColumnEntry> titlesOf(const QStringList& cells) const;
    std::vector<int> matchTitles(const QList<ColumnEntry>& cols, const QStringList& synonyms) const;
    QStringList synonymLists() const;

    QSqlDatabase db_;
    ImportScene scene_;
    QString path_;
    std::unique_ptr<platform::SpreadsheetReader> reader_;
    int sheet_ = 0;
    int titleRow_ = 1;
    QList<ColumnEntry> columns_;
    std::vector<int> bindings_;
    ImportOptions options_;
};

}  // namespace batch
