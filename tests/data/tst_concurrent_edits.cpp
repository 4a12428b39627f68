// Several PCs confirming changes to the same few rows at once, each through its own connection:
// every confirmed change is either kept or refused as a conflict; none is overwritten silently.
#include "data_error.h"
#include "engine_fixture.h"

#include <QTest>

#include <barrier>
#include <map>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tarn::data;

class TestConcurrentEdits : public QObject, private EngineFixture
{
    Q_OBJECT

    struct Write
    {
        qint64 row, from, to;
    };

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { setUpEngine(); }
    void cleanup() { tearDownEngine(); }

    void noConfirmedChangeIsLost()
    {
        constexpr int clients = 4, rounds = 60, rowCount = 3;
        for (int i = 0; i < rowCount; ++i)
            insert(u"realizacje"_s, {{u"ocena_1"_s, 0}});

        std::mutex lock;
        std::vector<Write> confirmed;
        int conflicts = 0;
        QStringList otherErrors;
        // All clients read, then all confirm: two clients on one row in a round always collide.
        std::barrier round(clients);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                auto connection = newConnection();
                for (int r = 0; r < rounds; ++r) {
                    const qint64 row = 1 + (c * (r + 1) + r) % rowCount;
                    // Every value written is unique, so the chain of writes can be followed back.
                    const qint64 mine = qint64(c + 1) * 1000000 + r;
                    std::unique_ptr<RecordSet> rs;
                    qint64 seen = 0;
                    try {
                        rs = openSet(u"select * from realizacje where lp = %1"_s.arg(row), connection.get());
                        seen = rs->fieldValue(u"ocena_1"_s).toLongLong();
                        rs->edit();
                        rs->setFieldValue(u"ocena_1"_s, mine);
                    } catch (const DataError& e) {
                        const std::lock_guard guard(lock);
                        otherErrors << e.message();
                        rs.reset();
                    }
                    round.arrive_and_wait();
                    if (!rs)
                        continue;
                    try {
                        rs->post();
                    } catch (const DataError& e) {
                        const std::lock_guard guard(lock);
                        if (e.message().startsWith(u"Wiersz został zmieniony przez innego użytkownika"_s))
                            ++conflicts;
                        else
                            otherErrors << e.message();
                        continue;
                    }
                    const std::lock_guard guard(lock);
                    confirmed.push_back({row, seen, mine});
                }
            });
        }
        for (auto& t : threads)
            t.join();

        // Each row's confirmed writes must form one chain from 0 to the stored value: two writes
        // starting from the same value would mean one overwrote the other unseen.
        int lost = 0;
        for (qint64 row = 1; row <= rowCount; ++row) {
            std::map<qint64, qint64> next;
            int writes = 0;
            for (const Write& w : confirmed) {
                if (w.row != row)
                    continue;
                ++writes;
                if (!next.emplace(w.from, w.to).second)
                    ++lost;
            }
            qint64 at = 0;
            int steps = 0;
            while (next.count(at)) {
                at = next[at];
                ++steps;
            }
            QCOMPARE(value(u"realizacje"_s, row, u"ocena_1"_s), QVariant(qint64(at)));
            lost += writes - steps;
        }
        qInfo("%s: clients %d, rounds %d, confirmed %d, conflicts reported %d, other errors %d, changes lost %d",
              qPrintable(m_engine), clients, rounds, int(confirmed.size()), conflicts, int(otherErrors.size()), lost);
        QCOMPARE(lost, 0);
        QCOMPARE(int(confirmed.size()) + conflicts + int(otherErrors.size()), clients * rounds);
        QVERIFY2(otherErrors.isEmpty(), qPrintable(otherErrors.join(u'\n')));
        QVERIFY(!confirmed.empty());
    }
};

QTEST_GUILESS_MAIN(TestConcurrentEdits)
#include "tst_concurrent_edits.moc"
