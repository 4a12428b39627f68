// Browsing a record set: cursor, field values, paging over the key snapshot, Locate, Refresh,
// and the conditions the windows' statements rely on (LIKE, periods).
#include "connection.h"
#include "data_error.h"
#include "dates.h"
#include "engine.h"
#include "notices.h"
#include "record_set.h"
#include "record_set_fixture.h"
#include "row_page_cache.h"
#include "sqlite_engine.h"
#include "unicode_like.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tarn::data;

// The slots fill a store with SQL, open a record set over it, move or query the set and compare
// keys, texts and row counts with literal values. Most client rows come from addClients, where
// name, town and key follow from the row number, so a row can be checked from its position alone.
// Long results use 3000 rows, enough for open to return with part of the keys read. m_store then
// acts as a second writer beside the set's own connection, which is how the tests see locks,
// snapshots and rereads. Slots with a _data twin run once per table row.
class TestRecordSet : public QObject, private RecordSetFixture
{
    Q_OBJECT

private:
    // Clients named K001… with lp 1…n.
    void addClients(int n)
    {
        // The recursive part adds i + 1 while i is below n: for n = 3 it starts with 1, adds 2 and
        // 3, and stops because 3 < 3 is false. The starting row is there whatever n is, so n must
        // be at least 1. Names are padded to three digits and then simply grow, K999 to K1000, so
        // their text order matches the key order only up to 999. Even rows get Łódź and odd rows
        // Kraków, which the LIKE test counts on.
        m_store->exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                      u"INSERT INTO klienci (Pelna_nazwa, Miejscowosc) SELECT printf('K%03d', i), "
                      u"CASE i % 2 WHEN 0 THEN 'Łódź' ELSE 'Kraków' END FROM n"_s.arg(n));
    }

