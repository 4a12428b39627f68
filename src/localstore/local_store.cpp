/*
 * Keeps the `akcje` table in a local SQLite file and fills it from task rows. storedRowsOf() reads
 * a record set into name and value maps, akcjeRowFromTask() turns each map into `akcje` columns,
 * and copyTasks() inserts the results in one transaction; query() reads rows back through
 * readRows(). Both stores open their file at the first database() call and keep that connection
 * for later calls. AkcjeStore may create its file, but the table exists only after create() has
 * run on it.
 */
#include "local_store.h"

#include "data_error.h"
#include "record_set.h"
#include "sqlite_statement.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace tarn::localstore {

int LocalRows::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString createAkcjeStatement()
{
    static const char* const pieces[] = {
        "DROP TABLE IF EXISTS akcje;",
        "CREATE TABLE akcje (",
        "lp INTEGER   NOT NULL UNIQUE,",
        "dt TIMESTAMP NOT NULL DEFAULT (datetime('now', 'localtime') ),",
        "nazwisko     NVARCHAR (31),",
        "imie         NVARCHAR (22),",
        "seria_a      INTEGER,",
        "seria_b      INTEGER,",
        "razem        INTEGER,",
        "adres        NVARCHAR (254),",
        "PRIMARY KEY (",
        "lp AUTOINCREMENT",
    };
    QString text;
    for (const char* piece : pieces)
        text += QString::fromLatin1(piece);
    // The pieces are joined without separators, so each must end where the next can follow
    // directly. The last one stops at "lp AUTOINCREMENT"; the first bracket here closes PRIMARY
    // KEY, the second CREATE TABLE.
    return text + u"))"_s;
}

QString defaultAkcjePath()
{
#ifdef Q_OS_WIN
    return u"C:\\Zbiornica\\BAZA_sqlite.db"_s;
#else
    return QDir::home().filePath(u"Zbiornica/BAZA_sqlite.db"_s);
#endif
}

QString akcjePath()
{
    return QSettings().value(u"localstore/path"_s, defaultAkcjePath()).toString();
}

