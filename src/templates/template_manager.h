#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {
class MessageSink;
}
namespace store {
class Database;
}

namespace templates {

class Catalog;

// The four tabs of the management window.
enum class TemplateTab { InUse, Common, Default, Hidden };

struct TemplateFilter {
    TemplateTab tab = TemplateTab::InUse;
    QString kind;  // empty or "所有模板种类": every kind
    QString key;   // part of the full name, any letter case
};

// One line of the management list.
struct TemplateRow {
    int id = 0;
    QString typeName;
    QString isDefault;
    QString isCommon;
    QString visiable;
    QString firstName;
    QString imgFile;
};

// Which commands a tab offers.
struct TabCommands {
    bool setDefault, makeCommon, removeCommon, hide, show, remove;
    bool design() const { return hide || !setDefault; }
};
TabCommands commandsForTab(TemplateTab tab);

// The template management operations: states, default, common, hide and
// show, delete, clone and rename. Each change is one transaction: it is
// done whole or not at all. Messages go to the sink.
class TemplateManager {
public:
    // Asks the user for a text (title, default); empty when cancelled.
    using AskText = std::function<QString(const QString& title, const QString& def)>;

    TemplateManager(store::Database& db, Catalog& catalog, platform::MessageSink& sink, const QString& runPath);

    static QString allKinds() { return QStringLiteral("所有模板种类"); }
    // "所有模板种类" followed by the bill kinds, alphabetical.
    QStringList kindFilterItems() const;
    // The list; on a database error says "模板列表失败:Error=" + why and
    // gives what it has (nothing).
    std::vector<TemplateRow> list(const TemplateFilter& filter, bool* ok = nullptr) const;
    static QString caption(const QString& kindText, int count);

    // Each returns whether the list changed.
    bool setDefault(int id);
    bool setVisible(const QList<int>& ids, bool visible);
    // Counts of templates changed; -1 on a failure (reported).
    int makeCommon(const QList<int>& ids);
    int removeCommon(const QList<int>& ids);
    // Asks once for all, then each (deleteTemplateByFId); says the count.
    int deleteTemplates(const QList<int>& ids);
    // 1 deleted, 0 not, -1 database failure.
    int deleteTemplateByFId(int id);
    // The new template's id, 0 when none was made.
    int cloneTemplate(int id, const AskText& ask);
    bool renameTemplate(int id, const AskText& ask);

    // The answer without parentheses, quotes, "%", "*", "?" and blanks.
    static QString cleanName(const QString& answer);
    // The kind part of a full name: before the first "（", else "("; empty
    // when it has neither.
    static QString kindOfFullName(const QString& fullName);
    // The picture of a template (by full name); empty with the message said
    // when there is none.
    QString picturePath(const QString& typeName);

private:
    struct Row;
    bool readRow(int id, Row* row) const;
    void gone();

    store::Database& db_;
    Catalog& catalog_;
    platform::MessageSink& sink_;
    QString runPath_;
};

}  // namespace templates
