#pragma once

#include <QString>
#include <QStringList>

namespace tarn::data {

class PostgresConnection;

/// Text compares and orders by the Polish alphabet without regard to case on the server, as
/// `pl_ci` does on SQLite. Nondeterministic: the server refuses LIKE under it.
inline constexpr auto kServerTextCollation = "pl_ci";
/// Polish ICU rules with case kept apart: lower() under it folds Polish capitals (Ł to ł) and LIKE
/// is allowed, so case-insensitive matching goes through it.
inline constexpr auto kServerFoldCollation = "pl_fold";

/// Statements that make the main store's tables, indexes and collations in an empty database:
/// the same tables, column names and indexes as the file store; `lp` numbered by the server (a
/// given `lp` is kept, so a copied store keeps its references); text under kServerTextCollation;
/// dates as the same ISO text, ordered byte by byte.
QStringList serverSchemaStatements();

/// Runs serverSchemaStatements() in one transaction: all of the schema or nothing.
void createServerSchema(PostgresConnection& connection);

} // namespace tarn::data
