/*
 * Runs the import from start to end and words its result. The old file is visited twice: first for
 * the columns of its tables, from which the plan is made, and then for the rows, copied table by
 * table through ImportWriter into a temporary file. The new store gets its final name after the
 * row counts agree and the transaction is committed, and an error on the way leaves through an
 * exception before that. The figures gathered while copying end up in ImportSummary, which
 * summaryText turns into the printed report.
 */
#include "store_import.h"

#include "change_history.h"
#include "data_error.h"
#include "import_plan.h"
#include "import_writer.h"
#include "password_hash.h"
#include "schema.h"
#include "store_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

namespace {

// Values go into the file as they were read: binding stores each as the program does (dates as ISO
// text, a day's midnight as the bare day). Only a yes/no field into a text column is the store's
// own word.
QVariant yesNoWord(const QVariant& value, const ColumnPlan& column)
{
    // An extra column has no def and so does not count as text here; its yes/no values stay as
    // read.
    const bool text =
        column.def && (column.def->kind == data::ColumnKind::Text || column.def->kind == data::ColumnKind::LongText ||
                       column.def->kind == data::ColumnKind::RichText);
    // Null has to leave here, since toBool() would turn a missing answer into "Nie".
    if (!text || value.isNull() || column.type != access::ColumnType::Boolean)
        return value;
    return value.toBool() ? u"Tak"_s : u"Nie"_s;
}

// The exact comparison is enough, because target and def->name carry the schema's spelling, not
// the old file's.
bool isPasswordColumn(const TablePlan& table, const ColumnPlan& column)
{
    return table.target == u"uprawnienia"_s && column.def && column.def->name == u"haslo"_s;
}

// Copies one old table and fills in its report. The target table must already have the plan's
// columns, extra ones included, because the insert names them.
void copyRows(access::AccessFile& file, const TablePlan& plan, ImportWriter& writer, const ImportOptions& options,
              const ImportProgress& progress, ImportSummary& summary, TableReport& report)
{
    const std::unique_ptr<access::AccessTable> table = file.openTable(plan.source);
    QStringList names;
    for (const ColumnPlan& c : plan.columns)
        names << c.target;
    // The order of names fixes the order of values: row[i] below belongs to plan.columns[i].
    writer.startTable(plan.target, names);
    const qint64 stated = table->statedRows();
    // One list serves the whole table; each slot is assigned anew for each row, so no value
    // carries over from the row before.
    QVariantList row(plan.columns.size());
    // The callback may be empty, and calling an empty std::function throws.
    if (progress)
        progress(plan.target, 0, stated);
    while (table->next()) {
        const QVariantList& values = table->values();
        for (int i = 0; i < plan.columns.size(); ++i) {
            const ColumnPlan& c = plan.columns[i];
            // Read by c.source, the position in the old table, and stored by i, the position in
            // the insert.
            QVariant v = yesNoWord(values[c.source], c);
            // The store would number a row without lp itself, and a later kept lp could then clash.
            if (v.isNull() && c.def && c.def->kind == data::ColumnKind::Key)
                throw data::DataError(u"Tabela %1, wiersz %2: kolumna %3 (lp) jest pusta; numeru wiersza nie można "
                                      u"zachować. Uzupełnij ją w starej bazie; nic nie zapisano."_s.arg(plan.source)
                                          .arg(table->rowsRead())
                                          .arg(table->columns()[c.source].name));
            // A value that is already a hash is left alone: hashing it again would make the
            // account's real password stop matching. An empty password stays empty.
            if (options.hashPasswords && isPasswordColumn(plan, c) && !v.toString().isEmpty() &&
                !data::isPasswordHash(v.toString()))
                v = data::hashPassword(v.toString());
            row[i] = std::move(v);
        }
        // The writer sees bare values, so the old table's name and the row number are added here,
        // where they are known.
        try {
            writer.insert(row);
        } catch (const data::DataError& e) {
            throw data::DataError(
                u"Tabela %1, wiersz %2: %3"_s.arg(plan.source).arg(table->rowsRead()).arg(e.message()));
        }
        // A stated count that is too low is raised to the rows read: with 1500 stated, the call at
        // row 2000 reports 2000 of 2000 rather than 2000 of 1500.
        if (progress && table->rowsRead() % 1000 == 0)
            progress(plan.target, table->rowsRead(), std::max(stated, table->rowsRead()));
    }
    // The stated count is Access's, updated only by compacting: the rows read are what the table
    // has (damage is found by what cannot be read, when the table is opened and as rows decode).
    if (progress)
        progress(plan.target, table->rowsRead(), table->rowsRead());
    report.statedRows = stated;
    report.rows = table->rowsRead();
    summary.rows += report.rows;
    summary.bytesRead += table->bytesRead();
}

QString list(const QStringList& items)
{
    return items.join(u", "_s);
}

} // namespace

