#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace tarn::data {

/// A window's statement, taken apart into what the engine needs. Every literal of the text
/// (quoted text, #date#, number) is a bound value; the SQL parts hold only `?` in its place.
struct SelectStatement
{
    QString table;           ///< table name as written in the statement
    QStringList columns;     ///< selected columns as written; empty for `*`
    QString where;           ///< engine SQL of the condition, empty when none
    QVariantList whereBinds; ///< values for the `?` of `where`, in order
    QString orderBy;         ///< engine SQL of the order list, empty when none
};

/// A trigram index that holds a text column, folded as LIKE folds it.
struct SubstringIndex
{
    QString table;     ///< the index table, whose rowid is the row's key
    QString column;    ///< the column as the index names it
    QString keyColumn; ///< the searched table's key
};

/// One search-index restriction translateStatement appended to a condition.
struct IndexNarrowing
{
    QString candidates; ///< `SELECT rowid FROM index WHERE index MATCH ?`: the candidate keys
    QVariant bind;      ///< the value of its `?`
};

/// A translated condition taken apart again: the condition as written, which alone finds the same
/// rows, and the index restrictions that only make it faster when few rows are candidates.
struct NarrowedCondition
{
    QString where;
    QVariantList binds;
    QList<IndexNarrowing> narrowings; ///< empty when the condition had none
};
NarrowedCondition splitNarrowings(const QString& where, const QVariantList& binds);

} // namespace tarn::data
