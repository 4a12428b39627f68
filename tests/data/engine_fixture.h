#pragma once

#include "connection.h"
#include "pg_test_server.h"
#include "record_set.h"
#include "temp_store.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

/// The same store on either engine, chosen as the program chooses it (the settings store/engine and
/// store/service): a fresh file for every test function, or the suite's one server database
/// emptied before every test function. Rows go in and are read back beside the code under test.
///
/// Data-driven over engines through the global table: call addEngineRows() in initTestCase_data(),
/// setUpEngine() in init(), tearDownEngine() in cleanup().
class EngineFixture
{
protected:
    static void addEngineRows()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    /// Skips the test function on the server engine when there is no server.
    void setUpEngine()
    {
        QFETCH_GLOBAL(QString, engine);
        m_engine = engine;
        QStandardPaths::setTestModeEnabled(true);
        if (QCoreApplication::organizationName().isEmpty())
            QCoreApplication::setOrganizationName(QStringLiteral("TarnTest"));
        QSettings settings;
        settings.setValue(QStringLiteral("store/engine"), engine);
        if (engine == QStringLiteral("postgresql")) {
            if (!server().isValid())
                QSKIP(qPrintable(server().reason()));
            settings.setValue(QStringLiteral("store/service"), server().service());
            server().exec(QStringLiteral("TRUNCATE uprawnienia, \"Slowniki\", klienci, pracownicy, oferty, lista_zadan, "
                                         "realizacje, historia_zmian RESTART IDENTITY"));
        } else {
            m_store = std::make_unique<tarn::testsupport::TempStore>();
        }
        m_connection = newConnection();
    }

    void tearDownEngine()
    {
        m_connection.reset();
        m_store.reset();
    }

    bool onServer() const { return m_engine == QStringLiteral("postgresql"); }

    /// Another connection to the same store, as another window or another PC has.
    std::unique_ptr<tarn::data::Connection> newConnection() const
    {
        auto c = std::make_unique<tarn::data::Connection>();
        c->setConnectionString(m_store ? m_store->connectionString()
                                       : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;"
                                                        "Persist Security Info=False;"));
        return c;
    }

    std::unique_ptr<tarn::data::RecordSet> openSet(const QString& statement,
                                                   tarn::data::Connection* connection = nullptr) const
    {
        auto rs = std::make_unique<tarn::data::RecordSet>();
        rs->setConnection(connection ? connection : m_connection.get());
        rs->setCommandText(statement);
        rs->open();
        return rs;
    }

    qint64 insert(const QString& table, const QVariantMap& values) const
    {
        return m_store ? m_store->insert(table, values) : server().insert(table, values);
    }
    QVariant value(const QString& table, qint64 lp, const QString& column) const
    {
        return m_store ? m_store->value(table, lp, column) : server().value(table, lp, column);
    }
    int count(const QString& table) const { return m_store ? m_store->count(table) : server().count(table); }
    /// SQL that both engines read alike.
    void exec(const QString& sql) const { m_store ? m_store->exec(sql) : server().exec(sql); }
    QVariant scalar(const QString& sql) const { return m_store ? m_store->scalar(sql) : server().scalar(sql); }

    static tarn::testsupport::PgTestServer& server()
    {
        static tarn::testsupport::PgTestServer s;
        return s;
    }

    QString m_engine;
    std::unique_ptr<tarn::testsupport::TempStore> m_store;
    std::unique_ptr<tarn::data::Connection> m_connection;
};
