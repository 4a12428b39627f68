/*
 * Writes one table of a SQLite store to a device as UTF-8 CSV, a header line and then one line per
 * row. The table name is first looked up in the database, which also yields the kind of each
 * column; the kinds then steer both how the filter compares text and how cells become text. The
 * SELECT is built, filtered and bound before the first byte is written, so an unknown table or a
 * rejected filter leaves the output untouched.
 */
#include "store_export.h"

#include "data_error.h"
#include "polish_collation.h"
#include "rtf.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "statement_translator.h"
#include "value_conversion.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

using data::SqliteDatabase;
using data::SqliteStatement;

namespace {

struct Column
{
    QString name;
    data::ColumnKind kind;
};

// Doubling the inner quotes keeps a name one SQL identifier: a"b becomes "a""b".
QString quotedName(QString name)
{
    name.replace(u'"', u"\"\""_s);
    return u'"' + name + u'"';
}

/// The store's own spelling of a table named without regard to case, and its columns.
QList<Column> tableColumns(SqliteDatabase& file, const QString& table, QString& storedName)
{
    SqliteStatement find(file, u"SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"_s);
    find.bind(1, table);
    if (!find.step())
        throw data::DataError(u"Baza %1 nie ma tabeli %2."_s.arg(file.path(), table));
    storedName = find.column(0).toString();
    QList<Column> columns;
    SqliteStatement info(file, u"SELECT name, type, pk FROM pragma_table_info(?)"_s);
    info.bind(1, storedName);
    while (info.step()) {
        const QString name = info.column(0).toString();
        // pk is 0 for a column outside the primary key and its position in the key, from 1,
        // otherwise, so a nonzero value marks a key column.
        columns.append({name, data::values::columnKind(storedName, name, info.column(1).toString(),
                                                        info.column(2).toLongLong() != 0)});
    }
    return columns;
}

QString cellText(const Column& column, const QVariant& stored)
{
    // Rich text skips the usual conversion so that the export holds its words without the RTF
    // markup; NULL becomes an empty field.
    if (column.kind == data::ColumnKind::RichText)
        return stored.isNull() ? QString() : richtext::toPlainText(stored.toString());
    return data::values::displayText(data::values::toCaller(column.kind, stored));
}

/// A field by the CSV rules: quoted when it holds the separator, a quote, a line break or edge
/// blanks (a spreadsheet would drop them), with quotes doubled.
void appendField(QString& line, const QString& text, QChar separator)
{
    const bool quote = text.contains(separator) || text.contains(u'"') || text.contains(u'\n') ||
                       text.contains(u'\r') || text.startsWith(u' ') || text.endsWith(u' ');
    if (!quote) {
        line += text;
        return;
    }
    // The text 5" x 3 comes out as "5"" x 3", so a reader can tell an inner quote from the closing
    // one.
    line += u'"';
    for (const QChar c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

} // namespace

qint64 exportTable(const QString& storePath, const QString& table, const ExportOptions& options, QIODevice& out)
{
    if (!QFileInfo(storePath).isFile())
        throw data::DataError(u"Nie ma bazy danych %1."_s.arg(storePath));
    SqliteDatabase file(storePath, SqliteDatabase::Mode::Existing);
    QString storedName;
    const QList<Column> columns = tableColumns(file, table, storedName);

    QString sql = u"SELECT "_s;
    for (int i = 0; i < columns.size(); ++i)
        sql += (i ? u", "_s : QString()) + quotedName(columns[i].name);
    sql += u" FROM "_s + quotedName(storedName);
    QVariantList binds;
    if (!options.where.trimmed().isEmpty()) {
        // The same translator as the windows' statements: one SELECT, every literal bound.
        // Text compares as the program's windows compare it: Polish order, without regard to case.
        const data::TextCollation collation{
            QString::fromLatin1(data::kPolishCollation), [&columns](const QString&, const QString& column) {
                // A name that matches no column counts as not text.
                for (const Column& c : columns)
                    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                        return c.kind == data::ColumnKind::Text || c.kind == data::ColumnKind::LongText;
                return false;
            }};
        // The condition is wrapped in a full SELECT so that it can be parsed. Just the translated
        // WHERE text and its values are taken from the result; the query keeps its own column list
        // and quoted table name.
        const data::SelectStatement filter =
            data::translateStatement(u"select * from %1 where %2"_s.arg(storedName, options.where), collation);
        sql += u" WHERE "_s + filter.where;
        binds = filter.whereBinds;
    }
    // Rows are sorted by lp for a repeatable order. A table without that column is still exported,
    // in whatever order SQLite returns its rows.
    const bool hasKey = std::any_of(columns.begin(), columns.end(),
                                    [](const Column& c) { return c.name.compare(u"lp"_s, Qt::CaseInsensitive) == 0; });
    if (hasKey)
        sql += u" ORDER BY \"lp\""_s;
    SqliteStatement select(file, sql);
    // Parameters count from 1 and the list from 0, so binds[0] goes to parameter 1.
    for (int i = 0; i < binds.size(); ++i)
        select.bind(i + 1, binds[i]);

    auto write = [&out](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        // A partial write counts as a failure too, since it would cut a row short.
        if (out.write(bytes) != bytes.size())
            throw data::DataError(u"Nie można zapisać eksportu: %1"_s.arg(out.errorString()));
    };
    // The byte order mark lets spreadsheets recognise UTF-8. It stands once, before the first
    // column name, because the line is cleared for each row.
    QString line = QString(QChar(0xFEFF));
    for (int i = 0; i < columns.size(); ++i) {
        if (i)
            line += options.separator;
        appendField(line, columns[i].name, options.separator);
    }
    write(line + u"\r\n"_s);

    qint64 rows = 0;
    while (select.step()) {
        line.clear();
        for (int i = 0; i < columns.size(); ++i) {
            if (i)
                line += options.separator;
            appendField(line, cellText(columns[i], select.column(i)), options.separator);
        }
        line += u"\r\n"_s;
        write(line);
        ++rows;
    }
    return rows;
}

} // namespace tarn::storetool
