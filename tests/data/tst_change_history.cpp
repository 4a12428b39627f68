// The change history on both engines: each change the program posts is recorded with it, in the
// same transaction, and a change that is refused or fails leaves no entry.
#include "change_history.h"
#include "data_error.h"
#include "engine_fixture.h"
#include "notices.h"
#include "office_login.h"
#include "postgres_engine.h"
#include "rtf.h"

#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn::data;

namespace {
// In code page 1250 the escaped byte e6 is the letter ć, so the plain text of this note is
// "Zadzwonić do klienta". Tests compare against that text or against the raw markup, depending on
// whether a reader is set.
const QString kRtf = uR"({\rtf1\ansi\ansicpg1250 {\fonttbl{\f0 Arial;}}\f0 Zadzwoni\'e6 do klienta\par})"_s;
}

class TestChangeHistory : public QObject, private EngineFixture
{
    Q_OBJECT

    QString entries() const
    {
        return scalar(u"SELECT count(*) FROM historia_zmian"_s).toString();
    }
    QVariant last(const QString& column) const
    {
        // The highest lp counts as the newest entry. The column name is put into the SQL as a
        // quoted identifier, so it must match the stored spelling exactly.
        return scalar(u"SELECT \"%1\" FROM historia_zmian ORDER BY lp DESC LIMIT 1"_s.arg(column));
    }

private slots:
    // Global test data: Qt runs every test function below once for each row added here.
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        setUpEngine();
        // Entries are written only while an author is set, so this has to come before any post
        // whose entry a test counts.
        setChangeAuthor({u"anna"_s, u"Nowak Anna"_s});
        setPlainTextReader(&tarn::richtext::toPlainText); // as the program does at start
    }
    void cleanup()
    {
        // The reader and the author outlive a single test, and some tests change them. Qt calls
        // cleanup after a failed test too, so the next one starts from a known state.
        setPlainTextReader(nullptr);
        clearChangeAuthor();
        tearDownEngine();
    }

    void updateOfTwoFieldsIsOneEntryWithBoth()
    {
        // Putting the row in through the fixture adds no entry of its own, which is why the count
        // after the post below is 1 and not 2.
        const qint64 lp = insert(u"lista_zadan"_s, {{u"status"_s, u"Oczekujące"_s}, {u"temat"_s, u"Serwis"_s}});
        auto rs = openSet(u"select * from lista_zadan"_s);
        rs->edit();
        rs->setFieldValue(u"status"_s, u"Zakończone"_s);
        rs->setFieldValue(u"notatka"_s, kRtf);
        rs->post();

        QCOMPARE(entries(), u"1"_s);
        QCOMPARE(last(u"tabela"_s).toString(), u"lista_zadan"_s);
        QCOMPARE(last(u"lp_wiersza"_s).toLongLong(), lp);
        QCOMPARE(last(u"rodzaj"_s).toString(), u"Zmiana"_s);
        QCOMPARE(last(u"uzytkownik"_s).toString(), u"anna"_s);
        QCOMPARE(last(u"pracownik"_s).toString(), u"Nowak Anna"_s);
        QVERIFY(!last(u"kiedy"_s).toString().isEmpty());
        // Rich text as its plain text; fields not changed are not named.
        const QStringList lines = last(u"zmiany"_s).toString().split(u'\n');
        // An empty old value leaves nothing between the colon's space and the arrow's, hence the
        // two spaces in "notatka:  →". The field temat was not touched and so has no line.
        QCOMPARE(lines, (QStringList{u"status: Oczekujące → Zakończone"_s, u"notatka:  → Zadzwonić do klienta"_s}));
    }

    void insertAndDeleteAreRecorded()
    {
        auto rs = openSet(u"select * from klienci"_s);
        rs->append();
        rs->setFieldValue(u"Pelna_nazwa"_s, u"Żuraw sp. z o.o."_s);
        rs->setFieldValue(u"Rabat"_s, 2.5);
        rs->post();
        // The key is read after the post, since the new row gets it only when it is stored.
        const qint64 lp = rs->fieldValue(u"lp"_s).toLongLong();
        QCOMPARE(entries(), u"1"_s);
        QCOMPARE(last(u"rodzaj"_s).toString(), u"Dodanie"_s);
        QCOMPARE(last(u"lp_wiersza"_s).toLongLong(), lp);
        // Numbers are written with a decimal comma, so 2.5 appears as "2,5".
        QCOMPARE(last(u"zmiany"_s).toString(), u"Pelna_nazwa:  → Żuraw sp. z o.o.\nRabat:  → 2,5"_s);

        // The set still stands on the row it has just posted, so this deletes that row and the
        // entry must carry the same lp.
        rs->deleteRecord();
        QCOMPARE(entries(), u"2"_s);
        QCOMPARE(last(u"rodzaj"_s).toString(), u"Usunięcie"_s);
        QCOMPARE(last(u"lp_wiersza"_s).toLongLong(), lp);
        // What was deleted can be read back from its entry.
        QCOMPARE(last(u"zmiany"_s).toString(), u"Pelna_nazwa: Żuraw sp. z o.o. → \nRabat: 2,5 → "_s);
    }

    void refusedPostLeavesNoEntry()
    {
        insert(u"oferty"_s, {{u"temat_oferty"_s, u"Dach"_s}});
        // Both sets must read the row before either posts. When the first one then posts, it still
        // holds "Dach" as the value it read while the store already has "Elewacja", and that
        // difference makes the conflict.
        auto mine = openSet(u"select * from oferty"_s);
        auto otherPc = newConnection();
        auto theirs = openSet(u"select * from oferty"_s, otherPc.get());
        mine->edit();
        mine->setFieldValue(u"temat_oferty"_s, u"Dach i rynny"_s);
        theirs->edit();
        theirs->setFieldValue(u"temat_oferty"_s, u"Elewacja"_s);
        theirs->post();
        QCOMPARE(entries(), u"1"_s);

        QVERIFY_THROWS_EXCEPTION(DataError, mine->post());
        // The single entry is the other connection's. Its text is checked as well, because the
        // count alone would not show whose change was recorded.
        QCOMPARE(entries(), u"1"_s);
        QVERIFY(last(u"zmiany"_s).toString().contains(u"Elewacja"_s));
    }

    void changeIsKeptOnlyWithItsEntry()
    {
        // An entry that cannot be written takes its change with it: both or neither.
        const qint64 lp = insert(u"realizacje"_s, {{u"ocena_1"_s, 10}});
        if (onServer()) {
            // PostgreSQL needs a function for the trigger to call, while SQLite takes the trigger
            // body inline. Either way, inserting into the history fails with an error.
            exec(u"CREATE FUNCTION tarn_test_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                 u"$$BEGIN RAISE EXCEPTION 'odmowa'; END$$"_s);
            exec(u"CREATE TRIGGER refuse BEFORE INSERT ON historia_zmian FOR EACH ROW EXECUTE FUNCTION "
                 u"tarn_test_refuse()"_s);
        } else {
            exec(u"CREATE TRIGGER refuse BEFORE INSERT ON historia_zmian BEGIN SELECT RAISE(ABORT, 'odmowa'); END"_s);
        }
        auto rs = openSet(u"select * from realizacje"_s);
        rs->edit();
        rs->setFieldValue(u"ocena_1"_s, 90);
        QVERIFY_THROWS_EXCEPTION(DataError, rs->post());
        // The trigger goes first because it depends on the function, which PostgreSQL would
        // otherwise refuse to drop.
        if (onServer()) {
            exec(u"DROP TRIGGER refuse ON historia_zmian"_s);
            exec(u"DROP FUNCTION tarn_test_refuse()"_s);
        }
        // Still 10, the value put in at the start: the 90 was rolled back together with the entry
        // that could not be written.
        QCOMPARE(value(u"realizacje"_s, lp, u"ocena_1"_s).toLongLong(), 10);
        QCOMPARE(entries(), u"0"_s);
    }

    void storeMadeBeforeGetsTheTableOnOpen()
    {
        if (onServer())
            QSKIP("the file store only: a server adds it once per program run");
        const qint64 lp = insert(u"Slowniki"_s, {{u"nazwa"_s, u"szt."_s}});
        exec(u"DROP TABLE historia_zmian"_s);
        QStringList heard;
        const NoticeHandler before =
            setNoticeHandler([&](NoticeKind, const QString& message) { heard << message; });
        // A new connection is used because the missing table is noticed when a store is opened,
        // and the table was dropped just above.
        auto connection = newConnection();
        auto rs = openSet(u"select * from Slowniki"_s, connection.get());
        setNoticeHandler(before);
        QCOMPARE(heard.size(), 1);
        QVERIFY2(heard.first().contains(u"historię zmian"_s), qPrintable(heard.first()));
        // Nothing already saved is lost, and the next change is recorded.
        QCOMPARE(rs->fieldValue(u"nazwa"_s).toString(), u"szt."_s);
        rs->edit();
        rs->setFieldValue(u"nazwa"_s, u"kg"_s);
        rs->post();
        QCOMPARE(value(u"Slowniki"_s, lp, u"nazwa"_s).toString(), u"kg"_s);
        QCOMPARE(entries(), u"1"_s);
    }

    void serverStoreMadeBeforeGetsTheTableFromItsOwner()
    {
        if (!onServer())
            QSKIP("the server only");
        // A database of its own: the engine settles the table once per service and run.
        tarn::testsupport::PgTestServer old;
        TARN_REQUIRE_PG_SERVER(old);
        tarn::testsupport::OfficeLogin office(old, u"hist"_s);
        QVERIFY2(office.error().isEmpty(), qPrintable(office.error()));
        old.exec(u"DROP TABLE historia_zmian"_s);
        const QString role = old.database() + u"_biuro"_s;
        // to_regclass gives NULL for a name that does not exist instead of raising an error, so it
        // can be asked before and after the table is made.
        auto tableThere = [&] { return !old.scalar(u"SELECT to_regclass('historia_zmian')"_s).isNull(); };
        QStringList heard;
        const NoticeHandler before =
            setNoticeHandler([&](NoticeKind, const QString& message) { heard << message; });
        // The handler refers to the local list, and a failed check returns from the function
        // early. The guard puts the old handler back on every way out.
        const auto restore = qScopeGuard([&] { setNoticeHandler(before); });

        // An office login may not add it: it is told so, and works on without the history.
        {
            // Constructing the engine is enough to trigger the check for the table, so it is
            // destroyed again at once.
            PostgresEngine engine(office.login(), u"baza"_s);
        }
        QCOMPARE(heard.size(), 1);
        QVERIFY2(heard.first().contains(u"nie może jej utworzyć"_s), qPrintable(heard.first()));
        QVERIFY(!tableThere());

        // The owner adds it, and the roles that may add tasks may add and read entries, no more.
        heard.clear();
        {
            PostgresEngine engine(old.service(), u"baza"_s);
        }
        QCOMPARE(heard.size(), 1);
        QVERIFY2(heard.first().contains(u"zapisuje od teraz historię zmian"_s), qPrintable(heard.first()));
        QVERIFY(tableThere());
        // Asks the server for the office role's rights on the table, so they can be checked
        // without signing in as that role or changing any rows.
        auto may = [&](const QString& right) {
            return old.scalar(u"SELECT has_table_privilege($1, 'historia_zmian', $2)"_s, {role, right}).toBool();
        };
        QVERIFY(may(u"INSERT"_s));
        QVERIFY(may(u"SELECT"_s));
        QVERIFY(!may(u"UPDATE"_s));
        QVERIFY(!may(u"DELETE"_s));
    }

    void withoutSignInNothingIsRecorded()
    {
        // Undoes what init set up, leaving the post below without an author.
        clearChangeAuthor();
        auto rs = openSet(u"select * from pracownicy"_s);
        rs->append();
        rs->setFieldValue(u"nazwisko"_s, u"Kowal"_s);
        rs->post();
        QCOMPARE(entries(), u"0"_s);
    }

    void withoutTextReaderRichTextIsKeptAsStored()
    {
        setPlainTextReader(nullptr);
        insert(u"lista_zadan"_s, {{u"temat"_s, u"Serwis"_s}});
        auto rs = openSet(u"select * from lista_zadan"_s);
        rs->edit();
        rs->setFieldValue(u"notatka"_s, kRtf);
        rs->post();
        // With no reader the whole markup follows the arrow, where the same note gave "Zadzwonić
        // do klienta" in the first test.
        QCOMPARE(last(u"zmiany"_s).toString(), u"notatka:  → "_s + kRtf);
    }
};

QTEST_GUILESS_MAIN(TestChangeHistory)
#include "tst_change_history.moc"
