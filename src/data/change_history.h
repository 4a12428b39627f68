#pragma once

#include "schema.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace tarn::data {

class Engine;

/// The table that records who changed the office's rows, and how.
inline constexpr auto kChangeHistoryTable = "historia_zmian";

/// Who the program's writes are recorded for: the signed-in login and the employee's name as the
/// windows show it. Until one is set (the store tool, tests of the data layer alone), nothing is
/// recorded.
struct ChangeAuthor
{
    QString login;
    QString name;
};
void setChangeAuthor(const ChangeAuthor& author);
void clearChangeAuthor();

/// Reads a rich-text value (RTF markup) as its plain text. The data layer cannot read markup itself
/// (that takes the rich-text library and Qt Gui), so the program sets the reader once at start.
/// Without one an entry holds rich text as stored, markup and all: nothing of the value is lost.
using PlainTextReader = QString (*)(const QString& value);
void setPlainTextReader(PlainTextReader reader);

/// True for the tables whose rows the program records the changes of.
bool isRecordedTable(QStringView table);

enum class ChangeKind { Insert, Update, Delete };
/// The kind as an entry holds it ("Dodanie", "Zmiana", "Usunięcie").
QString changeKindText(ChangeKind kind);

struct FieldChange
{
    QString field;
    ColumnKind kind = ColumnKind::Text;
    QVariant before; ///< stored value; null for an insert
    QVariant after;  ///< stored value; null for a delete
};

/// One field's line of an entry: "pole: stara → nowa", rich text as its plain text, line breaks of
/// long text as spaces so that each field stays one line.
QString fieldChangeLine(const FieldChange& change);

/// Writes the entry for a change of one row, through the engine and so inside whatever transaction
/// the caller runs the change in. Does nothing when no author is set, the table is not recorded or
/// the store has no history table (a server whose owner has not added it yet).
void recordChange(Engine& engine, const QString& table, qint64 key, ChangeKind kind,
                  const QList<FieldChange>& changes);

/// True when recordChange() would write an entry for this table now.
bool recordsChanges(Engine& engine, const QString& table);

} // namespace tarn::data
