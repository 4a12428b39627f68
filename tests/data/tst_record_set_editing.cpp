// Changing rows through a record set: the pending row, Post and its optimistic check, the
// post-or-drop rule when moving, Cancel, Close, Delete, value conversion on write, and the
// save-and-reload sequence of the record windows.
#include "connection.h"
#include "data_error.h"
#include "dates.h"
#include "record_set.h"
#include "record_set_fixture.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tarn::data;

// The tests change rows through a record set and then query the store with plain SQL, so what the
// set shows and what is stored are checked apart. edit, insert or append opens a pending row,
// setFieldValue alters that row alone, and post, a move, cancel, close or deleteRecord settles it.
// Where two users meet, secondConnection gives the other one a connection to the same store, and
// the order of the calls on the two sets makes the conflict. Several data tables hold actions as
// std::function values, which the declaration here makes known to Qt's type system.
Q_DECLARE_METATYPE(std::function<void(tarn::data::RecordSet&)>)

namespace {
using Action = std::function<void(RecordSet&)>;
// Compared whole with the message thrown by setFieldValue and by post while no row is pending.
const QString kNotEditing = u"Dataset not in edit or insert mode"_s;
} // namespace

class TestRecordSetEditing : public QObject, private RecordSetFixture
{
    Q_OBJECT

private:
    // Hides the fixture's function to give it a default statement. Without a connection the set
    // belongs to the fixture's own, so closing m_connection closes it too.
    std::unique_ptr<RecordSet> openSet(const QString& statement = u"select * from klienci"_s,
                                       Connection* connection = nullptr)
    {
        return RecordSetFixture::openSet(statement, connection);
    }

    // The connection comes back already open and belongs to the caller. It has to be kept for as
    // long as its sets are used, since they become inactive when it goes.
    std::unique_ptr<Connection> secondConnection() const
    {
        auto c = std::make_unique<Connection>();
        c->setConnectionString(m_store->connectionString());
        c->open();
        return c;
    }

    // Both markers are %1, and one arg call fills them together: row 2 becomes K2 with N2. The
    // numbers are not padded, and n = 0 adds nothing.
    void addClients(int n)
    {
        for (int i = 1; i <= n; ++i)
            m_store->exec(u"INSERT INTO klienci (Pelna_nazwa, Nip) VALUES ('K%1', 'N%1')"_s.arg(i));
    }

    // Reads through m_store and not through the set under test, so a pending value cannot pass for
    // a stored one. Column and table are filled in one step and the key in a second.
    QVariant stored(const QString& column, qint64 lp, const QString& table = u"klienci"_s) const
    {
        return m_store->scalar(u"SELECT %1 FROM %2 WHERE lp = %3"_s.arg(column, table).arg(lp));
    }

    // The return in the handler keeps a matching error from running on into QFAIL. A failed check
    // leaves only this helper: the failure is recorded, but the calling test goes on.
    static void expectError(const std::function<void()>& action, const QString& message)
    {
        try {
            action();
        } catch (const DataError& e) {
            QCOMPARE(e.message(), message);
            return;
        }
        QFAIL("no DataError");
    }

private slots:
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void browseStateRefusesWrites()
    {
        addClients(1);
        auto rs = openSet();
        expectError([&] { rs->setFieldValue(u"Nip"_s, u"x"_s); }, kNotEditing);
        expectError([&] { rs->post(); }, kNotEditing);
        QSignalSpy state(rs.get(), &RecordSet::stateChanged);
        // In Browse these three have nothing to settle. Unlike post they neither throw nor report
        // a change of state.
        rs->cancel();
        rs->cancelUpdates();
        rs->updateBatch();
        QCOMPARE(rs->state(), RecordSetState::Browse);
        QCOMPARE(state.count(), 0);
        QCOMPARE(stored(u"Nip"_s, 1), QVariant(u"N1"_s));
    }

