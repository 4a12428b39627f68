/*
 * Turns the change of one row into one row of the history table. The author and the rich-text
 * reader are state of the whole process, kept without a lock, and until an author is set
 * recordChange() returns at once. Otherwise it checks the table's name, looks up the history
 * table, joins one line per changed field and inserts the result through the caller's engine.
 */
#include "change_history.h"

#include "dates.h"
#include "engine.h"
#include "value_conversion.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {
ChangeAuthor g_author;
bool g_authorSet = false;
PlainTextReader g_plainText = nullptr;

QString valueText(ColumnKind kind, const QVariant& stored)
{
    // A null and an empty text both come out empty, so an entry does not tell them apart.
    if (stored.isNull())
        return {};
    QString text;
    if (kind == ColumnKind::RichText)
        text = (g_plainText ? g_plainText(stored.toString()) : stored.toString()).trimmed();
    else if (kind == ColumnKind::Date || kind == ColumnKind::DateTime)
        text = values::displayText(values::toCaller(kind, stored));
    else
        text = values::displayText(stored);
    // The pair goes first: replaced singly, its two characters would leave two spaces for one line
    // break.
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}
} // namespace

void setChangeAuthor(const ChangeAuthor& author)
{
    g_author = author;
    g_authorSet = true;
}

void setPlainTextReader(PlainTextReader reader)
{
    g_plainText = reader;
}

void clearChangeAuthor()
{
    g_author = {};
    g_authorSet = false;
}

bool isRecordedTable(QStringView table)
{
    for (const auto name : {u"lista_zadan", u"realizacje", u"oferty", u"klienci", u"pracownicy", u"Slowniki"})
        if (table.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString changeKindText(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Insert:
        return u"Dodanie"_s;
    case ChangeKind::Update:
        return u"Zmiana"_s;
    case ChangeKind::Delete:
        return u"Usunięcie"_s;
    }
    return {};
}

QString fieldChangeLine(const FieldChange& change)
{
    // One arg() call fills all three places in a single pass, so a value that itself holds "%1" is
    // kept as it is.
    return u"%1: %2 → %3"_s.arg(change.field, valueText(change.kind, change.before),
                                valueText(change.kind, change.after));
}

bool recordsChanges(Engine& engine, const QString& table)
{
    // The same three conditions that recordChange() tests; the two must change together.
    return g_authorSet && isRecordedTable(table) && engine.table(QString::fromLatin1(kChangeHistoryTable));
}

void recordChange(Engine& engine, const QString& table, qint64 key, ChangeKind kind,
                  const QList<FieldChange>& changes)
{
    if (!g_authorSet || !isRecordedTable(table))
        return;
    const auto history = engine.table(QString::fromLatin1(kChangeHistoryTable));
    if (!history)
        return;
    QStringList lines;
    for (const FieldChange& change : changes)
        lines << fieldChangeLine(change);
    // Local wall-clock time, as every other moment in the store; seconds kept, so that two changes
    // of one minute keep their order in the viewer.
    const QString moment = dates::storedText(dates::wallClock(QDateTime::currentDateTime()));
    // Column names and values are paired by position, so both lists must keep the same order.
    engine.insertRow(*history,
                     {u"kiedy"_s, u"uzytkownik"_s, u"pracownik"_s, u"tabela"_s, u"lp_wiersza"_s, u"rodzaj"_s,
                      u"zmiany"_s},
                     {moment, g_author.login, g_author.name, table, key, changeKindText(kind),
                      lines.join(u'\n')});
}

} // namespace tarn::data
