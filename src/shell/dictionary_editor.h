#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace platform {
class MessageSink;
}
namespace store {
class Database;
}

namespace shell {

// The drop-down dictionaries of DMTable: named lists of entries per template
// (CheckTypeID), 0 meaning common to all templates. Names starting with
// "cfg" are template options and never show here.
class DictionaryEditor {
public:
    struct Entry {
        int rowId = 0;  // DMTable.ID; 0 for an entry not stored yet
        QString value;
        int typeId = 0;
    };

    DictionaryEditor(store::Database& db, platform::MessageSink& sink) : db_(db), sink_(sink) {}

    // "<适用所有单据>" with id 0, then the enabled templates by full name.
    std::vector<std::pair<int, QString>> templateChoices() const;

    // The list names of a template; those of id 0 when it has none of its own.
    QStringList listNames(int typeId) const;
    // The entries of a list, of the template only or also the common ones,
    // by entry. A failing query reports the statement.
    std::vector<Entry> entries(int typeId, const QString& name, bool withCommon) const;

    // A new list for the template, holding the placeholder "<空>". Refuses
    // an empty name and a list the template already has.
    bool addList(int typeId, const QString& name);
    // Stores new entries (rowId 0) and changed values of stored ones.
    bool saveEntries(const QString& name, std::vector<Entry>& changed, QString* error = nullptr);
    bool deleteEntry(int rowId, QString* error = nullptr);

    static const QString kPlaceholder;

private:
    store::Database& db_;
    platform::MessageSink& sink_;
};

}  // namespace shell
