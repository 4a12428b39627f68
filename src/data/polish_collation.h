#pragma once

#include <QCollatorSortKey>
#include <QString>

struct sqlite3;

namespace tarn::data {

/// The name under which SQLite connections know the collation below.
inline constexpr auto kPolishCollation = "pl_ci";

/// Text order of the office's old store: the Polish alphabet (a < ą < b … z < ź < ż), without
/// regard to case. Negative, zero or positive as strcmp.
int comparePolish(QStringView a, QStringView b);

/// A key that orders as comparePolish() compares: for text compared with many others, where one
/// key a text is cheaper than a comparison each time.
QCollatorSortKey polishSortKey(const QString& text);

/// Registers the collation on this connection. Returns SQLite's result code.
int registerPolishCollation(sqlite3* db);

} // namespace tarn::data
