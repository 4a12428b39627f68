#pragma once

#include "connection.h"
#include "record_set.h"
#include "temp_store.h"

#include <memory>

/// A fresh store and a connection to it for every test function, and record sets opened on it.
class RecordSetFixture
{
protected:
    void setUpStore()
    {
        m_store = std::make_unique<tarn::testsupport::TempStore>();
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

    std::unique_ptr<tarn::testsupport::TempStore> m_store;
    std::unique_ptr<tarn::data::Connection> m_connection;
};
