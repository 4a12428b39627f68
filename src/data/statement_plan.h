#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarn::data {

/// A trigram index that holds a text column, folded as LIKE folds it.
struct SubstringIndex
{
    QString table;     ///< the index table, whose rowid is the row's key
    QString column;    ///< the column as the index names it
    QString keyColumn; ///< the searched table's key
};

/// A search index's candidates for a condition: every row the condition finds holds `phrase` in
/// the indexed column, so its key is among the rows the index finds for that phrase.
struct IndexNarrowing
{
    SubstringIndex index; ///< the index, the column as it names it, the searched table's key
    QString phrase;       ///< folded text of three or more characters, without wildcards
};

/// A window's statement, taken apart into what the engine needs. Every literal of the text
/// (quoted text, #date#, number) is a bound value; the SQL parts hold only `?` in its place.
struct SelectStatement
{
    QString table;           ///< table name as written in the statement
    QStringList columns;     ///< selected columns as written; empty for `*`
    QString where;           ///< engine SQL of the condition, empty when none; alone it finds the rows
    QVariantList whereBinds; ///< values for the `?` of `where`, in order
    QString orderBy;         ///< engine SQL of the order list, empty when none
    /// Search-index candidates that hold for every row `where` finds. They let the engine find the
    /// same rows without reading the whole table, never change which rows; empty when none apply.
    QList<IndexNarrowing> narrowings;
};

} // namespace tarn::data