namespace {

// The map's own lookup is case-sensitive, hence the walk over its entries; if two keys differ only
// in case, the first in key order wins. `found` tells a missing column from one that holds null.
QVariant taskValue(const QVariantMap& task, const QString& column, bool* found = nullptr)
{
    for (auto it = task.cbegin(); it != task.cend(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return it.value();
        }
    }
    if (found)
        *found = false;
    return {};
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QVariantMap akcjeRowFromTask(const QVariantMap& task)
{
    const QString person = taskValue(task, u"odpowiedzialny"_s).toString().trimmed();
    // "Surname First Second" gives `nazwisko` "Surname" and `imie` "First Second". Without a blank
    // the whole text becomes `nazwisko` and `imie` is null. Trimming beforehand keeps a leading
    // blank from producing an empty surname.
    const qsizetype blank = person.indexOf(u' ');
    QVariantMap fallback{
        {u"nazwisko"_s, textOrNull(blank < 0 ? person : person.left(blank))},
        {u"imie"_s, textOrNull(blank < 0 ? QString() : person.mid(blank + 1).trimmed())},
        {u"adres"_s, textOrNull(taskValue(task, u"nazwa_klienta"_s).toString())},
        {u"seria_a"_s, taskValue(task, u"lp"_s)},
        {u"seria_b"_s, QVariant()},
        {u"razem"_s, QVariant()},
    };
    QVariantMap row;
    for (auto it = fallback.cbegin(); it != fallback.cend(); ++it) {
        bool own = false;
        const QVariant value = taskValue(task, it.key(), &own);
        // A column that is present but null counts as not filled in. A task with `lp` 17 and a
        // null `seria_a` therefore gets 17, while one whose `seria_a` is 5 keeps 5.
        row.insert(it.key(), own && !value.isNull() ? value : it.value());
    }
    return row;
}

QList<QVariantMap> storedRowsOf(const data::RecordSet& records)
{
    if (records.isEditing())
        throw data::DataError(u"Najpierw zatwierdź lub anuluj zmiany bieżącego zadania."_s);
    const QStringList fields = records.fieldNames();
    // A set without an `lp` column gives -1, which turns off the check for unreadable rows below.
    // Where the check does fail, the exception drops the rows gathered so far, so callers never
    // get a partial list.
    const int key = records.fieldIndex(u"lp"_s);
    QList<QVariantMap> rows;
    for (int row = 0; row < records.recordCount(); ++row) {
        // Row access gives an unreadable row as empty; copying it so would pass a failure as done.
        if (key >= 0 && records.valueAt(row, key).isNull())
            throw data::DataError(
                u"Nie można odczytać zadania w wierszu %1; spróbuj ponownie po odświeżeniu listy."_s.arg(row + 1));
        QVariantMap values;
        for (int field = 0; field < fields.size(); ++field)
            if (!records.isLongField(field))
                values.insert(fields.at(field), records.valueAt(row, field));
        rows.append(values);
    }
    return rows;
}

QString localNowText()
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

LocalRows readRows(data::SqliteDatabase& db, const QString& statement)
{
    data::SqliteStatement select(db, statement);
    LocalRows result;
    // The names are taken before the first step, so a result without rows still has its columns.
    for (int i = 0; i < select.columnCount(); ++i)
        result.columns.append(select.columnName(i));
    while (select.step()) {
        QVariantList row;
        row.reserve(result.columns.size());
        for (int i = 0; i < result.columns.size(); ++i)
            row.append(select.column(i));
        result.rows.append(row);
    }
    return result;
}

AkcjeStore::AkcjeStore(QString path) : m_path(std::move(path)) {}

AkcjeStore::~AkcjeStore() = default;

data::SqliteDatabase& AkcjeStore::database()
{
    if (!m_db) {
        auto db = std::make_unique<data::SqliteDatabase>(m_path, data::SqliteDatabase::Mode::OpenOrCreate);
        // The encoding only takes on a file that has no tables yet; the rest hold for the connection.
        db->exec(u"PRAGMA encoding = 'UTF-8';"
                 u"PRAGMA locking_mode = EXCLUSIVE;"
                 u"PRAGMA synchronous = OFF;"
                 u"PRAGMA journal_mode = DELETE"_s);
        m_db = std::move(db);
    }
    return *m_db;
}

void AkcjeStore::create()
{
    database().exec(createAkcjeStatement());
}

void AkcjeStore::copyTasks(const QList<QVariantMap>& tasks)
{
    // The order must match the INSERT below from its second parameter on. `lp` is absent from
    // both, so SQLite assigns it.
    static const QStringList columns{u"nazwisko"_s, u"imie"_s, u"seria_a"_s, u"seria_b"_s, u"razem"_s, u"adres"_s};
    data::SqliteDatabase& db = database();
    // Declared before the statement, so when a row throws, the statement is destroyed first and
    // the transaction ends without reaching commit().
    data::SqliteTransaction transaction(db);
    data::SqliteStatement insert(
        db, u"INSERT INTO akcje (dt, nazwisko, imie, seria_a, seria_b, razem, adres) VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    for (const QVariantMap& task : tasks) {
        const QVariantMap row = akcjeRowFromTask(task);
        // Parameters count from 1 and the first is `dt`, hence the offset of 2 below: `nazwisko`
        // at index 0 goes to parameter 2, `adres` at index 5 to parameter 7. The time is taken for
        // each row, so a long copy can hold several times.
        insert.bind(1, localNowText());
        for (int i = 0; i < columns.size(); ++i)
            insert.bind(i + 2, row.value(columns.at(i)));
        insert.run();
    }
    transaction.commit();
}

LocalRows AkcjeStore::query(const QString& statement)
{
    return readRows(database(), statement);
}

TestStore::TestStore(QString path) : m_path(std::move(path)) {}

TestStore::~TestStore() = default;

data::SqliteDatabase& TestStore::database()
{
    if (!m_db) {
        auto db = std::make_unique<data::SqliteDatabase>(m_path, data::SqliteDatabase::Mode::Existing);
        // With NORMAL locking SQLite lets go of its file locks after each transaction, so other
        // connections can work on the file in between, unlike with AkcjeStore.
        db->exec(u"PRAGMA locking_mode = NORMAL;"
                 u"PRAGMA synchronous = FULL;"
                 u"PRAGMA journal_mode = MEMORY"_s);
        m_db = std::move(db);
    }
    return *m_db;
}

bool TestStore::inTransaction() const
{
    // SQLite turns autocommit off for as long as an explicit transaction is open. A store not yet
    // opened answers false and is not opened by asking.
    return m_db && !sqlite3_get_autocommit(m_db->handle());
}

} // namespace tarn::localstore