    void appendPostsAndReadsBackKeyAndDefaults()
    {
        // A table of the test's own, since it needs a column with a default and a key numbered by
        // the store. One row is there beforehand, so the new one should get key 2.
        m_store->exec(u"CREATE TABLE akcje (lp INTEGER PRIMARY KEY AUTOINCREMENT, opis TEXT, "
                      u"stan TEXT DEFAULT 'nowa', dt DATETIME)"_s);
        m_store->exec(u"INSERT INTO akcje (opis) VALUES ('pierwsza')"_s);
        auto rs = openSet(u"select * from akcje"_s);
        QSignalSpy state(rs.get(), &RecordSet::stateChanged);
        QSignalSpy rows(rs.get(), &RecordSet::rowsChanged);
        QSignalSpy fields(rs.get(), &RecordSet::fieldChanged);
        QSignalSpy rowChanged(rs.get(), &RecordSet::rowChanged);

        rs->append();
        QCOMPARE(rs->state(), RecordSetState::Insert);
        // The pending row already counts and is current, though the store does not have it yet.
        QCOMPARE(rs->recordCount(), 2);
        QCOMPARE(rs->recNo(), 2);
        QCOMPARE(rows.count(), 1);
        QVERIFY(rs->fieldValue(u"lp"_s).isNull());
        QCOMPARE(rs->fieldText(u"lp"_s), QString()); // the key label stays empty until posted

        rs->setFieldValue(u"OPIS"_s, u"druga"_s);
        rs->setFieldValue(u"dt"_s, QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
        QCOMPARE(fields.count(), 2);
        // The caller wrote OPIS, but the signal carries the column's own spelling, so listeners
        // may compare names directly.
        QCOMPARE(fields.first().first().toString(), u"opis"_s);
        // The grid sees the pending row's values without the current row moving.
        QCOMPARE(rs->valueAt(1, rs->fieldIndex(u"opis"_s)).toString(), u"druga"_s);
        QCOMPARE(rs->valueAt(0, rs->fieldIndex(u"opis"_s)).toString(), u"pierwsza"_s);

        rs->post();
        QCOMPARE(rs->state(), RecordSetState::Browse);
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(2)));
        // stan was not set, so the store filled in its default. Seeing it here shows that the row
        // is read back after the post, which is also where its key comes from.
        QCOMPARE(rs->fieldText(u"stan"_s), u"nowa"_s);
        QCOMPARE(rs->fieldValue(u"dt"_s), QVariant(dates::wallClock(QDate(2024, 2, 29), QTime(13, 14, 15))));
        QCOMPARE(stored(u"dt"_s, 2, u"akcje"_s), QVariant(u"2024-02-29 13:14:15"_s));
        // One change of state on entering Insert and one on returning to Browse.
        QCOMPARE(state.count(), 2);
        QCOMPARE(rowChanged.count(), 1);
        // The signal gives the row counted from 0, so the second row is reported as 1.
        QCOMPARE(rowChanged.first().first().toInt(), 1);
    }

    // With keys 1, 2, 3 and the set on row 2, the new row takes that place and the former one
    // moves down. After the post the new key 4 stays there, giving 1, 4, 2, 3, although key order
    // would put it last. The set does not sort its rows again on post.
    void insertAddsAtCurrentPosition()
    {
        addClients(3);
        auto rs = openSet();
        rs->setRecNo(2);
        rs->insert();
        QCOMPARE(rs->recNo(), 2);
        QVERIFY(rs->valueAt(1, 0).isNull());
        QCOMPARE(rs->valueAt(2, rs->fieldIndex(u"lp"_s)), QVariant(qint64(2)));
        rs->setFieldValue(u"Pelna_nazwa"_s, u"Nowy"_s);
        rs->post();
        QCOMPARE(rs->recNo(), 2);
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(4)));
        rs->next();
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(2)));
    }

    void editRules()
    {
        auto rs = openSet();
        rs->edit(); // an empty set starts adding
        QCOMPARE(rs->state(), RecordSetState::Insert);
        rs->setFieldValue(u"Nip"_s, u"1"_s);
        rs->edit(); // no-op while editing: the typed value stays
        QCOMPARE(rs->fieldText(u"Nip"_s), u"1"_s);
        rs->post();
        rs->edit();
        QCOMPARE(rs->state(), RecordSetState::Edit);
        rs->setFieldValue(u"Nip"_s, u"2"_s);
        rs->edit();
        QCOMPARE(rs->fieldText(u"Nip"_s), u"2"_s);
        // The grid's view also shows the pending value, while the store still holds 1 until a
        // post.
        QCOMPARE(rs->valueAt(0, rs->fieldIndex(u"Nip"_s)).toString(), u"2"_s);
        // The key is numbered by the store only.
        QVERIFY_THROWS_EXCEPTION(DataError, rs->setFieldValue(u"lp"_s, 5));
        rs->cancel();
        QCOMPARE(rs->fieldText(u"Nip"_s), u"1"_s);
        QCOMPARE(stored(u"Nip"_s, 1), QVariant(u"1"_s));
    }

    // Ten moves, each with adding and editing and three kinds of change, make sixty runs. A row
    // with changes must be posted by the move and one without must be dropped. That also holds for
    // a locate that finds nothing and so does not move.
    void movingWhilePending_data()
    {
        QTest::addColumn<Action>("move");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("change"); // "typed": held by a control until its updater runs
        const QList<std::pair<const char*, Action>> moves = {
            {"first", [](RecordSet& rs) { rs.first(); }},
            {"next", [](RecordSet& rs) { rs.next(); }},
            {"prior", [](RecordSet& rs) { rs.prior(); }},
            {"last", [](RecordSet& rs) { rs.last(); }},
            {"recNo", [](RecordSet& rs) { rs.setRecNo(1); }},
            {"locate", [](RecordSet& rs) { rs.locate(u"lp"_s, 1); }},
            {"locate, not found", [](RecordSet& rs) { rs.locate(u"lp"_s, 99); }},
            {"refresh", [](RecordSet& rs) { rs.refresh(); }},
            {"append", [](RecordSet& rs) { rs.append(); }},
            {"updateBatch", [](RecordSet& rs) { rs.updateBatch(); }},
        };
        for (const auto& [name, move] : moves)
            for (const bool adding : {true, false})
                for (const char* change : {"changed", "unchanged", "typed"})
                    QTest::addRow("%s, %s, %s", name, adding ? "adding" : "editing", change)
                        << move << adding << QString::fromLatin1(change);
    }

    void movingWhilePending()
    {
        QFETCH(Action, move);
        QFETCH(bool, adding);
        QFETCH(QString, change);
        // A value held by a control counts as a change too, although the row looks untouched until
        // the updater has run.
        const bool changed = change != u"unchanged"_s;
        addClients(2);
        auto rs = openSet();
        rs->last();
        if (adding)
            rs->append();
        else
            rs->edit();
        if (change == u"changed"_s)
            rs->setFieldValue(u"Nip"_s, u"zmieniony"_s);
        int updates = 0;
        if (change == u"typed"_s)
            rs->addRecordUpdater([&] {
                // The value is written on the first run only. append opens a further pending row,
                // and a second write would mark that one changed as well and spoil the count of
                // one.
                if (updates++ == 0)
                    rs->setFieldValue(u"Nip"_s, u"zmieniony"_s);
            });
        move(*rs);
        // There are two clients at the start. Only a changed new row makes three; an unchanged new
        // row leaves no trace, and editing never alters the number.
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM klienci"_s).toInt(), adding && changed ? 3 : 2);
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM klienci WHERE Nip = 'zmieniony'"_s).toInt(), changed ? 1 : 0);
        if (rs->state() == RecordSetState::Insert) // append starts a new row after settling the old one
            rs->cancel();
        QCOMPARE(rs->state(), RecordSetState::Browse);
        QCOMPARE(rs->recordCount(), adding && changed ? 3 : 2);
    }

    void updaterRunsOnlyWhilePending()
    {
        addClients(1);
        auto rs = openSet();
        int runs = 0;
        const int id = rs->addRecordUpdater([&] { ++runs; });
        // With no pending row neither updateRecord nor a move calls the updater, as there is
        // nothing for a control to write into.
        rs->updateRecord();
        rs->next();
        QCOMPARE(runs, 0);
        rs->edit();
        // The updater runs before post even though no field was set, because a control may still
        // hold a value that the set has not seen. The id from registering is what removes it
        // again.
        rs->post();
        QCOMPARE(runs, 1);
        rs->removeRecordUpdater(id);
        rs->edit();
        rs->post();
        QCOMPARE(runs, 1);
    }

    void updaterRefusalKeepsRowPending_data()
    {
        QTest::addColumn<Action>("write");
        QTest::newRow("post") << Action([](RecordSet& rs) { rs.post(); });
        QTest::newRow("move") << Action([](RecordSet& rs) { rs.first(); });
        QTest::newRow("updateBatch") << Action([](RecordSet& rs) { rs.updateBatch(); });
    }

    void updaterRefusalKeepsRowPending()
    {
        QFETCH(Action, write);
        m_store->exec(u"INSERT INTO realizacje (id_zlec, ocena_1) VALUES (1, 50)"_s);
        m_store->exec(u"INSERT INTO realizacje (id_zlec, ocena_1) VALUES (2, 60)"_s);
        auto rs = openSet(u"select * from realizacje"_s);
        // The second row is current, so that first really is a move away from the pending row.
        rs->last();
        rs->edit();
        rs->setFieldValue(u"ocena_2"_s, 10);
        // "7." is not a whole number, so setFieldValue throws inside the updater and the error
        // passes out through post, first or updateBatch. The updater holds the text by reference,
        // which is how the correction below reaches it.
        QString typed = u"7."_s; // what a control shows and writes before the row is written
        rs->addRecordUpdater([&] { rs->setFieldValue(u"ocena_1"_s, typed); });
        try {
            write(*rs);
            QFAIL("written");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains(u"ocena_1"_s), qPrintable(e.message()));
        }
        QCOMPARE(rs->state(), RecordSetState::Edit);
        QCOMPARE(rs->recNo(), 2);
        // The row is written whole or not at all: the valid ocena_2 stays in the pending row, and
        // nothing of it is in the store.
        QCOMPARE(rs->fieldValue(u"ocena_2"_s), QVariant(qint64(10)));
        QCOMPARE(stored(u"ocena_1"_s, 2, u"realizacje"_s), QVariant(qint64(60)));
        QVERIFY(stored(u"ocena_2"_s, 2, u"realizacje"_s).isNull());

        typed = u"70"_s; // corrected, the same write goes through
        // The same updater now supplies 70, and the row kept from the failed attempt goes through
        // without being edited again.
        write(*rs);
        QCOMPARE(rs->state(), RecordSetState::Browse);
        QCOMPARE(stored(u"ocena_1"_s, 2, u"realizacje"_s), QVariant(qint64(70)));
    }

    void cancelledAppendReturnsToFormerRow()
    {
        addClients(3);
        auto rs = openSet();
        rs->setRecNo(2);
        QSignalSpy rows(rs.get(), &RecordSet::rowsChanged);
        rs->append();
        rs->setFieldValue(u"Nip"_s, u"x"_s);
        rs->cancel();
        // One signal for the row that append added and one for its removal. The position goes back
        // to row 2, where the set stood before the append.
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(rs->recNo(), 2);
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM klienci"_s).toInt(), 3);
    }

    void closeAndDestructionWriteNothing()
    {
        addClients(1);
        auto rs = openSet();
        rs->append();
        rs->setFieldValue(u"Nip"_s, u"nowy"_s);
        rs->close();
        QCOMPARE(rs->state(), RecordSetState::Inactive);
        rs->open();
        rs->edit();
        rs->setFieldValue(u"Nip"_s, u"zmieniony"_s);
        rs.reset();
        // group_concat joins the Nip values of the whole table, so N1 alone rules out both the
        // abandoned new row and the abandoned edit.
        QCOMPARE(m_store->scalar(u"SELECT group_concat(Nip) FROM klienci"_s), QVariant(u"N1"_s));
    }

    void editWritesOnlyChangedColumns()
    {
        addClients(1);
        // A trigger of the test's own makes the schema foreign: the searched columns (Pelna_nazwa,
        // Nip) then cannot be written, so this test writes others.
        m_store->exec(u"UPDATE klienci SET Miejscowosc = 'M1'; CREATE TABLE zapisy (n INTEGER); "
                      u"CREATE TRIGGER licz AFTER UPDATE ON klienci BEGIN INSERT INTO zapisy VALUES (1); END"_s);
        auto rs = openSet();
        auto other = secondConnection();
        auto theirs = openSet(u"select * from klienci"_s, other.get());

        // Setting a field to the value it already has leaves nothing to write. No UPDATE runs, so
        // the trigger records no row.
        rs->edit();
        rs->setFieldValue(u"Miejscowosc"_s, u"M1"_s); // set, but to the value it had
        rs->post();
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM zapisy"_s).toInt(), 0);

        // Another user changes a different column meanwhile: both changes survive.
        rs->edit();
        // Their post falls between this set's edit and its post. This set then writes Miejscowosc
        // alone, so the Ulica it read earlier does not overwrite theirs.
        theirs->edit();
        theirs->setFieldValue(u"Ulica"_s, u"Długa"_s);
        theirs->post();
        rs->setFieldValue(u"Miejscowosc"_s, u"Poznań"_s);
        rs->post();
        QCOMPARE(stored(u"Miejscowosc"_s, 1), QVariant(u"Poznań"_s));
        QCOMPARE(stored(u"Ulica"_s, 1), QVariant(u"Długa"_s));
    }

    void conflictingUpdateIsRefused_data()
    {
        QTest::addColumn<Action>("otherChange");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("afterCancel"); // Nip of the current row once the refused edit is cancelled
        QTest::addColumn<int>("rowsAfterCancel");
        QTest::newRow("changed") << Action([](RecordSet& rs) {
            rs.edit();
            rs.setFieldValue(u"Nip"_s, u"ich"_s);
            rs.post();
        }) << u"zmieniony przez innego użytkownika"_s
                                 << u"ich"_s << 2;
        // With the first row deleted elsewhere, cancel removes it here too. One row remains, and
        // N2 becomes current.
        QTest::newRow("deleted") << Action([](RecordSet& rs) { rs.deleteRecord(); })
                                 << u"usunięty przez innego użytkownika"_s << u"N2"_s << 1;
    }

    // The refused row is read again: Cancel shows what the store holds, and Edit, Post then store.
    void conflictingUpdateIsRefused()
    {
        QFETCH(Action, otherChange);
        QFETCH(QString, says);
        QFETCH(QString, afterCancel);
        QFETCH(int, rowsAfterCancel);
        addClients(2);
        auto rs = openSet();
        auto other = secondConnection();
        auto theirs = openSet(u"select * from klienci"_s, other.get());
        rs->edit();
        rs->setFieldValue(u"Nip"_s, u"moje"_s);
        otherChange(*theirs);
        // The refusal reads the row again, and that must not let a second post pass as if the
        // conflict were settled. So the same post is tried twice, and both times the typed value
        // and the Edit state have to survive.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                rs->post();
                QFAIL("the conflicting post succeeded");
            } catch (const DataError& e) {
                QVERIFY2(e.message().contains(says), qPrintable(e.message()));
            }
            QCOMPARE(rs->state(), RecordSetState::Edit);
            QCOMPARE(rs->fieldText(u"Nip"_s), u"moje"_s);
        }
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM klienci WHERE Nip = 'moje'"_s).toInt(), 0);
        // A move must not slip the refused row through either.
        QVERIFY_THROWS_EXCEPTION(DataError, rs->next());

        QSignalSpy rowsChanged(rs.get(), &RecordSet::rowsChanged);
        rs->cancel();
        QCOMPARE(rs->state(), RecordSetState::Browse);
        QCOMPARE(rs->recordCount(), rowsAfterCancel);
        // A changed row stays in its place and needs no new list. A deleted one shortens the list,
        // which is announced once.
        QCOMPARE(rowsChanged.count(), rowsAfterCancel == 2 ? 0 : 1);
        QCOMPARE(rs->recNo(), 1);
        QCOMPARE(rs->fieldText(u"Nip"_s), afterCancel);
        QCOMPARE(rs->valueAt(0, rs->fieldIndex(u"Nip"_s)).toString(), afterCancel);

        rs->edit();
        rs->setFieldValue(u"Nip"_s, u"moje"_s);
        rs->post();
        // The key is read from the current row, because it is 1 in the first case and 2 in the
        // second.
        const qint64 lp = rs->fieldValue(u"lp"_s).toLongLong();
        QCOMPARE(stored(u"Nip"_s, lp), QVariant(u"moje"_s));
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM klienci"_s).toInt(), rowsAfterCancel);
    }

    // As the old layer did: closing the connection closes its record sets, a pending row unwritten.
    void closingConnectionClosesItsSets()
    {
        addClients(2);
        auto editing = openSet();
        auto browsing = openSet(u"select * from pracownicy"_s);
        auto other = secondConnection();
        auto elsewhere = openSet(u"select * from klienci"_s, other.get());
        editing->edit();
        editing->setFieldValue(u"Nip"_s, u"porzucony"_s);
        QSignalSpy rows(editing.get(), &RecordSet::rowsChanged);
        QSignalSpy states(editing.get(), &RecordSet::stateChanged);

        m_connection->setConnected(false);
        QVERIFY(!editing->isActive());
        QVERIFY(!browsing->isActive());
        // Only the sets of the closed connection are affected; one on another connection to the
        // same store stays open.
        QVERIFY(elsewhere->isActive());
        QCOMPARE(rows.count(), 1);
        QCOMPARE(states.count(), 1);
        // On a closed set valueAt gives an invalid value, so a grid can still paint, while
        // fieldValue throws as it does for a set never opened.
        QCOMPARE(editing->valueAt(0, 0), QVariant());
        QVERIFY_THROWS_EXCEPTION(DataError, editing->fieldValue(u"Nip"_s));
        QCOMPARE(stored(u"Nip"_s, 1), QVariant(u"N1"_s));

        // Reopening connects again and reads the store afresh.
        editing->open();
        QVERIFY(m_connection->isConnected());
        QCOMPARE(editing->fieldText(u"Nip"_s), u"N1"_s);

        // A connection freed before its sets leaves them closed, not dangling.
        other.reset();
        QVERIFY(!elsewhere->isActive());
        // Reopening needs a connection. The set above could connect again through m_connection,
        // but this one has none left.
        QVERIFY_THROWS_EXCEPTION(DataError, elsewhere->open());
    }

    // The keys go 1, 2, 3, then 1, 3, then 1, then none. After a delete the following row takes
    // the place, or the new last one if there is none. Deleting with no row left throws.
    void deleteRecord()
    {
        addClients(3);
        auto rs = openSet();
        rs->setRecNo(2);
        rs->edit();
        rs->setFieldValue(u"Nip"_s, u"porzucony"_s); // dropped, not written, before the delete
        rs->deleteRecord();
        QCOMPARE(rs->state(), RecordSetState::Browse);
        QCOMPARE(rs->recordCount(), 2);
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(3)));
        QCOMPARE(m_store->scalar(u"SELECT group_concat(lp) FROM klienci"_s), QVariant(u"1,3"_s));
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM klienci WHERE Nip = 'porzucony'"_s).toInt(), 0);

        rs->last();
        rs->deleteRecord(); // the last row: the new last becomes current
        QCOMPARE(rs->fieldValue(u"lp"_s), QVariant(qint64(1)));

        rs->append(); // a new row is only dropped
        rs->deleteRecord();
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(m_store->scalar(u"SELECT count(*) FROM klienci"_s).toInt(), 1);

        rs->deleteRecord();
        QVERIFY(rs->isEmpty());
        QVERIFY_THROWS_EXCEPTION(DataError, rs->deleteRecord());
    }

    // An empty text is stored as Null in number and date columns. A T between day and time becomes
    // a space, and spaces around a number are ignored, so the stored form does not depend on the
    // form the caller used.
    void writeConversion_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("decimal text into whole number") << u"ocena_1"_s << QVariant(u" 12"_s) << QVariant(qint64(12));
        QTest::newRow("empty text into whole number") << u"ocena_1"_s << QVariant(u""_s) << QVariant();
        QTest::newRow("whole double into whole number") << u"id_zlec"_s << QVariant(40.0) << QVariant(qint64(40));
        QTest::newRow("QDate") << u"dt_1_s"_s << QVariant(QDate(2023, 7, 5)) << QVariant(u"2023-07-05"_s);
        QTest::newRow("ISO day text") << u"dt_1_s"_s << QVariant(u"2023-07-05"_s) << QVariant(u"2023-07-05"_s);
        QTest::newRow("empty text into date") << u"dt_1_s"_s << QVariant(u""_s) << QVariant();
        QTest::newRow("QDateTime") << u"dt"_s << QVariant(QDateTime(QDate(2023, 7, 5), QTime(8, 9, 10)))
                                   << QVariant(u"2023-07-05 08:09:10"_s);
        QTest::newRow("ISO date-time text")
            << u"dt"_s << QVariant(u"2023-07-05T08:09:10"_s) << QVariant(u"2023-07-05 08:09:10"_s);
        QTest::newRow("null") << u"pracownik_1"_s << QVariant() << QVariant();
        QTest::newRow("number into text") << u"pracownik_1"_s << QVariant(7) << QVariant(u"7"_s);
    }

    void writeConversion()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        auto rs = openSet(u"select * from realizacje"_s);
        rs->append();
        rs->setFieldValue(column, value);
        rs->post();
        // The local variable from QFETCH hides the method of the same name, hence this->. The
        // table starts empty, so the row just posted has key 1.
        QCOMPARE(this->stored(column, 1, u"realizacje"_s), stored);
    }

    void writeRefusesValuesThatDoNotFit_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text into whole number") << u"ocena_1"_s << QVariant(u"abc"_s);
        QTest::newRow("fraction into whole number") << u"ocena_1"_s << QVariant(u"1.5"_s);
        QTest::newRow("text into date") << u"dt_1_s"_s << QVariant(u"jutro"_s);
        // The text has the right form but names a day that does not exist, so checking the form
        // alone would not be enough.
        QTest::newRow("impossible day") << u"dt_1_s"_s << QVariant(u"2023-02-30"_s);
    }

    void writeRefusesValuesThatDoNotFit()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        auto rs = openSet(u"select * from realizacje"_s);
        rs->append();
        try {
            rs->setFieldValue(column, value);
            QFAIL("accepted");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains(column), qPrintable(e.message()));
        }
        // The refusal comes at setFieldValue and not at post, and it leaves the pending row
        // unmodified. A move would then drop the row as unchanged.
        QVERIFY(!rs->isModified());
    }

    void saveAndReloadReturnsToSameRow_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("closeFirst"); // the window closes its set before reconnecting, or right after
        QTest::newRow("edit, key order") << u"select * from lista_zadan"_s << false << true;
        QTest::newRow("add, key order") << u"select * from lista_zadan"_s << true << true;
        // status has two values over 150 rows, so nearly the whole order consists of ties. The row
        // comes back at the same number only if ties are resolved the same way on each read.
        QTest::newRow("edit, order with ties") << u"select * from lista_zadan order by status"_s << false << true;
        QTest::newRow("edit, text order, closed by reconnecting")
            << u"select * from lista_zadan order by status, nazwa_klienta"_s << false << false;
        QTest::newRow("add, closed by reconnecting") << u"select * from lista_zadan"_s << true << false;
        QTest::newRow("edit, period") << u"select * from lista_zadan where (z_dnia>=#2023-07-01#) and "
                                         u"(z_dnia<=#2023-07-31#)"_s
                                      << false << true;
    }

    void saveAndReloadReturnsToSameRow()
    {
        QFETCH(QString, statement);
        QFETCH(bool, adding);
        QFETCH(bool, closeFirst);
        // One row in three is Zakończone, the others Oczekujące. The days run from 01 to 28 within
        // July 2023, so the period case covers the whole table and row 97 exists in each
        // statement.
        for (int i = 0; i < 150; ++i)
            m_store->exec(u"INSERT INTO lista_zadan (status, z_dnia, temat) VALUES ('%1', '2023-07-%2', 'T%3')"_s
                              .arg(i % 3 ? u"Oczekujące"_s : u"Zakończone"_s)
                              .arg(i % 28 + 1, 2, 10, QChar(u'0'))
                              .arg(i));
        auto rs = openSet(statement);
        if (adding) {
            rs->append();
            rs->setFieldValue(u"status"_s, u"Oczekujące"_s);
            rs->setFieldValue(u"z_dnia"_s, QDate(2023, 7, 9));
        } else {
            rs->setRecNo(97);
            rs->edit();
        }
        rs->setFieldValue(u"temat"_s, u"zapisany"_s);
        rs->post();
        // The number is taken after the post. For an added row it is 151, the same place that key
        // order gives it when read again; for the edits only temat changes, which no statement
        // here sorts or filters by.
        const int recNo = rs->recNo();
        if (closeFirst)
            rs->close();
        // Where the set was not closed first, this closes it. The close further down then meets a
        // set that is already closed and must accept that quietly.
        m_connection->setConnected(false);
        m_connection->setConnected(true);
        rs->close();
        rs->open();
        rs->setRecNo(recNo);
        QCOMPARE(rs->fieldText(u"temat"_s), u"zapisany"_s);
    }
};

// An application without a GUI is enough here, as controls are played by updater functions.
QTEST_GUILESS_MAIN(TestRecordSetEditing)
#include "tst_record_set_editing.moc"
