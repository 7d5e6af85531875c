/*
 * Reads and writes INI-style files while keeping comments, odd lines and key order: the file is
 * parsed into lines grouped by section, edited in memory and written back whole through an atomic
 * save. Each public call first compares a stat stamp of the file and reloads it when another
 * writer changed it, unless batched changes are pending. Every write saves at once, except between
 * beginBatch and endBatch, where saving waits for the outermost endBatch. Section and key names
 * match without case, and a repeated key or section resolves to its first occurrence.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <sys/stat.h>

namespace platform {

namespace {

// A line of the file: a section header, a key=value pair, or anything else
// (comments, blanks, garbage), which is kept verbatim.
struct Line {
    // A key=value line before the first section is kept as Other, so it is written back unchanged
    // but never found as a key.
    enum Kind { Section, Pair, Other } kind = Other;
    QString name;   // section or key, as first written
    QString value;  // decoded value for pairs; raw text for Other
};

struct Section {
    QString name;
    std::vector<Line> lines;
    // Key (case-folded) → first line with it; built on demand for long
    // sections, since a log section may hold a key per imported row.
    QHash<QString, size_t> index;
    // Cleared by deleteKey, whose erasing shifts positions; appendPair keeps a built index current
    // for added keys.
    bool indexed = false;
};

QString decodeValue(const QString& raw) {
    QString v = raw.trimmed();
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) {
        const QString in = v.mid(1, v.size() - 2);
        QString out;
        out.reserve(in.size());
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QChar c = in[i];
            // A backslash that is the last character inside the quotes falls through and is kept
            // as itself.
            if (c == u'\\' && i + 1 < in.size()) {
                const QChar n = in[i + 1];
                if (n == u'n') { out += u'\n'; ++i; continue; }
                if (n == u'r') { out += u'\r'; ++i; continue; }
                if (n == u't') { out += u'\t'; ++i; continue; }
                if (n == u'\\' || n == u'"') { out += n; ++i; continue; }
            }
            out += c;
        }
        return out;
    }
    return v;
}

// Quotes only when reading back unquoted would change the value: a newline, return, tab, a leading
// quote, or whitespace at either edge. Inside quotes backslashes and quotes are escaped too, so
// decodeValue returns what was given.
QString encodeValue(const QString& v) {
    const bool needsQuotes = v.contains(u'\n') || v.contains(u'\r') || v.contains(u'\t') ||
                             v.startsWith(u'"') || (!v.isEmpty() && (v.front().isSpace() ||
                                                                     v.back().isSpace()));
    if (!needsQuotes) return v;
    QString out = QStringLiteral("\"");
    for (QChar c : v) {
        if (c == u'\n') out += QLatin1String("\\n");
        else if (c == u'\r') out += QLatin1String("\\r");
        else if (c == u'\t') out += QLatin1String("\\t");
        else if (c == u'\\') out += QLatin1String("\\\\");
        else if (c == u'"') out += QLatin1String("\\\"");
        else out += c;
    }
    out += u'"';
    return out;
}

// A UTF-8 byte-order mark is dropped; text that decodes as UTF-8 without error is taken as UTF-8,
// anything else as GB18030, or as the local 8-bit encoding when that codec is absent. save always
// writes UTF-8 without a mark.
QString decodeBytes(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8(b);
    if (!utf8.hasError()) return s;
    QStringDecoder gbk("GB18030");
    if (gbk.isValid()) return gbk(b);
    return QString::fromLocal8Bit(b);
}

}  // namespace

// sections keeps file order, and sectionIndex holds positions in it, so it must be rebuilt
// whenever a section is erased.
struct IniFile::Impl {
    QString path;
    std::vector<Line> head;  // lines before the first section
    std::vector<Section> sections;
    // Section name (case-folded) → its place in sections: a file of many
    // sections reads in time linear in its size.
    QHash<QString, size_t> sectionIndex;
    // Depth of nested beginBatch calls; while above zero, save only marks dirty.
    int batch = 0;
    // A change not yet on disk; only a successful save clears it.
    bool dirty = false;
    // Reason for the last failed load or save; a successful save clears it.
    QString error;
    // What the file looked like when this handle last read or wrote it. Another
    // handle (or program) that wrote since makes this one read it again, so
    // nobody's keys are lost.
    // Every write replaces the file, so its inode tells a new version even
    // within the same millisecond.
    struct Stamp {
        // All fields stay -1 for a file that cannot be stat'ed, so two checks of a missing file
        // compare equal and cause no reload.
        qint64 ino = -1, size = -1, mtimeNs = -1;
        bool operator==(const Stamp&) const = default;
    } stamp;

    Stamp currentStamp() const {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
        // Seconds and nanoseconds joined into one count, e.g. 5 s and 20 ns give 5000000020.
        return {qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }
    void takeStamp() { stamp = currentStamp(); }
    void refreshIfChanged() {
        // Pending changes win over the file: a reload now would throw them away.
        if (dirty || batch > 0) return;
        if (!(currentStamp() == stamp)) load();
    }

    Section* findSection(const QString& name) {
        const auto it = sectionIndex.constFind(name.toCaseFolded());
        return it == sectionIndex.cend() ? nullptr : &sections[it.value()];
    }
    // Called only after findSection found nothing. push_back may move every Section, so a Section*
    // or lines pointer taken earlier is stale afterwards.
    Section* addSection(const QString& name) {
        sectionIndex.insert(name.toCaseFolded(), sections.size());
        sections.push_back(Section{name, {}});
        return &sections.back();
    }
    // The contains check keeps the first of equal names; eraseSection removes all case-insensitive
    // matches, so only positions change here.
    void indexSections() {
        sectionIndex.clear();
        for (size_t i = 0; i < sections.size(); ++i) {
            const QString k = sections[i].name.toCaseFolded();
            if (!sectionIndex.contains(k)) sectionIndex.insert(k, i);
        }
    }
    const Section* findSection(const QString& name) const {
        return const_cast<Impl*>(this)->findSection(name);
    }
    // Sections under 32 lines are scanned; from 32 lines on, a case-folded hash is built on the
    // first lookup and reused until indexed is cleared.
    static constexpr size_t kIndexFrom = 32;
    static Line* findKey(Section* s, const QString& key) {
        if (!s) return nullptr;
        if (s->lines.size() < kIndexFrom) {
            for (auto& l : s->lines)
                if (l.kind == Line::Pair && l.name.compare(key, Qt::CaseInsensitive) == 0) return &l;
            return nullptr;
        }
        if (!s->indexed) {
            s->index.clear();
            for (size_t i = 0; i < s->lines.size(); ++i)
                if (s->lines[i].kind == Line::Pair) {
                    const QString k = s->lines[i].name.toCaseFolded();
                    if (!s->index.contains(k)) s->index.insert(k, i);  // the first one wins
                }
            s->indexed = true;
        }
        const auto it = s->index.constFind(key.toCaseFolded());
        return it == s->index.cend() ? nullptr : &s->lines[it.value()];
    }
    // Adds to the index only when it is built; an unbuilt index picks the line up when it is first
    // built.
    static void appendPair(Section* s, Line&& line) {
        if (s->indexed && !s->index.contains(line.name.toCaseFolded()))
            s->index.insert(line.name.toCaseFolded(), s->lines.size());
        s->lines.push_back(std::move(line));
    }

    // Replaces all parsed state with the file's current contents. A missing or unopenable file
    // leaves everything empty, so reads give defaults and the next write creates it.
    void load() {
        head.clear();
        sections.clear();
        sectionIndex.clear();
        // Taken before reading: a write landing between stamp and read makes the next call read
        // again rather than miss it.
        takeStamp();
        // Only a regular file is read: a pipe or a device in its place would
        // block or never end.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = QStringLiteral("%1 不是普通文件").arg(path);
            return;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        const QString text = decodeBytes(f.readAll());
        std::vector<Line>* cur = &head;
        // Splitting on \n and dropping a trailing \r parses LF and CRLF files alike; save writes
        // LF.
        for (QString raw : text.split(u'\n')) {
            if (raw.endsWith(u'\r')) raw.chop(1);
            const QString t = raw.trimmed();
            Line line;
            // "[]" opens a section whose name is empty.
            if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2) {
                const QString name = t.mid(1, t.size() - 2).trimmed();
                // A repeated section continues the first one, as Windows reads it.
                if (Section* s = findSection(name)) {
                    cur = &s->lines;
                } else {
                    cur = &addSection(name)->lines;
                }
                continue;
            }
            // The first = splits, so a value may contain =; a line starting with =, ; or # stays
            // Other.
            const qsizetype eq = raw.indexOf(u'=');
            if (eq > 0 && !t.startsWith(u';') && !t.startsWith(u'#') && cur != &head) {
                line.kind = Line::Pair;
                line.name = raw.left(eq).trimmed();
                line.value = decodeValue(raw.mid(eq + 1));
                // Duplicate keys: the first one wins on reading, like Windows.
            } else {
                line.kind = Line::Other;
                line.value = raw;
            }
            cur->push_back(std::move(line));
        }
        // Drop the empty tail that split() leaves after the last newline.
        auto trimTail = [](std::vector<Line>& v) {
            // Every trailing blank line of a part goes, so blank lines between sections are not
            // written back.
            while (!v.empty() && v.back().kind == Line::Other && v.back().value.trimmed().isEmpty())
                v.pop_back();
        };
        trimTail(head);
        for (auto& s : sections) trimTail(s.lines);
    }

    // Rebuilds the whole text: head and Other lines verbatim, each section header with its
    // first-seen spelling, pairs as name=encoded value. Inside a batch it only marks dirty and
    // reports success.
    bool save() {
        if (batch > 0) {
            dirty = true;
            return true;
        }
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = QStringLiteral("%1 不是普通文件").arg(path);
            return false;
        }
        QString out;
        for (const auto& l : head) out += l.value + QLatin1String("\n");
        for (const auto& s : sections) {
            out += u'[' + s.name + QLatin1String("]\n");
            for (const auto& l : s.lines) {
                if (l.kind == Line::Pair)
                    out += l.name + u'=' + encodeValue(l.value) + u'\n';
                else
                    out += l.value + u'\n';
            }
        }
        // QSaveFile writes beside the target and renames only on commit, so a failed save leaves
        // the old file whole.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            error = f.errorString();
            return false;
        }
        // A write cut short by a full disk must not be committed as whole.
        const QByteArray bytes = out.toUtf8();
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            error = f.errorString();
            f.cancelWriting();
            return false;
        }
        if (!f.commit()) {
            error = f.errorString();
            return false;
        }
        dirty = false;
        error.clear();
        // Stamp of the file just written, so this handle does not reload its own write.
        takeStamp();
        return true;
    }
};

IniFile::IniFile(const QString& path) : d(std::make_unique<Impl>()) {
    d->path = path;
    d->load();
}

// Retries a write still pending, such as one whose save at endBatch failed; its result is not
// reported.
IniFile::~IniFile() {
    if (d->dirty) d->save();
}

QString IniFile::fileName() const { return d->path; }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    d->refreshIfChanged();
    // The cast is needed because findKey may build a section's index, which changes no content.
    auto* s = const_cast<Impl*>(d.get())->findSection(section);
    if (Line* l = Impl::findKey(s, key)) return l->value;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    const QString v = readString(section, key).trimmed();
    int n = v.toInt(&ok);
    // Decimal is tried first, then a 0x or 0X prefix as hex, e.g. 0x1F gives 31; anything else,
    // missing included, gives def.
    if (!ok && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

// Only integers count: 0 is false, any other integer true; words such as true or yes give def.
bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    const QString v = readString(section, key).trimmed();
    if (v.isEmpty()) return def;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    d->refreshIfChanged();
    auto* s = const_cast<Impl*>(d.get())->findSection(section);
    return Impl::findKey(s, key) != nullptr;
}

bool IniFile::sectionExists(const QString& section) const {
    d->refreshIfChanged();
    return d->findSection(section) != nullptr;
}

QStringList IniFile::sections() const {
    d->refreshIfChanged();
    QStringList out;
    for (const auto& s : d->sections) out << s.name;
    return out;
}

// Each key once, in its first spelling and in file order.
QStringList IniFile::keys(const QString& section) const {
    d->refreshIfChanged();
    QStringList out;
    if (const Section* s = d->findSection(section))
        for (const auto& l : s->lines)
            if (l.kind == Line::Pair && !out.contains(l.name, Qt::CaseInsensitive)) out << l.name;
    return out;
}

// Changes the first line with the key in place, keeping its position and any later duplicates; a
// new key goes to the end of its section, a new section to the end of the file.
bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    d->refreshIfChanged();
    Section* s = d->findSection(section);
    if (!s) s = d->addSection(section);
    if (Line* l = Impl::findKey(s, key)) {
        l->value = value;
    } else {
        Line added;
        added.kind = Line::Pair;
        added.name = key;
        added.value = value;
        Impl::appendPair(s, std::move(added));
    }
    return d->save();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes every line with the key, duplicates included; a missing section returns true without
// writing.
bool IniFile::deleteKey(const QString& section, const QString& key) {
    d->refreshIfChanged();
    Section* s = d->findSection(section);
    if (!s) return true;
    std::erase_if(s->lines, [&](const Line& l) {
        return l.kind == Line::Pair && l.name.compare(key, Qt::CaseInsensitive) == 0;
    });
    s->indexed = false;
    return d->save();
}

// Erases every section matching without case, then reindexes because positions shift; it saves
// even when nothing matched.
bool IniFile::eraseSection(const QString& section) {
    d->refreshIfChanged();
    std::erase_if(d->sections, [&](const Section& s) {
        return s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
    d->indexSections();
    return d->save();
}

// Refreshes before the batch opens, since no reload happens until it closes; batches nest.
void IniFile::beginBatch() {
    d->refreshIfChanged();
    ++d->batch;
}

// Only the outermost end writes, and only if something changed; a call with no batch open returns
// true.
bool IniFile::endBatch() {
    if (d->batch > 0) --d->batch;
    if (d->batch == 0 && d->dirty) return d->save();
    return true;
}

// Rereads the file unconditionally, replacing the in-memory contents, batched changes included.
void IniFile::reload() { d->load(); }

// Writes now even inside a batch by zeroing the depth for one save and restoring it; a successful
// save clears dirty, so the closing endBatch has nothing left to write.
bool IniFile::flush() {
    const int b = d->batch;
    d->batch = 0;
    const bool ok = d->save();
    d->batch = b;
    return ok;
}

// The reason kept from the last failed load or save.
QString IniFile::lastError() const { return d->error; }

}  // namespace platform
