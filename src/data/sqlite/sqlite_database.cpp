#include "sqlite_database.h"

#include "data_error.h"
#include "polish_collation.h"
#include "schema.h"
#include "sql_quoting.h"
#include "unicode_like.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

// Other windows and programs keep the same file open: wait for their locks instead of failing.
int g_busyTimeoutMs = 5000;

bool isBusyCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isMemory(const QString& path)
{
    return path.isEmpty() || path == u":memory:"_s;
}

// sqlite3_open_v2 takes UTF-8 on every platform (QFile::encodeName would give the local 8-bit
// code page on Windows, which cannot spell every folder name).
QByteArray sqliteFileName(const QString& path)
{
    if (isMemory(path))
        return path.toUtf8();
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toUtf8();
}

QString label(const QString& path)
{
    return isMemory(path) ? u":memory:"_s : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void checkSetting(int rc, const QString& path)
{
    if (rc != SQLITE_OK)
        throw DataError(
            u"Nie można przygotować bazy danych %1: %2"_s.arg(label(path), QString::fromUtf8(sqlite3_errstr(rc))));
}

void configure(sqlite3* db, const QString& path)
{
    checkSetting(sqlite3_busy_timeout(db, g_busyTimeoutMs), path);
    // A double-quoted name that is no column must be an error, not silently a text literal.
    checkSetting(sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr), path);
    checkSetting(sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr), path);
    // No statement may damage the file's structure, and a file's schema runs no function that
    // could act beyond its own row.
    checkSetting(sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr), path);
    checkSetting(sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr), path);
    checkSetting(sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr), path);
    checkSetting(registerUnicodeLike(db), path);
    checkSetting(registerPolishCollation(db), path);
}

// A setting's name is an identifier, optionally after a schema: nothing else reaches the text.
void checkPragmaName(const QString& name)
{
    static const QRegularExpression shape(u"^(?:[A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!shape.match(name).hasMatch())
        throw DataError(u"Niepoprawna nazwa ustawienia bazy danych: „%1”."_s.arg(name));
}

} // namespace

QString storeBusyMessage(const QString& doing, const QString& store, bool pendingChange)
{
    QString text = u"%1: baza danych %2 jest zajęta — inny program lub inne okno właśnie w niej zapisuje."_s.arg(
        doing, store);
    text += pendingChange ? u" Zmiana nie została zapisana, ale nie przepadła: czeka w oknie. Spróbuj za chwilę "
                            u"ponownie, naciskając „Zatwierdź”."_s
                          : u" Spróbuj ponownie za chwilę."_s;
    return text;
}

void SqliteDatabase::setBusyTimeout(int milliseconds)
{
    g_busyTimeoutMs = milliseconds;
}

int SqliteDatabase::busyTimeout()
{
    return g_busyTimeoutMs;
}

bool SqliteDatabase::isBusy() const
{
    return isBusyCode(sqlite3_extended_errcode(m_db));
}

SqliteDatabase::SqliteDatabase(const QString& path, Mode mode) : m_path(path)
{
    if (!isMemory(path)) {
        const QFileInfo info(path);
        if (mode == Mode::CreateNew && info.exists())
            throw DataError(
                u"Plik %1 już istnieje; nowa baza danych nie nadpisuje istniejącego pliku."_s.arg(label(path)));
        if (mode == Mode::Existing && !info.exists())
            throw DataError(u"Nie znaleziono pliku bazy danych %1."_s.arg(label(path)));
    }
    // No mutex per connection: reading a million keys would take and release it twice a row.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == Mode::Existing ? 0 : SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(sqliteFileName(path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DataError(u"Nie można otworzyć bazy danych %1: %2"_s.arg(label(path), why));
    }
    try {
        configure(m_db, path);
        trustOwnTriggers();
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

void SqliteDatabase::trustOwnTriggers()
{
    // Triggers that write the search indexes, a virtual table, run only with a trusted schema. The
    // file's schema is trusted only when every trigger and view in it is one this program makes;
    // otherwise writes to the indexed tables fail rather than run what the file brought.
    QStringList own;
    for (const QString& statement : createStoreStatements())
        if (statement.startsWith(u"CREATE TRIGGER "_s))
            own << statement;
    // A file locked past the busy timeout is an error here, not a file without triggers: left
    // untrusted, the connection would refuse every later write that updates a search index.
    const auto busy = [this] {
        return DataError(storeBusyMessage(u"Nie udało się otworzyć bazy danych"_s, label(m_path), false));
    };
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT sql FROM sqlite_master WHERE type IN ('trigger', 'view')", -1, &s, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(s);
        if (isBusy())
            throw busy();
        return; // an unreadable file is reported by its first real read
    }
    bool any = false, onlyOwn = true;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        any = true;
        const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        onlyOwn = onlyOwn && own.contains(sql);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE && isBusyCode(rc))
        throw busy();
    checkSetting(sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, any && onlyOwn ? 1 : 0, nullptr), m_path);
}

SqliteDatabase::~SqliteDatabase()
{
    // Statements still open keep the file open until they are finalised (close_v2 waits for them).
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const QString& script)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw DataError(u"Błąd bazy danych %1 (%2): %3"_s.arg(label(m_path), script.simplified().left(200), why));
    }
}

qint64 SqliteDatabase::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

void SqliteDatabase::fail(const QString& what) const
{
    throw DataError(u"Błąd bazy danych %1 (%2): %3"_s.arg(label(m_path), what.simplified().left(200),
                                                          QString::fromUtf8(sqlite3_errmsg(m_db))));
}

QVariant SqliteDatabase::pragma(const QString& name)
{
    checkPragmaName(name);
    const QString sql = u"PRAGMA "_s + name;
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(sql);
    }
    QVariant value;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(s, 0)) {
        case SQLITE_INTEGER:
            value = qint64(sqlite3_column_int64(s, 0));
            break;
        case SQLITE_FLOAT:
            value = sqlite3_column_double(s, 0);
            break;
        case SQLITE_NULL:
            break;
        default:
            value =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
        }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(sql);
    return value;
}

void SqliteDatabase::setPragma(const QString& name, const QVariant& value)
{
    checkPragmaName(name);
    QString text;
    switch (value.typeId()) {
    case QMetaType::Bool:
        text = value.toBool() ? u"1"_s : u"0"_s;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        text = QString::number(value.toLongLong());
        break;
    default:
        text = quotedText(value.toString());
    }
    // Run through a statement, not exec: some settings answer with a row.
    const QString sql = u"PRAGMA %1 = %2"_s.arg(name, text);
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(sql);
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        fail(sql);
}

void SqliteDatabase::begin()
{
    exec(u"BEGIN IMMEDIATE"_s);
}

void SqliteDatabase::commit()
{
    exec(u"COMMIT"_s);
}

void SqliteDatabase::rollback()
{
    exec(u"ROLLBACK"_s);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : m_db(db)
{
    m_db.begin();
}

SqliteTransaction::~SqliteTransaction()
{
    if (m_done)
        return;
    // SQLite may have rolled back already (some errors end the transaction themselves).
    if (!sqlite3_get_autocommit(m_db.handle()))
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit()
{
    m_db.commit();
    m_done = true;
}

} // namespace tarn::data