// Things that can be refused without writing come first: an existing target, a bad mapping, an
// unreadable old file, a conflicting plan. The temporary file is begun after them.
ImportSummary importAccessStore(const QString& oldPath, const QString& newPath, const ImportOptions& options,
                                const ImportProgress& progress)
{
    QElapsedTimer clock;
    clock.start();
    // exists() follows links and answers false for one whose target is gone, so a link is asked
    // about separately.
    if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink())
        throw data::DataError(u"Plik %1 już istnieje; import nie nadpisuje istniejącego pliku."_s.arg(newPath));
    const ImportMapping mapping =
        options.mappingFile.isEmpty() ? ImportMapping() : ImportMapping::load(options.mappingFile);

    access::AccessFile file(oldPath, options.codePage);
    ImportSummary summary;
    summary.oldPath = oldPath;
    summary.newPath = newPath;
    summary.jetVersion = file.jetVersion();
    summary.codePage = file.codePage();
    summary.codePageSource = file.codePageSource();
    summary.headerCodePage = file.headerCodePage();

    QList<SourceTableInfo> sources;
    // Collects names, columns and stated counts, but no rows. The plan needs the whole list at
    // once to see clashes between tables.
    for (const QString& name : file.tableNames()) {
        const auto table = file.openTable(name);
        sources.append({name, table->columns(), table->statedRows()});
    }
    const ImportPlan plan = planImport(sources, mapping);
    summary.notes = plan.notes;
    summary.notImported = file.otherObjects();

    removeLeftovers(newPath, u"import"_s);
    TemporaryStore temporary(newPath, u"import"_s);
    {
        ImportWriter writer(temporary.path());
        // Must come before the loop below, which adds the extra columns to these tables.
        writer.createStoreTables();
        // Tables get their full set of columns before the first row is copied, since the inserts
        // name the extra columns as well.
        for (const TablePlan& table : plan.tables) {
            if (table.storeTable) {
                for (const ColumnPlan& c : table.columns)
                    if (!c.def)
                        writer.addColumn(table.target, c.target, nearestSqlType(c.type));
            } else {
                QList<QPair<QString, QString>> columns;
                for (const ColumnPlan& c : table.columns)
                    columns.append({c.target, nearestSqlType(c.type)});
                writer.createTable(table.target, columns);
            }
        }
        for (const TablePlan& table : plan.tables) {
            TableReport report;
            report.source = table.source;
            report.target = table.target;
            report.storeTable = table.storeTable;
            report.missingColumns = table.missingColumns;
            report.extraColumns = table.extraColumns;
            // A store table without a source keeps zero rows in its report, and the check below
            // then requires it to be empty.
            if (!table.source.isEmpty())
                copyRows(file, table, writer, options, progress, summary, report);
            // Counts what is really in the new table, so a row that was read but did not end up
            // there stops the import before the commit.
            if (writer.rowCount(table.target) != report.rows)
                throw data::DataError(u"Tabela %1: w nowej bazie jest %2 wierszy zamiast %3; nic nie zapisano."_s.arg(
                    table.target, QString::number(writer.rowCount(table.target)), QString::number(report.rows)));
            summary.tables.append(report);
        }
        writer.finish();
    }
    // The last step that can fail; until then nothing stands under newPath.
    temporary.putInPlace();
    summary.elapsedMs = clock.elapsed();
    return summary;
}

