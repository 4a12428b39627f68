#pragma once

#include "data_error.h"
#include "statement_plan.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace tarn::data {

/// How the engine compares text where a statement compares or orders by a text column.
struct TextCollation
{
    QString name; ///< written after COLLATE; empty: the engine's own comparison
    /// Whether this column of this table holds text (not a number or a date).
    std::function<bool(const QString& table, const QString& column)> isTextColumn;
    /// The engine's form of LIKE (see Engine::likeCondition); unset or empty: plain LIKE.
    std::function<QString(const QString& value, const QString& pattern, bool negated)> like = {};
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
/// without wildcards, on an indexed column) also gives a narrowing: the index's candidates for the
/// text, which LIKE then confirms, so the engine may find the rows without reading the whole table.
SelectStatement translateStatement(const QString& text, const TextCollation& collation = {},
                                   const SearchIndexes& indexes = {});

} // namespace tarn::data
