#pragma once

#include "data_error.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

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

/// How the engine compares text where a statement compares or orders by a text column.
struct TextCollation
{
    QString name; ///< written after COLLATE; empty: the engine's own comparison
    /// Whether this column of this table holds text (not a number or a date).
    std::function<bool(const QString& table, const QString& column)> isTextColumn;
    /// The engine's form of LIKE (see Engine::likeCondition); unset or empty: plain LIKE.
    std::function<QString(const QString& value, const QString& pattern, bool negated)> like = {};
};

/// A trigram index that holds a text column, folded as LIKE folds it.
struct SubstringIndex
{
    QString table;     ///< the index table, whose rowid is the row's key
    QString column;    ///< the column as the index names it
    QString keyColumn; ///< the searched table's key
};

/// The store's search indexes. Without a lookup every LIKE reads the whole table.
struct SearchIndexes
{
    std::function<std::optional<SubstringIndex>(const QString& table, const QString& column)> lookup;
};

/// Turns the text a window composed ("select * from lista_zadan where (z_dnia>=#2023-07-01#) …")
/// into engine SQL with bound values. Throws DataError for anything that is not exactly one
/// SELECT of the accepted shape (a second statement, comments, unknown syntax, a bad literal).
/// Comparisons (=, <>, <, >, <=, >=, IN, BETWEEN) and ORDER BY terms of a text column get the
/// collation; numbers and dates keep their own order, LIKE its own matching.
/// A `column LIKE '%text%'` that every row found must satisfy (text of three or more characters
/// without wildcards, on an indexed column) also restricts the key to the index's candidates, which
/// LIKE then confirms: the rows are the same, found without reading the whole table.
SelectStatement translateStatement(const QString& text, const TextCollation& collation = {},
                                   const SearchIndexes& indexes = {});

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
