#pragma once

#include <QString>

#include <optional>

struct sqlite3;

namespace tarn::data {

/// SQL LIKE without regard to case for all of Unicode ('Łódź' LIKE '%łÓdź%'): `%` matches any run
/// of characters, `_` exactly one; `escape`, when given, makes the character after it literal.
/// Runs in O(text × pattern) at worst: no backtracking beyond the last `%`.
bool unicodeLike(const QString& text, const QString& pattern, std::optional<char32_t> escape = std::nullopt);

/// Name of the SQL function fold_case(X): X's text folded as unicodeLike folds it, null for null.
inline constexpr char kSearchFoldFunction[] = "fold_case";

/// Text folded as unicodeLike folds both text and pattern before comparing.
QString foldForSearch(const QString& text);

/// Replaces SQLite's ASCII-only like(X,Y) and like(X,Y,E) on this connection with unicodeLike.
/// Numbers are compared as their text, so `lp LIKE 12` and `lp LIKE '1%'` work.
/// Also registers fold_case, which the search index triggers call.
/// Returns SQLite's result code.
int registerUnicodeLike(sqlite3* db);

} // namespace tarn::data
