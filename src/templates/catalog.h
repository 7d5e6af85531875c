#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "templates/template_types.h"

namespace platform {
class MessageSink;
}
namespace store {
class Database;
}

namespace templates {

// The bill kinds that have an entry window in this build.
inline const QString kKindReceipt = QStringLiteral("普通发票收据");
inline const QString kKindExpress = QStringLiteral("快递单");
inline const QString kKindExportInvoice = QStringLiteral("出口商品发票");
inline const QString kKindFreightInvoice = QStringLiteral("国际货运发票");

// Template states as CKTypeTable stores them.
inline const QString kVisible = QStringLiteral("启用");
inline const QString kHidden = QStringLiteral("停用隐藏");
inline const QString kDefault = QStringLiteral("默认");
inline const QString kCommonYes = QStringLiteral("是");
inline const QString kCommonNo = QStringLiteral("否");

// Raised by the look-ups whose callers must know that the database failed
// (CheckTypeExists, loadMaxNewCheckTypeId, loadUserXYMoveByFirstName).
class CatalogError : public std::runtime_error {
public:
    explicit CatalogError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

struct UserXYMove {
    bool found = false;
    int xMove = 0;
    int yMove = 0;
};

// Bill kinds and templates: every question the windows ask about CKTypeTable
// and NameDict. Values that come from users are always bound; table and
// column names of the history look-ups come only from the schema's fixed list.
class Catalog {
public:
    // Runs on the connection of db (looked up at every call, so a reopened
    // connection is picked up). Messages go to sink.
    Catalog(store::Database& db, platform::MessageSink& sink);
    // For code that holds a bare connection (seeding, packages, tests).
    Catalog(QSqlDatabase db, platform::MessageSink& sink);

    QSqlDatabase db() const;
    platform::MessageSink& sink() const { return sink_; }

    // Called when a look-up meets a database without CKTypeTable.IsCommon:
    // the main window opens its schema upgrade there.
    void setSchemaUpgradeHandler(std::function<void()> handler) { upgrade_ = std::move(handler); }

    // Short code of a bill kind ("kdd" for "快递单"), empty for unknown names.
    // Names compare exactly.
    static QString getTypeCodeByTypeName(const QString& kindName);

    QStringList loadCheckTypeFirstNameList() const;
    QString loadDefaultTypeFirstName() const;
    // The kind's default template; falls back to its lowest enabled template
    // with a message; -1 with a second message when it has none.
    int loadDefaultCheckTypeId(const QString& kindName) const;
    // Describe names of the kind's enabled common templates, default first.
    QStringList loadCommonTypeLastNameList(const QString& kindName) const;
    QStringList loadCheckTypeLastNameList(const QString& kindName) const;
    QStringList loadCheckTypeFullNameList(const QString& kindName = QString()) const;
    int loadCheckTypeIDByFirstAndLastName(const QString& kindName, const QString& describe) const;
    // Id as text, "0" when none.
    QString loadCheckTypeIDByTypeFullName(const QString& fullName) const;
    QString loadCheckTypeFullNameByID(int id) const;
    QString loadCheckTypeFirstNameByID(int id) const;
    QString loadCheckTypeLastNameByID(int id) const;
    // Throws CatalogError("CheckTypeExists:" + reason).
    bool CheckTypeExists(const QString& kindName, const QString& describe) const;
    // Throws CatalogError("NewMaxCheckTypeId:" + reason).
    QString loadMaxNewCheckTypeId() const;
    // Throws CatalogError("用户常用单据偏移参数获取失败!:" + reason).
    UserXYMove loadUserXYMoveByFirstName(const QString& kindName) const;
    // HVPrint as text, empty when the template does not exist.
    QString getHXPaperIn(int id) const;

    // History tables (DataCheckReceipt, DataKDDTable, DataCKSPTable,
    // DataCheckIntel). An unknown table or column gives an empty list.
    QStringList loadHistoryTypeNameList(const QString& historyTable) const;
    QStringList loadCheckNOList(const QString& historyTable, const QString& state,
                                const QString& column) const;

    // Rows as structs, for the print job, designer and management.
    std::optional<TemplateInfo> loadTemplate(int id) const;
    // Every template, by CheckTypeID.
    std::vector<TemplateInfo> loadTemplates() const;
    // The template's CKControl rows by ShowOrd, then ID.
    std::vector<TemplateItem> loadTemplateItems(int id) const;
    std::optional<TemplateItem> loadTemplateItem(int id, const QString& itemName) const;
    // NameDict rows of a kind in print order (ShowOrd, then ID); with
    // printableOnly only those with PrintItem = 1.
    std::vector<KindItem> loadKindItems(const QString& kindName, bool printableOnly = false) const;

    // Full name of a template: kind + "（" + describe + "）".
    static QString fullName(const QString& kindName, const QString& describe);
    // The kind part of a full name: cut before the first "（", else the
    // first "(", else the whole text.
    static QString firstNameFromFullName(const QString& fullName);

private:
    void repairFirstNames() const;

    store::Database* database_ = nullptr;
    QSqlDatabase bare_;
    platform::MessageSink& sink_;
    std::function<void()> upgrade_;
};

}  // namespace templates
