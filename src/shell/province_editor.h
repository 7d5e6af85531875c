#pragma once

#include <QString>

namespace platform {
class MessageSink;
}
namespace store {
class Database;
}

namespace shell {

// The province and city codes of DMTable2 (kind "省市").
class ProvinceEditor {
public:
    enum class Result { Done, Refused, Exists, Failed };

    ProvinceEditor(store::Database& db, platform::MessageSink& sink) : db_(db), sink_(sink) {}

    Result add(const QString& province, const QString& city);
    // Renames the selected city of the selected province.
    Result change(const QString& selectedProvince, const QString& selectedCity,
                  const QString& newProvince, const QString& newCity);
    Result remove(const QString& selectedProvince, const QString& selectedCity);

    bool exists(const QString& province, const QString& city) const;

private:
    store::Database& db_;
    platform::MessageSink& sink_;
};

}  // namespace shell