private slots:
    // Qt calls this before each slot and before each row of a data table. The tests name keys
    // literally, so they count on empty tables whose numbering starts at 1.
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void readsListFirstToEof()
    {
        addClients(3);
        auto rs = openSet(u"select * from klienci"_s);
        QStringList names;
        rs->first();
        QVERIFY(rs->bof());
        // eof does not turn true on arriving at row 3, but when next is called there and finds
        // nothing further. The loop body therefore still runs for the last row, and three names
        // are collected, not two.
        while (!rs->eof()) {
            names << rs->fieldText(u"Pelna_nazwa"_s);
            rs->next();
        }
        QCOMPARE(names, QStringList({u"K001"_s, u"K002"_s, u"K003"_s}));
        QCOMPARE(rs->recNo(), 3); // Next past the end stays on the last row
        // eof is a flag beside the position. After the loop the set stands on row 3 with the flag
        // up; prior goes to row 2 and takes the flag down.
        rs->prior();
        QCOMPARE(rs->recNo(), 2);
        QVERIFY(!rs->eof());
        rs->first();
        // The same rule at the other end: prior on row 1 stays on row 1 and leaves bof true.
        rs->prior();
        QVERIFY(rs->bof());
        QCOMPARE(rs->recNo(), 1);
        rs->last();
        // last raises eof at once, unlike a next that lands on the last row. A loop of the form
        // above started after last would not run at all, hence the first() before such loops.
        QVERIFY(rs->eof());
        QCOMPARE(rs->fieldValue(u"LP"_s), QVariant(qint64(3)));
    }

    void emptyResult()
    {
        auto rs = openSet(u"select * from klienci"_s);
        // With no rows both flags are up together, so a loop on eof ends before its first turn.
        // Row numbers count from 1, and recNo 0 stands for no current row. Reading a known field
        // then gives a null value and an empty text, not an error.
        QVERIFY(rs->eof() && rs->bof() && rs->isEmpty());
        QCOMPARE(rs->recordCount(), 0);
        QCOMPARE(rs->recNo(), 0);
        QVERIFY(rs->fieldValue(u"lp"_s).isNull());
        QCOMPARE(rs->fieldText(u"lp"_s), QString());
        // There is no row to clamp to, so neither assignment nor last moves recNo away from 0.
        rs->setRecNo(5);
        rs->last();
        QCOMPARE(rs->recNo(), 0);
        QVERIFY(!rs->locate(u"lp"_s, 1));
    }

    void fieldsOfClosedSetOrUnknownNameThrow()
    {
        addClients(1);
        // This set has neither statement nor connection. A field read on it throws, whereas the
        // same read on an open but empty set returns null.
        RecordSet closed;
        QVERIFY_THROWS_EXCEPTION(DataError, closed.fieldValue(u"lp"_s));
        auto rs = openSet(u"select * from klienci"_s);
        try {
            rs->fieldValue(u"nazwa_xyz"_s);
            QFAIL("no error");
        } catch (const DataError& e) {
            // The text is compared whole: the column appears as the caller wrote it and the table
            // as the statement names it, so changing either part of the wording breaks this check.
            QCOMPARE(e.message(), u"Brak kolumny „nazwa_xyz” w tabeli „klienci”."_s);
        }
        // Names are matched without regard to case, as the windows spell them both ways.
        QCOMPARE(rs->fieldValue(u"pelna_nazwa"_s), rs->fieldValue(u"Pelna_nazwa"_s));
        QCOMPARE(rs->fieldIndex(u"PELNA_NAZWA"_s), rs->fieldIndex(u"Pelna_nazwa"_s));
    }

    // The kind of a value follows from its column, not from the form of the stored text. The text
    // '2023-07-05' comes back as a QDate from dt_1_s but as a midnight date-time from dt, and the
    // displayed text leaves the time out in both cases. The stored value is pasted into the
    // INSERT, so texts and dates bring their own quotes.
    void valuesReachCallersByKind_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored"); // SQL literal
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("key") << u"lp"_s << u"7"_s << QVariant(qint64(7)) << u"7"_s;
        QTest::newRow("integer") << u"ocena_1"_s << u"40"_s << QVariant(qint64(40)) << u"40"_s;
        QTest::newRow("date") << u"dt_1_s"_s << u"'2023-07-05'"_s << QVariant(QDate(2023, 7, 5)) << u"2023-07-05"_s;
        QTest::newRow("date-time") << u"dt"_s << u"'2023-07-05 08:09:10'"_s
                                   << QVariant(dates::wallClock(QDate(2023, 7, 5), QTime(8, 9, 10)))
                                   << u"2023-07-05 08:09:10"_s;
        QTest::newRow("date-time at midnight")
            << u"dt"_s << u"'2023-07-05'"_s << QVariant(dates::wallClock(QDate(2023, 7, 5))) << u"2023-07-05"_s;
        QTest::newRow("text") << u"pracownik_1"_s << u"'Nowak Jan'"_s << QVariant(u"Nowak Jan"_s) << u"Nowak Jan"_s;
        QTest::newRow("null") << u"pracownik_2"_s << u"NULL"_s << QVariant() << QString();
    }

    void valuesReachCallersByKind()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        if (column == u"lp"_s)
            m_store->exec(u"INSERT INTO realizacje (lp) VALUES (%1)"_s.arg(stored));
        else
            m_store->exec(u"INSERT INTO realizacje (%1) VALUES (%2)"_s.arg(column, stored));
        auto rs = openSet(u"select * from realizacje"_s);
        const QVariant got = rs->fieldValue(column);
        // Null is compared first and separately: the expected QVariant() has no type at all, while
        // a null from the set may carry one.
        QCOMPARE(got.isNull(), value.isNull());
        if (!value.isNull()) {
            // QVariant treats an int 40 and a qint64 40 as equal, so the type needs its own check
            // before the values are compared.
            QCOMPARE(got.typeId(), value.typeId());
            QCOMPARE(got, value);
        }
        QCOMPARE(rs->fieldText(column), text);
    }

    void pagingAcrossPageBoundaries()
    {
        addClients(300);
        auto rs = openSet(u"select * from klienci"_s);
        QCOMPARE(rs->recordCount(), 300);
        // The numbers step across multiples of 64, from 64 to 65 and from 128 to 129, then jump to
        // the last row and back near the start. Each stop checks key and name together, so a row
        // taken from a neighbouring page would show. The set is left on row 2, which the grid
        // checks below rely on.
        for (const int recNo : {1, 64, 65, 128, 129, 300, 2}) {
            rs->setRecNo(recNo);
            QCOMPARE(rs->recNo(), recNo);
            QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(recNo)));
            QCOMPARE(rs->fieldText(u"Pelna_nazwa"_s), u"K%1"_s.arg(recNo, 3, 10, QChar(u'0')));
        }
        // Grid access reads far rows without moving the current row.
        const int name = rs->fieldIndex(u"Pelna_nazwa"_s);
        // valueAt counts rows from 0 and recNo from 1, so row 299 is K300. The spy and the
        // unchanged recNo 2 show that reading far rows does not move the set.
        QSignalSpy moved(rs.get(), &RecordSet::currentChanged);
        for (const int row : {299, 0, 150, 63, 64, 200})
            QCOMPARE(rs->valueAt(row, name).toString(), u"K%1"_s.arg(row + 1, 3, 10, QChar(u'0')));
        // Row 300 is one past the last. A grid asking for it gets an invalid value and no
        // exception.
        QVERIFY(!rs->valueAt(300, name).isValid());
        QCOMPARE(rs->recNo(), 2);
        QCOMPARE(moved.count(), 0);

        QVERIFY(rs->locate(u"lp"_s, u"150"_s)); // text is converted
        QCOMPARE(rs->recNo(), 150);
        QVERIFY(rs->locate(u"LP"_s, 299));
        QCOMPARE(rs->fieldText(u"Pelna_nazwa"_s), u"K299"_s);
        QVERIFY(!rs->locate(u"lp"_s, 301));
        // Text that cannot become a key is treated as not found, without an error.
        QVERIFY(!rs->locate(u"lp"_s, u"abc"_s));
        QCOMPARE(rs->recNo(), 299); // stays put when not found
        // On a column other than the key, locate compares the text exactly. This differs from = in
        // a statement, where nazwa='KG' also finds kg.
        QVERIFY(rs->locate(u"Pelna_nazwa"_s, u"K077"_s));
        QCOMPARE(rs->recNo(), 77);
        QVERIFY(!rs->locate(u"Pelna_nazwa"_s, u"k077"_s)); // exact, case included
    }

    // A long result is read a part at a time after open; whatever needs a row further on, or every
    // row, reads up to it first, and each part is announced after the rows before it.
    void longResultReadInParts()
    {
        constexpr int n = 3000;
        addClients(n);
        // recNo is the row that must be current after act, and rows is how many must have been
        // read by then. -1 leaves that number open where the call needs rows only up to some
        // point; the whole-page check further down covers those cases.
        struct Case
        {
            const char* name;
            std::function<void(RecordSet&)> act;
            int recNo;
            int rows;
        };
        // Some calls have to know the end. setRecNo(3050) can be clamped to 3000 only once the
        // last row is known, and append places its row after the existing ones. valueAt(2000, 0)
        // behaves differently: it gives an invalid value for a row that exists but whose key is
        // not read yet, and the current row stays 1.
        const QList<Case> cases{
            {"next to the end", [](RecordSet& rs) { while (!rs.eof()) rs.next(); }, n, n},
            {"last", [](RecordSet& rs) { rs.last(); }, n, n},
            {"record count", [](RecordSet& rs) { QCOMPARE(rs.recordCount(), n); }, 1, n},
            {"rec no far on", [](RecordSet& rs) { rs.setRecNo(2500); }, 2500, -1},
            {"rec no beyond the end", [](RecordSet& rs) { rs.setRecNo(n + 50); }, n, n},
            {"locate a key", [](RecordSet& rs) { QVERIFY(rs.locate(u"lp"_s, 2999)); }, 2999, n},
            {"locate a value", [](RecordSet& rs) { QVERIFY(rs.locate(u"Pelna_nazwa"_s, u"K2001"_s)); }, 2001, n},
            {"far row for a grid", [](RecordSet& rs) { QVERIFY(!rs.valueAt(2000, 0).isValid()); }, 1, -1},
            {"append", [](RecordSet& rs) {
                 rs.append();
                 rs.setFieldValue(u"Pelna_nazwa"_s, u"Nowy"_s);
                 rs.post();
             }, n + 1, n + 1},
            {"refresh", [](RecordSet& rs) {
                 rs.setRecNo(1500);
                 rs.refresh();
             }, 1500, n},
        };
        for (const Case& c : cases) {
            auto rs = openSet(u"select * from klienci"_s);
            const int first = rs->rowsRead();
            // Without this the cases would prove nothing: open must have read something, but not
            // the whole list.
            QVERIFY2(first > 0 && first < n, c.name);
            QList<std::pair<int, int>> appended;
            connect(rs.get(), &RecordSet::rowsAppended, this, [&](int from, int to) { appended.append({from, to}); });
            // A rowsChanged replaces the list a listener has built, so ranges announced before it
            // no longer count. The refresh case depends on this.
            connect(rs.get(), &RecordSet::rowsChanged, this, [&] { appended.clear(); });
            c.act(*rs);
            QVERIFY2(rs->recNo() == c.recNo, c.name);
            if (c.rows > 0)
                QVERIFY2(rs->rowsRead() == c.rows, c.name);
            // Partly read, whole pages: painting the last page read needs no more keys.
            QVERIFY2(rs->rowsRead() >= n || rs->rowsRead() % RowPageCache::kPageSize == 0, c.name);
            // The appended row is left out, because its key is given by the store and is not
            // promised to equal its position.
            if (c.recNo <= n)
                QVERIFY2(rs->fieldValue(u"lp"_s) == QVariant(qint64(c.recNo)), c.name);
            // The first range may start anywhere, as open has already read some rows. From there
            // on each must begin right after the previous one: 500–999 followed by 1000–1499
            // passes, while a range starting at 1001 would leave a gap and fail.
            int next = appended.isEmpty() ? 0 : appended.first().first;
            for (const auto& [from, to] : std::as_const(appended)) {
                QVERIFY2(from == next && to >= from, c.name);
                next = to + 1;
            }
            rs.reset(); // a partly read set holds its read lock until it goes
            m_store->exec(u"DELETE FROM klienci WHERE lp > %1"_s.arg(n));
        }
        // Left alone, the rest is read while the program waits for events.
        auto rs = openSet(u"select * from klienci"_s);
        // QTRY_COMPARE processes events until the numbers agree or its timeout ends. No call here
        // asks the set for rows, so the reading can only come from that event processing.
        QTRY_COMPARE(rs->rowsRead(), n);
        QCOMPARE(rs->valueAt(n - 1, rs->fieldIndex(u"Pelna_nazwa"_s)).toString(), u"K3000"_s);
    }

    // A partly read list holds a read lock on the store file; a write through another connection
    // of the program reads it to its end first instead of waiting for the lock.
    void writeElsewhereFinishesPartlyReadKeys()
    {
        constexpr int n = 3000;
        addClients(n);
        // Descending order puts K001 last, and "A nowy", added below, would sort after it. That
        // makes the last row the place where a list read again after the write would give itself
        // away.
        auto rs = openSet(u"select * from klienci order by Pelna_nazwa desc"_s);
        QVERIFY(rs->rowsRead() < n);
        Connection other;
        other.setConnectionString(m_store->connectionString());
        auto writer = openSet(u"select * from klienci where lp = 7"_s, &other);
        // No events are processed from open up to the end of the writes, so the idle reading
        // cannot finish the list in the meantime. If rowsRead is n afterwards, the write itself
        // did it.
        QElapsedTimer clock;
        clock.start();
        writer->edit();
        writer->setFieldValue(u"Miejscowosc"_s, u"Gdańsk"_s);
        writer->post();
        writer->append();
        writer->setFieldValue(u"Pelna_nazwa"_s, u"A nowy"_s);
        writer->post();
        QVERIFY2(clock.elapsed() < 1000, "the write waited for the lock");
        // The snapshot is the one taken at open: the new client is not in it.
        QCOMPARE(rs->rowsRead(), n);
        rs->last();
        QCOMPARE(rs->fieldText(u"Pelna_nazwa"_s), u"K001"_s);
        QCOMPARE(m_store->scalar(u"SELECT Miejscowosc FROM klienci WHERE lp = 7"_s).toString(), u"Gdańsk"_s);
    }

    // A list whose keys cannot all be read (here a damaged page of the key index past the first part)
    // never passes for a shorter list: each call that needs the missing rows says so, for as long as
    // the set is not read again, and a failure found where no caller waits reaches the error box once.
    void listCutShortSaysSo()
    {
        constexpr int n = 3000;
        addClients(n);
        const qint64 pageSize = m_store->scalar(u"PRAGMA page_size"_s).toLongLong();
        // dbstat lists the pages of the index, and the highest path belongs to its last leaf,
        // which holds the largest keys. Damage there leaves the first part readable, so open
        // succeeds and the failure comes only later.
        const qint64 lastLeaf = m_store
                                    ->scalar(u"SELECT pageno FROM dbstat WHERE name = 'ix_klienci_lp' AND "
                                             u"pagetype = 'leaf' ORDER BY path DESC LIMIT 1"_s)
                                    .toLongLong();
        // A query without a result converts to 0, so this also stops the test when no leaf was
        // found. Page 1 is excluded because it carries the file header, and damage there would
        // keep the store from opening at all.
        QVERIFY(lastLeaf > 1);
        {
            // The block closes the file, which puts the buffered byte on disk before a set reads
            // it. Pages count from 1, hence the minus one: with pages of 4096 bytes, page 5 starts
            // at 16384.
            QFile file(m_store->path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek((lastLeaf - 1) * pageSize));
            QCOMPARE(file.write("\xff", 1), 1); // no b-tree page has this type
        }
        QStringList notices;
        const NoticeHandler previous =
            setNoticeHandler([&notices](NoticeKind, const QString& message) { notices << message; });
        // The handler writes into a local list, and a failed QVERIFY leaves the function early.
        // The guard puts the former handler back on those ways out too, so no later notice reaches
        // a list that is gone.
        const auto restore = qScopeGuard([&] { setNoticeHandler(previous); });
        // Returns the message of a DataError, or an empty string when the call went through. An
        // empty string fails the contains checks below, so a call that wrongly succeeds is caught
        // as well.
        const auto errorOf = [](const std::function<void()>& call) {
            try {
                call();
            } catch (const DataError& e) {
                return e.message();
            }
            return QString();
        };

        auto asked = openSet(u"select * from klienci"_s);
        // The calls run in this order on one set. recordCount meets the failure first, and the
        // others, including recordCount once more, must report it again instead of settling for
        // the rows that were read.
        const std::pair<const char*, std::function<void()>> calls[] = {
            {"recordCount", [&] { asked->recordCount(); }},
            {"last", [&] { asked->last(); }},
            {"locate a key", [&] { asked->locate(u"lp"_s, n); }},
            {"recNo", [&] { asked->setRecNo(n); }},
            {"recordCount again", [&] { asked->recordCount(); }},
        };
        for (const auto& [name, call] : calls) {
            const QString message = errorOf(call);
            QVERIFY2(message.contains(u"Lista jest niepełna"_s), name);
            QVERIFY2(message.contains(u"malformed"_s), qPrintable(message));
        }
        // The rows read before the damage stay usable. Rows count from 0 and keys from 1, so the
        // last row read, at read - 1, has the key read.
        const int read = asked->rowsRead();
        QVERIFY(read > int(KeyReader::kFirstPart) && read < n);
        QCOMPARE(asked->valueAt(read - 1, asked->fieldIndex(u"lp"_s)).toInt(), read);
        QVERIFY2(notices.isEmpty(), "a failure its caller heard of is not shown twice");

        // Read between the user's events and then painted: one box.
        auto idle = openSet(u"select * from klienci"_s);
        QTRY_COMPARE(notices.size(), 1);
        // Painting goes over the rows that are there and must not report the same failure again.
        // The short wait that follows lets pending events run, so that a second notice would have
        // time to arrive.
        for (int row = 0; row < idle->rowsRead(); ++row)
            idle->valueAt(row, 1);
        QTest::qWait(20);
        QCOMPARE(notices.size(), 1);
        QVERIFY(errorOf([&] { idle->recordCount(); }).contains(u"Lista jest niepełna"_s));
        notices.clear();

        // Read to its end before a write: the write goes through, and the box comes once.
        auto beforeWrite = openSet(u"select * from klienci"_s);
        // The writer changes another table, yet the partly read klienci list is still read to its
        // end before the write. The damage met on the way must not stop the write, so it goes to
        // the notice handler instead of the writer.
        auto writer = openSet(u"select * from slowniki"_s);
        writer->append();
        writer->setFieldValue(u"nazwa"_s, u"Szt."_s);
        writer->post();
        QCOMPARE(m_store->count(u"slowniki"_s), 1);
        QCOMPARE(notices.size(), 1);
        // The set remembers the failure and throws it to this caller. The notice count stays at
        // one, since a caller has now heard of it.
        QVERIFY(errorOf([&] { beforeWrite->last(); }).contains(u"Lista jest niepełna"_s));
        QCOMPARE(notices.size(), 1);
    }

    // Closing a partly read set, or its connection, ends the read: another writer is not kept waiting.
    void closingEndsPartlyReadKeys()
    {
        addClients(3000);
        auto rs = openSet(u"select * from klienci"_s);
        QVERIFY(rs->rowsRead() < 3000);
        // The UPDATE that follows comes from another connection and would be held up by the read
        // lock if close left the read unfinished.
        rs->close();
        m_store->exec(u"UPDATE klienci SET Miejscowosc = 'Gdańsk' WHERE lp = 1"_s);
        rs->open();
        QVERIFY(rs->rowsRead() < 3000);
        // Closing the connection makes the set inactive, and the open below both connects again
        // and reads the new town. Getting Gdynia shows that nothing from before the close is
        // reused.
        m_connection->close();
        QVERIFY(!rs->isActive());
        m_store->exec(u"UPDATE klienci SET Miejscowosc = 'Gdynia' WHERE lp = 1"_s);
        rs->open();
        QCOMPARE(rs->fieldText(u"Miejscowosc"_s), u"Gdynia"_s);
        // The set outlives its connection here and is destroyed only at the end of the function,
        // so it must not reach for the connection by then.
        m_connection.reset(); // destroyed while partly read
        m_store->exec(u"UPDATE klienci SET Miejscowosc = 'Sopot' WHERE lp = 1"_s);
    }

    // With five rows, 9 becomes 5, while 0 and -4 become 1. The result is always a real row here,
    // in contrast to an empty set, where recNo stays 0.
    void recNoAssignmentIsClamped_data()
    {
        QTest::addColumn<int>("assigned");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << 3 << 3;
        QTest::newRow("beyond the end") << 9 << 5;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -4 << 1;
    }

    void recNoAssignmentIsClamped()
    {
        QFETCH(int, assigned);
        QFETCH(int, expected);
        addClients(5);
        auto rs = openSet(u"select * from klienci"_s);
        rs->setRecNo(assigned);
        QCOMPARE(rs->recNo(), expected);
        QCOMPARE(rs->fieldValue(u"lp"_s).toInt(), expected);
    }

    void orderByKeepsTiesInKeyOrder()
    {
        // Keys 1 and 3 are szt, 2 and 4 are kg, and 5 belongs to the other group. Sorting by name
        // puts kg first, and equal names keep the order of their keys, giving 2, 4, 1, 3.
        m_store->exec(u"INSERT INTO Slowniki (grupa, nazwa) VALUES ('Jm', 'szt'), ('Jm', 'kg'), ('Jm', 'szt'), "
                      u"('Jm', 'kg'), ('Inna', 'kg')"_s);
        auto rs = openSet(u"select * from Slowniki where grupa='Jm' order by grupa,nazwa"_s);
        QList<qint64> keys;
        for (rs->first(); !rs->eof(); rs->next())
            keys << rs->fieldValue(u"lp"_s).toLongLong();
        QCOMPARE(keys, QList<qint64>({2, 4, 1, 3}));
    }

    // Text compares and orders as the office's old store did: the Polish alphabet, case aside.
    void textComparesByPolishAlphabet_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("names");
        const QString all = u"select * from Slowniki where grupa='jm' "_s;
        // The condition grupa='jm' also matches Jm and JM, so fourteen of the fifteen rows appear.
        // Numbers held as text compare digit by digit, which puts 10 before 9.
        QTest::newRow("order, Null first")
            << all + u"order by grupa,nazwa"_s
            << QStringList{QString(), u"10"_s,   u"9"_s,      u"Ab"_s,    u"ąb"_s,  u"cal"_s, u"Ćwierć"_s,
                           u"kg"_s,   u"Litr"_s, u"Łokieć"_s, u"łyżka"_s, u"szt"_s, u"zł"_s,  u"Żuraw"_s};
        // The Null name drops out, as a comparison with Null is never true. Ł is a letter of its
        // own after L, so both ł names pass the lower limit.
        QTest::newRow("descending") << all + u"and nazwa>='l' order by nazwa desc"_s
                                    << QStringList{u"Żuraw"_s, u"zł"_s, u"szt"_s, u"łyżka"_s, u"Łokieć"_s, u"Litr"_s};
        QTest::newRow("equal, case aside")
            << u"select * from Slowniki where nazwa='KG' or nazwa='łOKIEĆ'"_s << QStringList{u"kg"_s, u"Łokieć"_s};
        QTest::newRow("ł is not l") << u"select * from Slowniki where nazwa='lokiec'"_s << QStringList();
        QTest::newRow("range between letters")
            << all + u"and nazwa between 'C' and 'd' order by nazwa"_s << QStringList{u"cal"_s, u"Ćwierć"_s};
        QTest::newRow("after z") << all + u"and nazwa > 'Z' order by nazwa"_s << QStringList{u"zł"_s, u"Żuraw"_s};
        QTest::newRow("in list") << u"select * from Slowniki where nazwa in ('SZT', 'żuraw') order by nazwa"_s
                                 << QStringList{u"szt"_s, u"Żuraw"_s};
        QTest::newRow("value first") << u"select * from Slowniki where 'ąB'=nazwa"_s << QStringList{u"ąb"_s};
        // Nr is compared as a number: 2 and 9 pass, 10 and 100 do not, and rows with a Null Nr are
        // left out.
        QTest::newRow("numbers stay numbers")
            << u"select * from Slowniki where Nr < 10 order by Nr"_s << QStringList{u"kg"_s, u"Ab"_s};
        QTest::newRow("LIKE against the key") << u"select * from Slowniki where lp LIKE 12"_s << QStringList{u"10"_s};
        QTest::newRow("other group") << u"select * from Slowniki where grupa='komórka ZAKŁADOWA'"_s
                                     << QStringList{u"Biuro"_s};
    }

    void textComparesByPolishAlphabet()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, names);
        // The order of these rows fixes their keys. The row named 10 is the twelfth and so gets
        // key 12, which "LIKE against the key" looks for; a row inserted before it would break
        // that case.
        const QStringList rows = {
            u"'Jm','kg',2"_s,       u"'Jm','Litr',10"_s,     u"'jm','szt',NULL"_s,
            u"'JM','Łokieć',100"_s, u"'Jm','łyżka',NULL"_s,  u"'Jm','Żuraw',NULL"_s,
            u"'Jm','zł',NULL"_s,    u"'Jm','Ćwierć',NULL"_s, u"'Jm','cal',NULL"_s,
            u"'Jm',NULL,NULL"_s,    u"'Jm','9',NULL"_s,      u"'Jm','10',NULL"_s,
            u"'Jm','ąb',NULL"_s,    u"'Jm','Ab',9"_s,        u"'Komórka zakładowa','Biuro',NULL"_s};
        for (const QString& row : rows)
            m_store->exec(u"INSERT INTO Slowniki (grupa, nazwa, Nr) VALUES (%1)"_s.arg(row));
        auto rs = openSet(statement);
        QStringList found;
        for (rs->first(); !rs->eof(); rs->next())
            found << (rs->fieldValue(u"nazwa"_s).isNull() ? QString() : rs->fieldText(u"nazwa"_s));
        QCOMPARE(found, names);
    }

    void selectedColumnsOnly()
    {
        addClients(2);
        auto rs = openSet(u"select lp, Pelna_nazwa from Klienci"_s);
        // Columns come in the order and spelling of the statement. Miejscowosc exists in the table
        // but was not selected, so reading it below throws like an unknown name.
        QCOMPARE(rs->fieldNames(), QStringList({u"lp"_s, u"Pelna_nazwa"_s}));
        rs->last();
        QCOMPARE(rs->fieldText(u"pelna_nazwa"_s), u"K002"_s);
        QVERIFY_THROWS_EXCEPTION(DataError, rs->fieldValue(u"Miejscowosc"_s));
    }

    void longTextsOutsidePages()
    {
        m_store->exec(
            u"INSERT INTO lista_zadan (temat, notatka) VALUES ('a', '{\\rtf1 jeden}'), ('b', '{\\rtf1 dwa}')"_s);
        auto rs = openSet(u"select * from lista_zadan"_s);
        const int notatka = rs->fieldIndex(u"notatka"_s);
        // A long field is still read through the same calls as a short one. valueAt asks for the
        // row that is not current, once before and once after the move, so a text kept for the
        // wrong row would show.
        QVERIFY(rs->isLongField(notatka));
        QVERIFY(!rs->isLongField(rs->fieldIndex(u"temat"_s)));
        QCOMPARE(rs->fieldValue(u"notatka"_s).toString(), u"{\\rtf1 jeden}"_s);
        QCOMPARE(rs->valueAt(1, notatka).toString(), u"{\\rtf1 dwa}"_s);
        rs->next();
        QCOMPARE(rs->fieldValue(u"notatka"_s).toString(), u"{\\rtf1 dwa}"_s);
        QCOMPARE(rs->valueAt(0, notatka).toString(), u"{\\rtf1 jeden}"_s);
    }

    // Confirm writes its row, closes, connects again and opens the same statement. The key list it
    // held is taken over only where running the statement again would give exactly those keys.
    void reopenAfterOwnUpdate_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("beforePost"); // run through another connection
        QTest::addColumn<QString>("afterPost");
        QTest::addColumn<bool>("keysTakenOver");
        const QString all = u"select * from klienci"_s;
        // This is the one case where the keys may be kept: Ulica plays no part in the statement,
        // and no other connection adds or deletes a row. The rest each break one of these
        // conditions, by the condition, by the order, or by a change elsewhere before or after the
        // post.
        QTest::newRow("a field the statement does not use") << all << u"Ulica"_s << QString() << QString() << true;
        QTest::newRow("a field of its condition")
            << u"select * from klienci where Miejscowosc = 'Łódź'"_s << u"Miejscowosc"_s << QString() << QString()
            << false;
        QTest::newRow("a field of its order") << u"select * from klienci order by Pelna_nazwa desc"_s
                                              << u"Pelna_nazwa"_s << QString() << QString() << false;
        QTest::newRow("a row added elsewhere before")
            << all << u"Ulica"_s << u"INSERT INTO klienci (Pelna_nazwa) VALUES ('Nowy')"_s << QString() << false;
        QTest::newRow("a row deleted elsewhere after")
            << all << u"Ulica"_s << QString() << u"DELETE FROM klienci WHERE lp = 7"_s << false;
    }

    void reopenAfterOwnUpdate()
    {
        QFETCH(QString, statement);
        QFETCH(QString, field);
        QFETCH(QString, beforePost);
        QFETCH(QString, afterPost);
        QFETCH(bool, keysTakenOver);
        addClients(300);
        // recordCount reads the list to its end, and without that valueAt would give invalid
        // values for rows not read yet.
        const auto keysOf = [](const RecordSet& rs) {
            QList<qint64> keys;
            for (int row = 0; row < rs.recordCount(); ++row)
                keys << rs.valueAt(row, rs.fieldIndex(u"lp"_s)).toLongLong();
            return keys;
        };
        auto rs = openSet(statement);
        rs->recordCount(); // read to its end, as it is long before the user confirms an edit
        rs->setRecNo(100);
        if (!beforePost.isEmpty())
            m_store->exec(beforePost);
        rs->edit();
        rs->setFieldValue(field, u"Zmieniona"_s);
        rs->post();
        if (!afterPost.isEmpty())
            m_store->exec(afterPost);
        rs->close();
        m_connection->setConnected(false);
        m_connection->setConnected(true);

        QStringList statements;
        // The handle is fetched after reconnecting, so the trace is set on the connection that
        // open will use. The cast to a reference throws if the engine is of another kind.
        sqlite3* db = dynamic_cast<SqliteEngine&>(m_connection->engine()).handle();
        // SQLite calls this with the text of each statement as it starts. A C callback cannot
        // capture, so the list travels through the context pointer.
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void* sql) {
                *static_cast<QStringList*>(context) << QString::fromUtf8(static_cast<const char*>(sql));
                return 0;
            },
            &statements);
        rs->open();
        // Tracing ends right after open, so that the reads below add nothing to the list, which
        // must outlive the callback.
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        // Reading the keys is recognised by its ORDER BY, which is present even where the
        // statement itself has none. If no such statement ran, the list was taken over.
        const bool keysRead = std::any_of(statements.begin(), statements.end(),
                                          [](const QString& sql) { return sql.contains(u"ORDER BY"_s); });
        QCOMPARE(!keysRead, keysTakenOver);

        // A new connection has no earlier list to take over, so its keys are what the statement
        // gives now. Both lists must agree whether or not keys were reused.
        Connection elsewhere;
        elsewhere.setConnectionString(m_store->connectionString());
        QCOMPARE(keysOf(*rs), keysOf(*openSet(statement, &elsewhere)));
        QCOMPARE(rs->recNo(), 1);
    }

    void refreshKeepsCurrentRowByKey()
    {
        addClients(5);
        auto rs = openSet(u"select * from klienci order by Pelna_nazwa"_s);
        rs->setRecNo(3);
        // The new name sorts before K001, so the row with key 3 moves from position 3 to 4, and
        // refresh has to follow the key.
        m_store->exec(u"INSERT INTO klienci (Pelna_nazwa) VALUES ('A przed wszystkimi')"_s);
        m_store->exec(u"UPDATE klienci SET Miejscowosc = 'Gdańsk' WHERE lp = 3"_s);
        QSignalSpy rows(rs.get(), &RecordSet::rowsChanged);
        rs->refresh();
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rs->recordCount(), 6);
        QCOMPARE(rs->recNo(), 4);
        QCOMPARE(rs->fieldText(u"Miejscowosc"_s), u"Gdańsk"_s);
        // The current row gone: the position is kept.
        m_store->exec(u"DELETE FROM klienci WHERE lp = 3"_s);
        // The order is now key 6, then 1, 2, 4, 5. Position 4 is kept and holds key 4.
        rs->refresh();
        QCOMPARE(rs->recNo(), 4);
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(4)));
    }

    void likeIgnoresCaseAcrossUnicode_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QList<qint64>>("keys");
        QTest::newRow("polish letters") << u"Miejscowosc LIKE '%łÓdź%'"_s << QList<qint64>{2, 4, 6, 8, 10};
        QTest::newRow("upper pattern") << u"Miejscowosc LIKE 'KRAKÓW'"_s << QList<qint64>{1, 3, 5, 7, 9, 11};
        QTest::newRow("one character") << u"Miejscowosc LIKE '_ódź'"_s << QList<qint64>{2, 4, 6, 8, 10};
        // Without a wildcard the pattern must cover the whole text, so Łód does not find Łódź.
        QTest::newRow("no wildcard, partial") << u"Miejscowosc LIKE 'Łód'"_s << QList<qint64>{};
        QTest::newRow("number as text") << u"(lp LIKE 3)"_s << QList<qint64>{3};
        QTest::newRow("number prefix") << u"lp LIKE '1%'"_s << QList<qint64>{1, 10, 11};
    }

    void likeIgnoresCaseAcrossUnicode()
    {
        QFETCH(QString, condition);
        QFETCH(QList<qint64>, keys);
        addClients(11);
        auto rs = openSet(u"select * from klienci where "_s + condition);
        QList<qint64> got;
        for (rs->first(); !rs->eof(); rs->next())
            got << rs->fieldValue(u"lp"_s).toLongLong();
        QCOMPARE(got, keys);
    }

    void likeMatcher_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty both") << QString() << QString() << true;
        QTest::newRow("percent matches empty") << QString() << u"%"_s << true;
        QTest::newRow("underscore needs one") << QString() << u"_"_s << false;
        // After matching ab at the start, the pattern meets c instead of d and must try again
        // further on, where abd does match.
        QTest::newRow("retry after partial match") << u"abcabd"_s << u"%abd"_s << true;
        QTest::newRow("suffix") << u"Zażółć gęślą jaźń"_s << u"%JAŹŃ"_s << true;
        QTest::newRow("Cyrillic folds") << u"ДОМ Łukasza"_s << u"дом ł%"_s << true;
        QTest::newRow("three-byte letters") << u"cena 5 €/h"_s << u"%€/H"_s << true;
        // The emoji takes two UTF-16 units but counts as one character for the underscore.
        QTest::newRow("character outside BMP is one") << u"a😀b"_s << u"a_b"_s << true;
        // No b follows the letters, so the answer is false. Trying each way of sharing out forty
        // letters among the runs would take far too long; going back only to the latest % is
        // enough.
        QTest::newRow("many runs") << QString(40, u'a') << u"%a%a%a%a%a%a%a%a%a%a%a%a%b"_s << false;
        QTest::newRow("literal after runs") << QString(40, u'a') + u'b' << u"%a%a%a%a%b"_s << true;
    }

    void likeMatcher()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(unicodeLike(text, pattern), matches);
    }

    void likeEscape()
    {
        // The escape makes the next character literal: 100!% matches 100% itself but not 1000, and
        // a!_b does not accept another letter in place of the underscore.
        QVERIFY(unicodeLike(u"100%"_s, u"100!%"_s, U'!'));
        QVERIFY(!unicodeLike(u"1000"_s, u"100!%"_s, U'!'));
        QVERIFY(unicodeLike(u"a_b"_s, u"a!_b"_s, U'!'));
        QVERIFY(!unicodeLike(u"axb"_s, u"a!_b"_s, U'!'));
    }

    void periodEndDayWithTimeIsOutside()
    {
        // The upper limit is the day without a time, so 10:00 on 31 July already lies beyond it.
        // The same day stored without a time is inside.
        m_store->exec(u"INSERT INTO lista_zadan (temat, z_dnia) VALUES ('przed', '2023-06-30'), "
                      u"('pierwszy', '2023-07-01'), ('ostatni', '2023-07-31'), "
                      u"('ostatni z godziną', '2023-07-31 10:00:00'), ('po', '2023-08-01')"_s);
        auto rs = openSet(u"select * from lista_zadan where (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s);
        QStringList got;
        for (rs->first(); !rs->eof(); rs->next())
            got << rs->fieldText(u"temat"_s);
        QCOMPARE(got, QStringList({u"pierwszy"_s, u"ostatni"_s}));
    }
};

// This main creates an application without a GUI but with an event loop, which the idle reading of
// long lists needs.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_record_set.moc"
