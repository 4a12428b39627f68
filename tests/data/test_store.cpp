/*
 * Builds a store file by running the schema's statements through a plain SQLite handle, then keeps
 * that handle open so a test can write rows and read single values past the code under test. Both
 * helpers work on the handle the constructor opens. Failed SQL is reported to the running Qt test,
 * while a file that cannot be opened ends the process.
 */
#include "test_store.h"

#include "schema.h"

#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

TestStore::TestStore(const QString& fileName, const QStringList& skip) : m_path(m_dir.filePath(fileName))
{
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        qFatal("cannot create a test store at %s", qPrintable(m_path));
    // A direct statement retries for up to five seconds while a connection under test holds a
    // lock, instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
    // Test rows need no durability; one transaction keeps creating a store quick.
    exec(u"PRAGMA synchronous = OFF"_s);
    exec(u"BEGIN"_s);
    for (const QString& statement : tarn::data::createStoreStatements()) {
        if (std::any_of(skip.begin(), skip.end(), [&](const QString& s) { return statement.contains(s); }))
            continue;
        exec(statement);
    }
    exec(u"COMMIT"_s);
}

TestStore::~TestStore()
{
    sqlite3_close(m_db);
}

QString TestStore::connectionString() const
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False;"_s.arg(m_path);
}

void TestStore::exec(const QString& sql) const
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        QTest::qFail(qPrintable(u"%1: %2"_s.arg(sql, message)), __FILE__, __LINE__);
    }
}

QVariant TestStore::scalar(const QString& sql) const
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        QTest::qFail(qPrintable(QString::fromUtf8(sqlite3_errmsg(m_db))), __FILE__, __LINE__);
        return {};
    }
    QVariant v;
    if (sqlite3_step(s) == SQLITE_ROW) {
        switch (sqlite3_column_type(s, 0)) {
        case SQLITE_INTEGER:
            v = qint64(sqlite3_column_int64(s, 0));
            break;
        case SQLITE_FLOAT:
            v = sqlite3_column_double(s, 0);
            break;
        // NULL leaves the value invalid, so a caller cannot tell a NULL column from a query that
        // returned no row.
        case SQLITE_NULL:
            break;
        default:
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        }
    }
    sqlite3_finalize(s);
    return v;
}
