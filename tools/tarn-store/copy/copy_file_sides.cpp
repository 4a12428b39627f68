/*
 * Reads and builds store files as the two ends of a copy. The source holds a file in one read
 * transaction, matches its tables and columns to the schema without regard to case, and hands out
 * rows in schema column order. The target fills a temporary file inside one transaction, and only
 * its commit adds the search indexes, optionally checks the result, closes it and gives it the
 * final name. For each table the target expects startTable, then the rows, then finishTable;
 * commit comes last, and nothing can be written or counted after it.
 */
#include "change_history.h"
#include "copy_sides.h"

#include "data_error.h"
#include "import_writer.h"
#include "row_writer.h"
#include "schema.h"
#include "sql_quoting.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_check.h"
#include "store_names.h"
#include "store_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <optional>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

using data::quotedName;
using data::SqliteDatabase;
using data::SqliteStatement;
using data::TableDef;

namespace {

// The first column of each result row as text. A null `bound` means the SQL has no parameter; an
// empty but non-null string is still bound.
QStringList texts(SqliteDatabase& file, const QString& sql, const QString& bound = {})
{
    SqliteStatement select(file, sql);
    if (!bound.isNull())
        select.bind(1, bound);
    QStringList out;
    while (select.step())
        out << select.column(0).toString();
    return out;
}

// The office's old Access file is the likeliest wrong source: it is moved in by import first.
void refuseForeignFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw data::DataError(
            u"Nie można odczytać pliku %1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    // 32 bytes cover both signatures: the Access one is bytes 4 to 18, after four bytes that are
    // not compared.
    const QByteArray head = file.read(32);
    // An empty file is let through, since SQLite takes it for an empty database; the constructor
    // then reports its tables as missing. The explicit length 16 makes the closing zero byte part
    // of the comparison.
    if (head.isEmpty() || head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return;
    const QString label = QDir::toNativeSeparators(path);
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        throw data::DataError(u"Plik %1 to baza programu Access. Najpierw przenieś ją do bazy programu Tarn: "
                              "tarn-store import %1 baza_access.mdb, a potem skopiuj tę bazę."_s.arg(label));
    throw data::DataError(u"Plik %1 nie jest bazą danych programu Tarn."_s.arg(label));
}

// The constructor settles which tables and columns exist; later calls only look in m_names and
// m_columns. A table absent from m_names counts as empty: no rows, count 0, next key 0.
class FileSource final : public CopySource
{
public:
    explicit FileSource(const QString& path) : m_label(QDir::toNativeSeparators(path))
    {
        if (!QFileInfo(path).isFile())
            throw data::DataError(u"Nie ma bazy danych %1."_s.arg(m_label));
        refuseForeignFile(path);
        m_file.emplace(path, SqliteDatabase::Mode::Existing);
        // One read transaction over every table: the copy is one moment of the store even while the
        // program writes (its writers wait, within their timeout, for the copy's read).
        m_file->exec(u"BEGIN"_s);
        QHash<QString, QString> present; // folded name → the file's name
        // The underscore is a wildcard in LIKE, hence the escape: without it a table called
        // "sqliteXdane" would be skipped along with SQLite's own.
        for (const QString& name : texts(*m_file, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                                  "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"_s))
            present.insert(name.toCaseFolded(), name);

        QStringList missing;
        for (const TableDef& table : data::storeTables()) {
            // take() removes each match, so what is left in `present` after the loop is exactly
            // what the schema does not know.
            const QString name = present.take(table.name.toCaseFolded());
            // A store made before the change history has none to copy; the target gets it empty.
            if (name.isEmpty() && table.name == QLatin1StringView(data::kChangeHistoryTable))
                continue;
            if (name.isEmpty()) {
                missing << table.name;
                continue;
            }
            m_names.insert(table.name, name);
            noteColumns(table, name);
        }
        // SQLite makes sqlite_sequence only with the first AUTOINCREMENT table; without this flag
        // nextKey() would fail on a file that has none.
        m_numbered = !texts(*m_file, u"SELECT name FROM sqlite_master WHERE name = 'sqlite_sequence'"_s).isEmpty();
        if (!missing.isEmpty())
            throw data::DataError(u"Baza %1 nie ma tabel: %2. To nie jest baza programu Tarn (bazę Access "
                                  "przenosi polecenie import)."_s.arg(m_label, missing.join(u", "_s)));
        // The search indexes are made anew on the other side; any other table is named.
        const QSet<QString> indexes = searchIndexTables();
        for (const QString& name : present) {
            if (!indexes.contains(name.toCaseFolded()))
                m_remarks << u"tabela %1 (%2 wierszy) nie należy do programu i nie zostanie skopiowana"_s.arg(
                    name, QString::number(countOf(name)));
        }
        // The remarks were partly gathered from a QHash, whose order is not fixed; sorting gives
        // the same list each time.
        m_remarks.sort();
    }

    ~FileSource() override
    {
        // A read transaction: ending it only lets go of the read lock.
        try {
            if (m_file)
                m_file->exec(u"COMMIT"_s);
        } catch (const data::DataError&) {
        }
    }

    QString label() const override { return m_label; }
    QStringList remarks() override { return m_remarks; }
    qint64 count(const TableDef& table) override
    {
        return m_names.contains(table.name) ? countOf(m_names.value(table.name)) : 0;
    }

    // seq is the highest key given so far, even if that row was since deleted: 120 there gives 121
    // here. Zero means the source has no numbering to pass on. The lookup uses the file's own
    // spelling, because this comparison is case-sensitive.
    qint64 nextKey(const TableDef& table) override
    {
        if (!m_numbered || !m_names.contains(table.name))
            return 0;
        SqliteStatement select(*m_file, u"SELECT seq FROM sqlite_sequence WHERE name = ?"_s);
        select.bind(1, m_names.value(table.name));
        return select.step() ? select.column(0).toLongLong() + 1 : 0;
    }

    void read(const TableDef& table, const RowSink& sink) override
    {
        if (!m_names.contains(table.name))
            return;
        // The position in the row is what ties a value to its column, so a missing column is
        // selected as NULL rather than left out: of a, b, c without b the query reads "a", NULL,
        // "c".
        QStringList columns;
        for (const data::ColumnDef& column : table.columns) {
            const QString name = m_columns.value(table.name + u'.' + column.name);
            columns << (name.isEmpty() ? u"NULL"_s : quotedName(name));
        }
        SqliteStatement select(*m_file, u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(columns.join(u", "_s),
                                                                               quotedName(m_names.value(table.name)),
                                                                               columns.first()));
        const int n = int(columns.size());
        // One list is refilled for every row; a sink that needs a row after its call must keep a
        // copy.
        QVariantList row;
        while (select.step()) {
            row.clear();
            for (int i = 0; i < n; ++i)
                row.append(select.column(i));
            sink(row);
        }
    }

private:
    void noteColumns(const TableDef& table, const QString& name)
    {
        QHash<QString, QString> present;
        for (const QString& column : texts(*m_file, u"SELECT name FROM pragma_table_info(?)"_s, name))
            present.insert(column.toCaseFolded(), column);
        for (const data::ColumnDef& column : table.columns) {
            const QString found = present.take(column.name.toCaseFolded());
            // Other columns may be missing and are copied as NULL, but rows without their key
            // could not be told apart, so this ends the copy.
            if (found.isEmpty() && column.kind == data::ColumnKind::Key)
                throw data::DataError(u"Tabela %1 w bazie %2 nie ma kolumny %3."_s.arg(name, m_label, column.name));
            if (found.isEmpty())
                m_remarks << u"tabela %1 nie ma kolumny %2: w kopii będzie pusta"_s.arg(table.name, column.name);
            else
                m_columns.insert(table.name + u'.' + column.name, found);
        }
        for (const QString& column : present)
            m_remarks << u"kolumna %1.%2 nie należy do programu i nie zostanie skopiowana"_s.arg(name, column);
    }

    // Takes the name as the file spells it, not the schema's. count(*) gives one row even for an
    // empty table.
    qint64 countOf(const QString& name)
    {
        SqliteStatement select(*m_file, u"SELECT count(*) FROM %1"_s.arg(quotedName(name)));
        select.step();
        return select.column(0).toLongLong();
    }

    QString m_label;
    std::optional<SqliteDatabase> m_file;
    QHash<QString, QString> m_names;   // schema table → the file's name
    QHash<QString, QString> m_columns; // "table.column" of the schema → the file's column name
    QStringList m_remarks;
    bool m_numbered = false; // keys of AUTOINCREMENT, counted in sqlite_sequence
};

class FileTarget final : public CopyTarget
{
public:
    FileTarget(const QString& path, bool replace, bool checkIntegrity)
        : m_label(QDir::toNativeSeparators(path)), m_replace(replace), m_checkIntegrity(checkIntegrity),
          m_building(path, u"copy"_s)
    {
        // The temporary file already exists with no content, which SQLite opens as an empty
        // database.
        m_file.emplace(m_building.path(), SqliteDatabase::Mode::Existing);
        // A file that fails is deleted whole, so it needs no rollback journal; it is put on the
        // disk once, before it takes its name.
        m_file->exec(u"PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"_s);
        m_file->exec(u"BEGIN"_s);
        // The search indexes are added at the commit, filled in one pass rather than row by row.
        for (const QString& statement : data::createStoreTableStatements())
            m_file->exec(statement);
    }

    ~FileTarget() override
    {
        m_writer.reset();
        m_file.reset(); // closed before the unfinished file is deleted
    }

    QString label() const override { return m_label; }

    void startTable(const TableDef& table) override
    {
        // Schema order, the same in which the source lays out its rows.
        QStringList columns;
        for (const data::ColumnDef& column : table.columns)
            columns << column.name;
        m_writer.reset();
        m_writer.emplace(*m_file, table.name, columns);
        m_table = table.name;
    }

    void insert(const QVariantList& row) override { m_writer->insert(row); }
    void finishTable(qint64 nextKey) override
    {
        m_writer.reset();
        // The file's own count has followed the largest lp inserted; it goes further when the source
        // had given higher numbers.
        SqliteStatement raise(*m_file, u"UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"_s);
        // With 100 as the largest lp copied and a nextKey of 151, seq becomes max(100, 150) = 150
        // and the next new row gets 151. A nextKey of 0 gives -1 and leaves seq alone.
        raise.bind(1, nextKey - 1);
        raise.bind(2, m_table);
        raise.run();
        // SQLite adds a table's row here at its first insert, so an empty table has none to
        // update. If its source had reached 40, nextKey is 41 and a row with 40 is added; 0 or 1
        // needs no row, as numbering starts at 1 anyway.
        if (m_file->changes() == 0 && nextKey > 1) {
            SqliteStatement add(*m_file, u"INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"_s);
            add.bind(1, m_table);
            add.bind(2, nextKey - 1);
            add.run();
        }
    }

    // Uses the writing connection, so it sees rows not yet committed.
    qint64 count(const TableDef& table) override
    {
        SqliteStatement select(*m_file, u"SELECT count(*) FROM %1"_s.arg(quotedName(table.name)));
        select.step();
        return select.column(0).toLongLong();
    }

    void commit() override
    {
        m_writer.reset();
        for (const QString& statement : data::addSearchIndexStatements())
            m_file->exec(statement);
        m_file->trustOwnTriggers();
        m_file->exec(u"COMMIT"_s);
        // Checked while the file still has its temporary name: a throw here leaves the final name
        // untouched, and the file is deleted with this object.
        if (m_checkIntegrity) {
            const QStringList problems = integrityProblems(*m_file);
            if (!problems.isEmpty())
                throw data::DataError(u"Kopia %1 nie przeszła sprawdzenia (integrity_check): %2"_s.arg(
                    m_label, problems.mid(0, 5).join(u"; "_s)));
        }
        // The connection must be closed before the rename: Windows may refuse to move an open
        // file, and putInPlace() flushes the finished file through a handle of its own.
        m_file.reset();
        m_building.putInPlace(m_replace);
    }

private:
    QString m_label;
    bool m_replace = false;
    bool m_checkIntegrity = false;
    // Declared before m_file, so destroyed after it: if the constructor throws, the destructor
    // body does not run, and this order alone closes the database before its file is deleted.
    TemporaryStore m_building;
    std::optional<SqliteDatabase> m_file;
    std::optional<RowWriter> m_writer;
    QString m_table;
};

} // namespace

std::unique_ptr<CopySource> openFileSource(const QString& path)
{
    return std::make_unique<FileSource>(path);
}

std::unique_ptr<CopyTarget> openFileTarget(const QString& path, bool replace, bool checkIntegrity)
{
    // Has to come before the target is made: the pattern, the file's name with six characters and
    // ".copy", would match the new temporary file too.
    removeLeftovers(path, u"copy"_s);
    return std::make_unique<FileTarget>(path, replace, checkIntegrity);
}

} // namespace tarn::storetool
