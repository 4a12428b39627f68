#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

#include "connection.h"
#include "record_set.h"

struct sqlite3;

/// A main store in a fresh temporary folder, made from the schema's statements, with a direct
/// SQLite handle for putting rows in and reading them back beside the code under test.
class TestStore
{
public:
    /// `skip` leaves out the CREATE statements that contain any of its texts (a store missing a table).
    explicit TestStore(const QString& fileName = QStringLiteral("baza_access.mdb"), const QStringList& skip = {});
    ~TestStore();

    const QString& path() const { return m_path; }
    QString directory() const { return m_dir.path(); }
    QString connectionString() const;

    /// Runs SQL (several statements allowed); fails the test on an error.
    void exec(const QString& sql) const;
    /// First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3* m_db = nullptr;
};

/// A fresh store and a connection to it for every test function, and record sets opened on it.
class RecordSetFixture
{
protected:
    void setUpStore()
    {
        m_store = std::make_unique<TestStore>();
        m_connection = std::make_unique<tarn::data::Connection>();
        m_connection->setConnectionString(m_store->connectionString());
    }

    void tearDownStore()
    {
        m_connection.reset();
        m_store.reset();
    }

    /// A record set over the statement, open, on the fixture's connection or the one given.
    std::unique_ptr<tarn::data::RecordSet> openSet(const QString& statement,
                                                   tarn::data::Connection* connection = nullptr)
    {
        auto rs = std::make_unique<tarn::data::RecordSet>();
        rs->setConnection(connection ? connection : m_connection.get());
        rs->setCommandText(statement);
        rs->open();
        return rs;
    }

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<tarn::data::Connection> m_connection;
};
