#pragma once

#include <QString>
#include <vector>

namespace platform {
class MessageSink;
}
namespace store {
class Database;
}

namespace shell {

// The currencies of the coins table: name (币种), code (缩写), order (顺序).
class CurrencyEditor {
public:
    struct Currency {
        QString name;
        QString code;
    };
    enum class Change { Done, Refused, NameChanged, Failed };

    CurrencyEditor(store::Database& db, platform::MessageSink& sink) : db_(db), sink_(sink) {}

    // By order, highest first.
    std::vector<Currency> currencies() const;

    // Refuses empty boxes, a name or a code that exists already.
    bool add(const QString& name, const QString& code);
    bool remove(const QString& selectedName);
    // The code of the selected currency; the name cannot change
    // (NameChanged: the window puts the selected name back).
    Change change(const QString& selectedName, const QString& newName, const QString& newCode);

private:
    bool exists(const char* column, const QString& value) const;
    store::Database& db_;
    platform::MessageSink& sink_;
};

}  // namespace shell
