/*
 * Makes a throwaway store file with the store tool and works on it through one connection of its
 * own. The constructor creates the file and then drops the tables asked for; the first helper to
 * need the connection opens it, and it is kept from then on. exec() and scalar() turn a DataError
 * into a failure of the running test, while the other helpers let it through to the caller.
 */
#include "temp_store.h"

#include "data_error.h"
#include "row_writer.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_builder.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tarn::testsupport {

TempStore::TempStore(const QString& fileName, const QStringList& dropTables)
{
    if (!m_dir.isValid())
        qFatal("TempStore: cannot create a temporary folder: %s", qPrintable(m_dir.errorString()));
    m_path = QDir(m_dir.path()).absoluteFilePath(fileName);
    storetool::createStore(m_path);
    for (const QString& table : dropTables)
        exec(u"DROP TABLE \"%1\""_s.arg(table));
}

// Defined here, where SqliteDatabase is a complete type. m_db is declared after m_dir, so the
// connection closes before the folder is removed.
TempStore::~TempStore() = default;

QString TempStore::connectionString() const
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"_s.arg(QDir::toNativeSeparators(m_path));
}

data::SqliteDatabase& TempStore::database() const
{
    if (!m_db) {
        m_db = std::make_unique<data::SqliteDatabase>(m_path, data::SqliteDatabase::Mode::Existing);
        // Test rows need no durability; without a sync per row many small inserts stay quick.
        m_db->setPragma(u"synchronous"_s, u"OFF"_s);
    }
    return *m_db;
}

qint64 TempStore::insert(const QString& table, const QVariantMap& values) const
{
    // keys() and values() of a map both follow key order, so names and values pair up.
    storetool::RowWriter writer(database(), table, values.keys());
    return writer.insert(values.values());
}

QVariant TempStore::value(const QString& table, qint64 lp, const QString& column) const
{
    data::SqliteStatement select(
        database(), u"SELECT \"%1\" FROM \"%2\" WHERE lp = ?"_s.arg(storetool::schemaColumnName(table, column),
                                                                    storetool::schemaTableName(table)));
    select.bind(1, lp);
    if (!select.step())
        throw data::DataError(u"Tabela %1 nie ma wiersza lp = %2."_s.arg(table, QString::number(lp)));
    return select.column(0);
}

int TempStore::count(const QString& table) const
{
    data::SqliteStatement select(database(), u"SELECT count(*) FROM \"%1\""_s.arg(storetool::schemaTableName(table)));
    // count(*) gives one row even for an empty table, so the result needs no check.
    select.step();
    return select.column(0).toInt();
}

void TempStore::exec(const QString& sql) const
{
    try {
        database().exec(sql);
    } catch (const data::DataError& e) {
        QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
    }
}

QVariant TempStore::scalar(const QString& sql) const
{
    try {
        data::SqliteStatement select(database(), sql);
        return select.step() ? select.column(0) : QVariant();
    } catch (const data::DataError& e) {
        QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
        return {};
    }
}

} // namespace tarn::testsupport
