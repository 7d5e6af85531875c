#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace store {

// Prepares and runs sql with values bound in order; false when it failed.
bool runBound(QSqlQuery& q, const QString& sql, const QVariantList& values = {});

// The first column of every row as text; empty when the statement fails.
QStringList queryTexts(QSqlDatabase db, const QString& sql, const QVariantList& values = {});

}  // namespace store
