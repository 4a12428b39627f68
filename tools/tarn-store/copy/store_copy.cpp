/*
 * Copies a store table by table: rows stream from the source's read() through carriedRow(), which
 * brings the values to one stored form, into the target's insert(). What goes wrong on the way is
 * thrown as an exception that leaves copyStore() before commit(), so the target is dropped
 * unfinished. Row counts are compared twice, first the rows read against the source's own count,
 * then the target's count against the same figure. Both ends are reached through CopySource and
 * CopyTarget, so file and server stores take the same path.
 */
#include "store_copy.h"

#include "copy_sides.h"
#include "data_error.h"
#include "dates.h"
#include "schema.h"
#include "value_conversion.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

using data::ColumnDef;
using data::ColumnKind;
using data::TableDef;

namespace {

// A value the target could not hold with its meaning; the copy names the row and stops.
struct Unfit
{
    // Part of a sentence, without a full stop: carriedRow() sets it after the table, row and
    // column.
    QString why;
};

QString shown(const QVariant& value)
{
    // A blob is described by its size, since its bytes may not be readable text.
    if (value.typeId() == QMetaType::QByteArray)
        return u"dane binarne (%1 B)"_s.arg(value.toByteArray().size());
    QString text = value.toString();
    // A text of 41 characters is shown as its first 40 and an ellipsis, so a long note cannot
    // swamp the message.
    if (text.size() > 40)
        text = text.left(40) + u"…"_s;
    return u"„%1”"_s.arg(text);
}

// A stored value as a whole number: a blob is never one, and text may carry blanks.
std::optional<qint64> wholeNumber(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    return data::values::wholeNumber(value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed())
                                                                          : value);
}

// The stored form every engine reads the same way: whole numbers, numbers, ISO dates, text.
QVariant carried(const ColumnDef& column, const QVariant& value)
{
    // Null passes for any kind of column, the key included; whether a column may be empty is not
    // decided here.
    if (value.isNull())
        return {};
    switch (column.kind) {
    case ColumnKind::Key:
    case ColumnKind::Integer:
        if (const auto n = wholeNumber(value))
            return *n;
        throw Unfit{u"%1 nie jest liczbą całkowitą"_s.arg(shown(value))};
    case ColumnKind::Number: {
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
            return value;
        if (const auto n = wholeNumber(value))
            return *n;
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (value.typeId() == QMetaType::QString && ok && std::isfinite(d))
            return d;
        throw Unfit{u"%1 nie jest liczbą"_s.arg(shown(value))};
    }
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const auto reading = value.typeId() == QMetaType::QString ? data::dates::fromStored(value.toString())
                                                                  : std::optional<QDateTime>();
        if (!reading)
            throw Unfit{u"%1 nie jest datą"_s.arg(shown(value))};
        // One spelling, so that text order stays time order on every engine; milliseconds, which
        // the program never writes but another tool may have, are kept.
        if (reading->time().msec() != 0)
            return data::dates::storedText(reading->date()) + u' ' + reading->time().toString(u"HH:mm:ss.zzz"_s);
        return data::dates::storedText(*reading);
    }
    case ColumnKind::Text:
    case ColumnKind::LongText:
    case ColumnKind::RichText: {
        if (value.typeId() == QMetaType::QByteArray)
            throw Unfit{u"kolumna tekstowa zawiera %1"_s.arg(shown(value))};
        // A number found in a text column is written with the fewest digits that read back to the
        // same double, so 0.1 becomes "0.1".
        const QString text = value.typeId() == QMetaType::Double
                                 ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                                 : value.toString();
        // PostgreSQL text cannot hold this character. It is refused for file targets too, so what
        // can be copied does not depend on the engine.
        if (text.contains(QChar(0)))
            throw Unfit{u"tekst zawiera znak NUL"_s};
        return text;
    }
    }
    // Reached only by a kind that has no case above; such a value crosses unchanged.
    return value;
}

// Pairs values with columns by position, so the row must follow the order of the table's
// definition. The message takes the row's number from the first value, which therefore has to be
// `lp`.
QVariantList carriedRow(const TableDef& table, const QVariantList& row, const CopySource& source)
{
    QVariantList out;
    out.reserve(row.size());
    for (int i = 0; i < row.size(); ++i) {
        try {
            out.append(carried(table.columns.at(i), row.at(i)));
        } catch (const Unfit& unfit) {
            // One arg() call with all the texts fills the places in a single pass, so a "%2"
            // inside a user's value is not taken for a place marker.
            throw data::DataError(
                u"Tabela %1, wiersz lp %2, kolumna %3: %4. Popraw tę wartość w bazie %5 (np. w oknie programu) "
                "i powtórz kopię; cel kopii pozostał bez zmian."_s.arg(
                    table.name, row.value(0).toString(), table.columns.at(i).name, unfit.why, source.label()));
        }
    }
    return out;
}

