// A store file that another program or window keeps locked: what opening and saving say, that the
// change stays pending, and that a connection opened meanwhile can still write once the lock is gone.
#include "connection.h"
#include "data_error.h"
#include "error_of.h"
#include "record_set.h"
#include "record_set_fixture.h"
#include "sqlite_database.h"

#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tarn::data;

namespace {

using tarn::testsupport::errorOf;

// Short, so that a lock held past it costs the test a fraction of a second.
constexpr int kTimeoutMs = 400;

/// Another program's connection to the file, holding its exclusive lock for `holdMs` (or until
/// release()) on a thread of its own.
class LockHolder
{
public:
    LockHolder(const QString& path, int holdMs)
    {
        std::promise<void> locked;
        std::future<void> taken = locked.get_future();
        m_thread = std::thread([this, path = path.toUtf8(), holdMs, locked = std::move(locked)]() mutable {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            m_ok = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            locked.set_value();
            std::unique_lock lock(m_mutex);
            m_release.wait_for(lock, std::chrono::milliseconds(holdMs), [this] { return m_released; });
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        taken.wait();
    }
    ~LockHolder() { release(); }

    bool isLocked() const { return m_ok; }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_release.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_release;
    bool m_released = false;
    bool m_ok = false;
};

} // namespace

class TestStoreLock : public QObject, private RecordSetFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { SqliteDatabase::setBusyTimeout(kTimeoutMs); }
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    /// A locked store is busy, never "not this program's store"; a foreign file still is.
    void openingSaysWhatTheFileIs_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: the store, locked by another program
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("notExpected");
        QTest::newRow("locked store") << QByteArray() << u"jest zajęta — inny program lub inne okno"_s
                                      << u"nie jest bazą danych"_s;
        QTest::newRow("damaged file with the right header")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x55') << u"nie jest bazą danych tego programu"_s
            << u"zajęta"_s;
        QTest::newRow("text file") << QByteArray("lp;nazwa\n1;Alfa\n") << u"nie jest bazą danych tego programu"_s
                                   << u"zajęta"_s;
    }

    void openingSaysWhatTheFileIs()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(QString, notExpected);
        std::unique_ptr<LockHolder> lock;
        if (content.isEmpty()) {
            lock = std::make_unique<LockHolder>(m_store->path(), 60000);
            QVERIFY(lock->isLocked());
        } else {
            QFile file(m_store->path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        const QString message = errorOf([&] { openSet(u"select * from klienci"_s); });
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY2(!message.contains(notExpected), qPrintable(message));
        QVERIFY(!m_connection->isConnected());
    }

    /// A save that meets the lock says so in the program's words and keeps the change pending; the
    /// same Confirm goes through once the lock is gone.
    void savingWhileLockedKeepsTheChange_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("changed row") << false;
        QTest::newRow("new row") << true;
    }

    void savingWhileLockedKeepsTheChange()
    {
        QFETCH(bool, adding);
        const qint64 lp = m_store->insert(u"lista_zadan"_s, {{u"temat"_s, u"Przegląd"_s}});
        auto rs = openSet(u"select * from lista_zadan"_s);
        if (adding)
            rs->append();
        else
            rs->edit();
        rs->setFieldValue(u"temat"_s, u"Przegląd kotła"_s);
        LockHolder lock(m_store->path(), 60000);
        QVERIFY(lock.isLocked());
        const QString message = errorOf([&] { rs->post(); });
        QVERIFY2(message.startsWith(u"Nie udało się zapisać"_s), qPrintable(message));
        QVERIFY2(message.contains(u"„lista_zadan”"_s), qPrintable(message));
        QVERIFY2(message.contains(u"inny program lub inne okno"_s), qPrintable(message));
        QVERIFY2(message.contains(u"„Zatwierdź”"_s), qPrintable(message));
        QVERIFY2(!message.contains(u"database is locked"_s), qPrintable(message));
        QVERIFY(rs->isEditing());
        QCOMPARE(rs->fieldValue(u"temat"_s), QVariant(u"Przegląd kotła"_s));
        lock.release();
        rs->post();
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM lista_zadan WHERE temat = 'Przegląd kotła'"_s).toInt(), 1);
        if (!adding)
            QCOMPARE(m_store->value(u"lista_zadan"_s, lp, u"temat"_s), QVariant(u"Przegląd kotła"_s));
    }

    /// The lock held past the busy timeout while a connection opens, and let go before the open
    /// ends: the connection either says the store is busy, or can write rows that update the
    /// search index, never opens crippled.
    void connectionOpenedDuringALongLockCanWrite()
    {
        std::optional<LockHolder> lock(std::in_place, m_store->path(), kTimeoutMs * 3 / 2);
        QVERIFY(lock->isLocked());
        const QString opened = errorOf([&] { openSet(u"select * from lista_zadan"_s); });
        lock.reset();
        if (!opened.isEmpty())
            QVERIFY2(opened.contains(u"jest zajęta"_s), qPrintable(opened));
        auto rs = openSet(u"select * from lista_zadan"_s);
        rs->append();
        rs->setFieldValue(u"temat"_s, u"Nowe zadanie"_s);
        rs->post();
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM lista_zadan_fts"_s).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreLock)
#include "tst_store_lock.moc"
