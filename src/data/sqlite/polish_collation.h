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

/// The collator behind that order and its version, for people ("ICU 72.1, pl 153.120…"): an
/// index built under one collator can be out of order under another.
QString polishCollatorVersion();
/// A stable whole number in 1 … 2^31-1 that changes with polishCollatorVersion() and with the order
/// the collator gives a set of test texts; a store records it for the indexes it holds.
qint64 polishCollatorStamp();

/// Registers the collation on this connection. Returns SQLite's result code.
int registerPolishCollation(sqlite3* db);

} // namespace tarn::data
