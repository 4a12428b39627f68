#include "store_export.h"

#include "data_error.h"
#include "polish_collation.h"
#include "rtf.h"
#include "sql_quoting.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "sqlite_values.h"
#include "statement_translator.h"
#include "value_conversion.h"

#include <QDate>
#include <QFileInfo>
#include <QThreadPool>
#include <charconv>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <sqlite3.h>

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
        columns.append({name, data::values::columnKind(storedName, name, info.column(1).toString(),
                                                        info.column(2).toLongLong() != 0)});
    }
    return columns;
}

// The general reading of a value, for everything the fast forms below do not cover.
QString cellText(const Column& column, const QVariant& stored)
{
    if (column.kind == data::ColumnKind::RichText)
        return stored.isNull() ? QString() : richtext::toPlainText(stored.toString());
    return data::values::displayText(data::values::toCaller(column.kind, stored));
}

/// A field by the CSV rules: quoted when it holds the separator, a quote, a line break or edge
/// blanks (a spreadsheet would drop them), with quotes doubled. UTF-8 in, UTF-8 out: the rules only
/// look at ASCII characters, which never occur inside another character's bytes.
void appendField(QByteArray& line, QByteArrayView text, QByteArrayView separator)
{
    bool quote = !text.isEmpty() && (text.front() == ' ' || text.back() == ' ');
    if (!quote) {
        const char sep = separator.size() == 1 ? separator.front() : '"';
        for (const char c : text) {
            if (c == sep || c == '"' || c == '\n' || c == '\r') {
                quote = true;
                break;
            }
        }
        quote = quote || (separator.size() > 1 && text.contains(separator));
    }
    if (!quote) {
        line.append(text);
        return;
    }
    line.append('"');
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf('"', from);
        if (at < 0) {
            line.append(text.sliced(from));
            break;
        }
        line.append(text.sliced(from, at + 1 - from)).append('"');
        from = at + 1;
    }
    line.append('"');
}

int twoDigits(const char* p)
{
    return p[0] >= '0' && p[0] <= '9' && p[1] >= '0' && p[1] <= '9' ? (p[0] - '0') * 10 + (p[1] - '0') : -1;
}

/// The text of a day or date-time as the store writes it ("2023-07-01", "2023-07-01 10:15:30"),
/// cut to what the windows show; empty for any other form, which the general reading takes.
QByteArrayView storedDateText(QByteArrayView text, data::ColumnKind kind)
{
    if (text.size() != 10 && text.size() != 19)
        return {};
    const char* p = text.data();
    const int century = twoDigits(p), year = twoDigits(p + 2), month = twoDigits(p + 5), day = twoDigits(p + 8);
    // Years before 1000 are left to the general reading, which knows how they are written.
    if (century < 10 || year < 0 || p[4] != '-' || p[7] != '-' || !QDate::isValid(century * 100 + year, month, day))
        return {};
    if (text.size() == 10)
        return text;
    const int hour = twoDigits(p + 11), minute = twoDigits(p + 14), second = twoDigits(p + 17);
    if (p[10] != ' ' || p[13] != ':' || p[16] != ':' || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return {};
    if (kind == data::ColumnKind::Date || (hour == 0 && minute == 0 && second == 0))
        return text.first(10);
    return second == 0 ? text.first(16) : text;
}

/// Rows as SQLite gave them, kept past the next step so that they can be written on another thread.
struct Batch
{
    struct Cell
    {
        int type = SQLITE_NULL;
        qint64 whole = 0;
        double real = 0;
        qsizetype offset = 0; // text and blobs: where in `bytes`
        qsizetype size = 0;
    };

    /// Takes up to `rows` rows; false when there were none left. `done` is set at the end of the
    /// statement: stepped again, SQLite would start it over. Throws DataError.
    bool read(sqlite3_stmt* select, int columns, int rows, bool& done, const std::function<void()>& fail,
              qsizetype expectedBytes)
    {
        bytes.reserve(expectedBytes);
        cells.reserve(size_t(columns) * size_t(rows));
        for (int row = 0; row < rows && !done; ++row) {
            const int step = sqlite3_step(select);
            done = step == SQLITE_DONE;
            if (done)
                break;
            if (step != SQLITE_ROW)
                fail();
            for (int i = 0; i < columns; ++i) {
                Cell cell;
                cell.type = sqlite3_column_type(select, i);
                if (cell.type == SQLITE_INTEGER) {
                    cell.whole = sqlite3_column_int64(select, i);
                } else if (cell.type == SQLITE_FLOAT) {
                    cell.real = sqlite3_column_double(select, i);
                } else if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
                    const char* data = cell.type == SQLITE_TEXT
                                           ? reinterpret_cast<const char*>(sqlite3_column_text(select, i))
                                           : static_cast<const char*>(sqlite3_column_blob(select, i));
                    cell.offset = bytes.size();
                    cell.size = sqlite3_column_bytes(select, i);
                    bytes.append(data, cell.size);
                }
                cells.push_back(cell);
            }
        }
        return !cells.empty();
    }

    QByteArrayView text(const Cell& cell) const { return QByteArrayView(bytes).sliced(cell.offset, cell.size); }

    /// The value as the general reading takes it: null, qint64, double, QString or QByteArray.
    QVariant value(const Cell& cell) const
    {
        switch (cell.type) {
        case SQLITE_INTEGER:
            return cell.whole;
        case SQLITE_FLOAT:
            return cell.real;
        case SQLITE_TEXT:
            return QString::fromUtf8(text(cell));
        case SQLITE_BLOB:
            return text(cell).toByteArray();
        default:
            return {};
        }
    }

    QByteArray bytes;
    std::vector<Cell> cells; // row by row
};