std::unique_ptr<CopySource> openSource(const StoreAddress& address)
{
    if (address.isServer())
        return openServerSource(address.service);
    return openFileSource(address.path);
}

std::unique_ptr<CopyTarget> openTarget(const StoreAddress& address, const CopyOptions& options)
{
    if (address.isServer())
        return openServerTarget(address.service);
    const QFileInfo file(address.path);
    // exists() follows a link and is false when the link points nowhere; isSymLink() catches that
    // case, so a dangling link also counts as a name already taken.
    if ((file.exists() || file.isSymLink()) && !options.replaceFile)
        throw data::DataError(u"Plik %1 już istnieje; kopia nie zastępuje istniejącego pliku. Podaj nową nazwę "
                              "albo przenieś ten plik w inne miejsce."_s.arg(QDir::toNativeSeparators(address.path)));
    if (!file.absoluteDir().exists())
        throw data::DataError(u"Folder %1 nie istnieje."_s.arg(QDir::toNativeSeparators(file.absolutePath())));
    return openFileTarget(address.path, options.replaceFile, options.checkIntegrity);
}

// Often enough to see it move, rarely enough to cost nothing.
constexpr qint64 kProgressStep = 1000;

} // namespace

// The source is opened and asked for its remarks before the target, so a source that cannot be
// opened stops the copy before the target is touched.
CopyResult copyStore(const StoreAddress& from, const StoreAddress& to, const CopyOptions& options)
{
    if (from.sameAs(to))
        throw data::DataError(u"Źródło i cel kopii to ta sama baza (%1)."_s.arg(from.label()));
    const std::unique_ptr<CopySource> source = openSource(from);
    CopyResult result;
    result.remarks = source->remarks();
    const std::unique_ptr<CopyTarget> target = openTarget(to, options);

    QList<qint64> counted;
    for (const TableDef& table : data::storeTables()) {
        // Taken before reading, to serve as the progress total and as the figure that both later
        // checks compare with.
        const qint64 total = source->count(table);
        qint64 done = 0;
        target->startTable(table);
        source->read(table, [&](const QVariantList& row) {
            target->insert(carriedRow(table, row, *source));
            // With 2500 rows this reports at 1000 and 2000, and the call after the loop reports
            // 2500. The max() keeps the total from falling below the rows done, should more arrive
            // than were counted.
            if (++done % kProgressStep == 0 && options.progress)
                options.progress(table.name, done, std::max(done, total));
        });
        // A deleted row's number is not given again: a realisation may still refer to it.
        target->finishTable(source->nextKey(table));
        // Also tells of a table with no rows, as 0 of 0, which the sink above would pass over in
        // silence.
        if (options.progress)
            options.progress(table.name, done, done);
        if (done != total)
            throw data::DataError(u"Tabela %1: źródło ma %2 wierszy, a odczytano %3. Cel kopii pozostał bez zmian; "
                                  "powtórz ją."_s.arg(table.name, QString::number(total), QString::number(done)));
        counted.append(total);
    }
    // Counted in the target's own transaction: what commit() would make visible.
    for (qsizetype i = 0; i < data::storeTables().size(); ++i) {
        // `counted` was filled in the order of storeTables(), so the same index finds the same
        // table in both lists.
        const TableDef& table = data::storeTables().at(i);
        const qint64 there = target->count(table);
        if (there != counted.at(i))
            throw data::DataError(u"Tabela %1: w źródle %2 wierszy, w celu %3. Kopia została przerwana, cel "
                                  "pozostał bez zmian; powtórz ją."_s.arg(table.name, QString::number(counted.at(i)),
                                                                          QString::number(there)));
        result.tables.append({table.name, there});
    }
    // Has to stay after the checks: an exception thrown earlier still leaves the target unchanged.
    // The file size is read afterwards because the file has its final name only from here on.
    target->commit();
    result.remarks += target->remarks();
    if (!to.isServer())
        result.bytes = QFileInfo(to.path).size();
    return result;
}

} // namespace tarn::storetool
