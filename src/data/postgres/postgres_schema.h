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

/// `value` (an SQL expression) folded for the windows' LIKE: the file store's case folding, then
/// compared code point by code point (collation ucs_basic).
QString serverSearchFold(const QString& value);

/// Name of the trigram index over one searched column.
QString serverSearchIndexName(const QString& table, const QString& column);

/// Statements that make the trigram indexes (pg_trgm) over the folded searched columns, the same
/// columns the file store's search indexes hold. They need the pg_trgm extension.
QStringList serverSearchIndexStatements();

/// Names of the server's own indexes that carry a period's day beside the key, so that a window's
/// list over a period reads its keys from the index alone.
QStringList serverKeyPeriodIndexNames();
/// Statements that make them (part of serverSchemaStatements()).
QStringList serverKeyPeriodIndexStatements();
/// Makes pg_trgm (when the user may) and the search indexes, inside the caller's transaction. A
/// server without pg_trgm, or a user without the right to add it, keeps the store as it is: the
/// searches then read the whole table. Returns an empty string when the indexes are there, else
/// why they are not.
QString addServerSearchIndexes(PostgresConnection& connection);

/// Statements that make the main store's tables, indexes and collations in an empty database:
/// the same tables, column names and indexes as the file store, and the server's own
/// serverKeyPeriodIndexStatements(); `lp` numbered by the server (a given `lp` is kept, so a
/// copied store keeps its references); text under kServerTextCollation; dates as the same ISO
/// text, ordered byte by byte.
QStringList serverSchemaStatements();

/// Runs serverSchemaStatements() and addServerSearchIndexes() in one transaction: all of the schema
/// or nothing (the search indexes where the server allows them).
void createServerSchema(PostgresConnection& connection);

} // namespace tarn::data
