#pragma once

#include "data_error.h"

#include <QString>
#include <QStringList>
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

/// Turns the text a window composed ("select * from lista_zadan where (z_dnia>=#2023-07-01#) …")
/// into engine SQL with bound values. Throws DataError for anything that is not exactly one
/// SELECT of the accepted shape (a second statement, comments, unknown syntax, a bad literal).
SelectStatement translateStatement(const QString& text);

} // namespace tarn::data