/// The CSV lines of rows, the common forms of their fields straight from the store's bytes. Safe
/// to use from several threads at once.
class CsvLines
{
public:
    CsvLines(const QList<Column>& columns, QChar separator)
        : m_columns(columns), m_separator(QString(separator).toUtf8())
    {
    }

    QByteArray header() const
    {
        QByteArray out("\xEF\xBB\xBF");
        for (int i = 0; i < m_columns.size(); ++i) {
            if (i)
                out.append(m_separator);
            appendField(out, m_columns[i].name.toUtf8(), m_separator);
        }
        out.append("\r\n");
        return out;
    }

    QByteArray lines(const Batch& batch) const
    {
        QByteArray out;
        out.reserve(batch.bytes.size() + qsizetype(batch.cells.size()) * 2);
        const size_t columns = size_t(m_columns.size());
        for (size_t row = 0; row < batch.cells.size(); row += columns) {
            for (size_t i = 0; i < columns; ++i) {
                if (i)
                    out.append(m_separator);
                field(batch, batch.cells[row + i], m_columns[qsizetype(i)], out);
            }
            out.append("\r\n");
        }
        return out;
    }

private:
    void field(const Batch& batch, const Batch::Cell& cell, const Column& column, QByteArray& out) const
    {
        const data::ColumnKind kind = column.kind;
        if (cell.type == SQLITE_NULL)
            return;
        if (cell.type == SQLITE_INTEGER && kind != data::ColumnKind::Date && kind != data::ColumnKind::DateTime) {
            // Whole numbers read the same in every other kind of column.
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, cell.whole).ptr;
            appendField(out, QByteArrayView(digits, end - digits), m_separator);
            return;
        }
        if (cell.type == SQLITE_TEXT) {
            const QByteArrayView text = batch.text(cell);
            switch (kind) {
            case data::ColumnKind::Date:
            case data::ColumnKind::DateTime:
                if (const QByteArrayView shown = storedDateText(text, kind); !shown.isEmpty()) {
                    appendField(out, shown, m_separator);
                    return;
                }
                break;
            case data::ColumnKind::RichText:
                if (text.startsWith("{\\rtf")) {
                    appendField(out, richtext::toPlainText(QString::fromUtf8(text)).toUtf8(), m_separator);
                    return;
                }
                [[fallthrough]];
            case data::ColumnKind::Text:
            case data::ColumnKind::LongText:
                // Text goes out as stored unless it is not UTF-8, which the general reading mends.
                if (text.isValidUtf8()) {
                    appendField(out, text, m_separator);
                    return;
                }
                break;
            default:
                break;
            }
        }
        // The general reading shares parsers and formats between callers: one thread at a time. It
        // is for the rare value that none of the forms above covers.
        static std::mutex general;
        const std::lock_guard lock(general);
        appendField(out, cellText(column, batch.value(cell)).toUtf8(), m_separator);
    }

    const QList<Column>& m_columns;
    QByteArray m_separator;
};

struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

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
        sql += (i ? u", "_s : QString()) + data::quotedName(columns[i].name);
    sql += u" FROM "_s + data::quotedName(storedName);
    QVariantList binds;
    if (!options.where.trimmed().isEmpty()) {
        // The same translator as the windows' statements: one SELECT, every literal bound.
        // Text compares as the program's windows compare it: Polish order, without regard to case.
        const data::TextCollation collation{
            QString::fromLatin1(data::kPolishCollation), [&columns](const QString&, const QString& column) {
                for (const Column& c : columns)
                    if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                        return c.kind == data::ColumnKind::Text || c.kind == data::ColumnKind::LongText;
                return false;
            }};
        const data::SelectStatement filter =
            data::translateStatement(u"select * from %1 where %2"_s.arg(storedName, options.where), collation);
        sql += u" WHERE "_s + filter.where;
        binds = filter.whereBinds;
    }
    const bool hasKey = std::any_of(columns.begin(), columns.end(),
                                    [](const Column& c) { return c.name.compare(u"lp"_s, Qt::CaseInsensitive) == 0; });
    if (hasKey)
        sql += u" ORDER BY \"lp\""_s;
    sqlite3_stmt* prepared = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(file.handle(), utf8.constData(), int(utf8.size()), &prepared, nullptr);
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> select(prepared);
    if (rc != SQLITE_OK)
        file.fail(sql);
    for (int i = 0; i < binds.size(); ++i)
        if (data::bindValue(select.get(), i + 1, binds[i]) != SQLITE_OK)
            file.fail(sql);

    const auto write = [&out](const QByteArray& bytes) {
        if (out.write(bytes) != bytes.size())
            throw data::DataError(u"Nie można zapisać eksportu: %1"_s.arg(out.errorString()));
    };
    const auto fail = [&file, &sql] { file.fail(sql); };
    const CsvLines csv(columns, options.separator);
    write(csv.header());

    // This thread reads rows from SQLite while two others turn earlier rows into lines (rich text
    // into plain text is most of the work); the lines are written in the order read. Small blocks
    // keep both sides busy from the first rows on.
    constexpr int kBatchRows = 256;
    constexpr int kWriters = 2;
    QThreadPool workers; // waits for its tasks when it goes, before the line builder does
    workers.setMaxThreadCount(kWriters);
    std::deque<std::future<QByteArray>> pending;
    qint64 rows = 0;
    qsizetype lastBytes = 0;
    for (bool done = false; !done;) {
        auto batch = std::make_shared<Batch>();
        // Rows of a table are much alike: room for a little more than the last block took.
        if (!batch->read(select.get(), int(columns.size()), kBatchRows, done, fail, lastBytes + lastBytes / 8))
            break;
        lastBytes = batch->bytes.size();
        rows += qint64(batch->cells.size()) / std::max<qint64>(1, columns.size());
        auto task = std::make_shared<std::packaged_task<QByteArray()>>([&csv, batch] { return csv.lines(*batch); });
        pending.push_back(task->get_future());
        workers.start([task] { (*task)(); });
        if (pending.size() > size_t(kWriters) + 1) {
            write(pending.front().get());
            pending.pop_front();
        }
    }
    for (; !pending.empty(); pending.pop_front())
        write(pending.front().get());
    return rows;
}

} // namespace tarn::storetool