// Builds the text line by line, with no line break at the end. The copied tables come first, then
// remarks on what was lacking, extra or renamed, each printed when there is something to say.
QString summaryText(const ImportSummary& s)
{
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    QStringList out;
    // The time is in Polish notation, so 12345 ms appears as "12,3".
    out << u"Zaimportowano %1 (Jet %2) do %3 w %4 s."_s.arg(s.oldPath)
               .arg(s.jetVersion)
               .arg(s.newPath, pl.toString(double(s.elapsedMs) / 1000.0, 'f', 1));
    // Store tables that were created empty are left out of this count.
    int copied = 0;
    for (const TableReport& t : s.tables)
        copied += t.source.isEmpty() ? 0 : 1;
    // The code page affects Jet 3 text alone, so for Jet 4 it is not mentioned.
    if (s.jetVersion == 3) {
        using Source = access::AccessFile::CodePageSource;
        switch (s.codePageSource) {
        case Source::Given:
            out << u"Strona kodowa tekstu: %1 (z opcji --code-page)."_s.arg(s.codePage);
            break;
        case Source::Header:
            out << u"Strona kodowa tekstu: %1 (podana w nagłówku pliku)."_s.arg(s.codePage);
            break;
        case Source::Default:
            out << u"Strona kodowa tekstu: %1 (nagłówek pliku jej nie podaje; inną wskaż opcją --code-page)."_s.arg(
                s.codePage);
            break;
        case Source::HeaderUnknown:
            out << u"Strona kodowa tekstu: %1 (nagłówek pliku podaje nieznaną stronę %2; inną wskaż opcją "
                   u"--code-page)."_s.arg(s.codePage)
                       .arg(s.headerCodePage);
            break;
        }
    }
    out << u"Tabele: %1, wiersze: %2."_s.arg(copied).arg(s.rows);
    QStringList missingTables;
    QStringList others;
    QStringList missingColumns;
    QStringList extraColumns;
    // Lines for copied tables are written at once, while the remarks are gathered in lists to
    // follow them together.
    for (const TableReport& t : s.tables) {
        if (t.source.isEmpty()) {
            // The old program kept no history: its empty table is no news.
            if (t.target != QLatin1StringView(data::kChangeHistoryTable))
                missingTables << t.target;
            continue;
        }
        // The comparison respects case, so an old Klienci shows as "klienci ← Klienci".
        const QString from = t.source == t.target ? QString() : u" ← %1"_s.arg(t.source);
        out << u"  %1%2: %3"_s.arg(t.target, from).arg(t.rows);
        if (!t.storeTable)
            others << t.target;
        if (!t.missingColumns.isEmpty())
            missingColumns << u"%1: %2"_s.arg(t.target, list(t.missingColumns));
        if (!t.extraColumns.isEmpty())
            extraColumns << u"%1: %2"_s.arg(t.target, list(t.extraColumns));
    }
    if (!missingTables.isEmpty())
        out << u"Brak tabel w starej bazie (utworzone puste): %1."_s.arg(list(missingTables));
    if (!missingColumns.isEmpty())
        out << u"Brak kolumn w starej bazie (pozostają puste) – %1."_s.arg(missingColumns.join(u"; "_s));
    if (!extraColumns.isEmpty())
        out << u"Dodatkowe kolumny przeniesione bez zmian – %1."_s.arg(extraColumns.join(u"; "_s));
    if (!others.isEmpty())
        out << u"Inne tabele przeniesione bez zmian (program ich nie używa): %1."_s.arg(list(others));
    QStringList stale;
    // Lists tables whose header count differs from the rows read. Tables without a source have no
    // header to compare.
    for (const TableReport& t : s.tables) {
        if (t.source.isEmpty() || t.rows == t.statedRows)
            continue;
        // A positive difference needs its plus sign added, a negative one brings its minus: 120
        // rows against 100 stated gives +20, and 95 gives -5.
        const qint64 difference = t.rows - t.statedRows;
        stale << u"%1: %2 wierszy, nagłówek podaje %3 (%4%5)"_s.arg(t.source)
                     .arg(t.rows)
                     .arg(t.statedRows)
                     .arg(difference > 0 ? u"+"_s : QString())
                     .arg(difference);
    }
    if (!stale.isEmpty())
        out << u"Liczba wierszy w nagłówku tabeli jest nieaktualna (Access poprawia ją dopiero przy kompaktowaniu "
               u"bazy); przeniesiono wszystkie wiersze, które tabela ma – %1."_s.arg(stale.join(u"; "_s));
    for (const QString& note : s.notes)
        out << u"Uwaga: %1."_s.arg(note);
    if (!s.notImported.isEmpty()) {
        out << u"Nie zaimportowano (to nie są dane):"_s;
        // This list sets the order of the groups and also which kinds are shown; a new object kind
        // has to be added here to appear.
        for (const auto kind : {access::ObjectKind::LinkedTable, access::ObjectKind::Query, access::ObjectKind::Form,
                                access::ObjectKind::Report, access::ObjectKind::Macro, access::ObjectKind::Module,
                                access::ObjectKind::Page}) {
            QStringList names;
            for (const auto& o : s.notImported)
                if (o.kind == kind)
                    names << o.name;
            if (!names.isEmpty())
                out << u"  %1: %2"_s.arg(access::kindName(kind), list(names));
        }
    }
    return out.join(u'\n');
}

} // namespace tarn::storetool
