#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace platform {
class MessageSink;
}

namespace contacts {

// The filter and order of the address-book list and the select they give.
// Every typed value is bound; column names only ever come from columns().
class PersonQuery {
public:
    struct Sql {
        QString sql;
        QVariantList binds;
        bool all = false;  // the plain list of every contact
    };

    static const QString kAllGroups;     // "全部分组"
    static const QString kRegionHeading;  // "[按地区分组]"
    static const QString kGroupHeading;   // "[按其他分组]"

    // The columns the list shows, ID first.
    static const QStringList& columns();
    // The columns the advanced search offers: all but ID and 排序.
    static QStringList searchColumns();

    QString unitType;   // "", "我方单位" or "往来单位"
    QString group;      // "全部分组", "默认出票人" or a group name
    QString key;        // quick search
    bool advanced = false;
    QString advColumn;  // advanced search column
    QString advKey;
    bool advEqual = false;  // "等于" rather than "包含"
    QString sortColumn;     // empty: 全称 (search) or 排序,全称 (all)
    QString sortDir;        // "ASC" / "DESC", empty: DESC

    // The search of the list. Quick search clears the unit-type filter. An
    // advanced search without column or key is refused (message to sink):
    // nothing then.
    std::optional<Sql> search(platform::MessageSink& sink);
    // Every contact, in the chosen order.
    Sql all() const;

    // A click on a column title: that column, ASC unless it already was.
    void sortBy(const QString& column);

    // A click on a tree node given by the texts from its top node down.
    // Sets the filters and returns the path ("a\b") shown on the tab; empty
    // for the two headings, which only clear the filters.
    QString clickNode(const QStringList& path);

private:
    QString orderBy(bool forAll) const;
};

}  // namespace contacts
