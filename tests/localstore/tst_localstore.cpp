/*
 * Exercises the local SQLite file that holds the akcje table, both directly through AkcjeStore and
 * through the hidden buttons and grids of AkcjeControls. Each test gets a fresh path; the store
 * opens it on first use and then keeps it locked, so set-up connections are closed before the
 * store opens the file. In the control tests SpeedButton4 makes the table anew, SpeedButton5
 * copies the tasks into it, and SpeedButton6 and SpeedButton10 fill the grids in sorted order.
 * Errors are collected by PromptDouble, so a test can check both their text and their number.
 */
#include "action_controls.h"
#include "akcje_controls.h"
#include "local_fixture.h"
#include "local_store.h"
#include "connection.h"
#include "find_control.h"
#include "prompt_double.h"
#include "record_set.h"
#include "temp_store.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace tarn::localstore;
using localtest::Other;

namespace {

// Reads what a grid would display, so a null or absent value comes out as an empty string.
QStringList column(QAbstractItemModel* model, int c)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, c).data().toString());
    return out;
}

// Builds a task under the column names of lista_zadan. A null QString as client gives a null
// variant, which the mapping tests rely on.
QVariantMap task(qint64 lp, const QString& person, const QString& client)
{
    return {{u"lp"_s, lp}, {u"odpowiedzialny"_s, person}, {u"nazwa_klienta"_s, client}, {u"temat"_s, u"x"_s}};
}

// A name that finds no button clicks nothing, so the checks that follow have to show the click's
// effect.
void click(QWidget* host, const QString& name)
{
    if (auto* button = tarn::testsupport::findControl<QAbstractButton>(host, name))
        button->click();
}

QAbstractItemModel* gridRows(QWidget* host, const QString& name)
{
    auto* grid = tarn::testsupport::findControl<QTableView>(host, name);
    return grid ? grid->model() : nullptr;
}

} // namespace

class TestLocalStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Names a file that does not exist yet; whether and when it appears is part of what the tests
    // check.
    QString m_path;

private slots:
    void initTestCase()
    {
        // Test mode and an organization name of its own keep the paths and settings used here
        // apart from those of a real user.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(u"TarnLocalStoreTest"_s);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // init also runs before each data row, so the counter is static and every row gets its own
        // file.
        static int n = 0;
        m_path = m_dir.filePath(u"baza%1.db"_s.arg(++n));
    }

    void createStatementIsOneLineOfTwoStatements()
    {
        const QString text = createAkcjeStatement();
        // The exact length pins the whole text, so a changed blank or column fails here even
        // though only the start and end are compared.
        QCOMPARE(text.size(), 314);
        QVERIFY(!text.contains(u'\n'));
        QVERIFY(text.startsWith(u"DROP TABLE IF EXISTS akcje;CREATE TABLE akcje (lp INTEGER   NOT NULL UNIQUE,"_s));
        QVERIFY(text.endsWith(u"PRIMARY KEY (lp AUTOINCREMENT))"_s));
        // The single semicolon parts the two statements; there is none at the end.
        QCOMPARE(text.count(u';'), 1);
    }

    void pathIsASettingWithTheFixedDefault()
    {
        // A value left by an earlier run would hide the default, so the setting is cleared first,
        // and again at the end for the tests that follow.
        QSettings().remove(u"localstore/path"_s);
        QCOMPARE(akcjePath(), defaultAkcjePath());
#ifdef Q_OS_WIN
        QCOMPARE(defaultAkcjePath(), u"C:\\Zbiornica\\BAZA_sqlite.db"_s);
#else
        QCOMPARE(defaultAkcjePath(), QDir::home().filePath(u"Zbiornica/BAZA_sqlite.db"_s));
#endif
        QSettings().setValue(u"localstore/path"_s, m_path);
        QCOMPARE(akcjePath(), m_path);
        QSettings().remove(u"localstore/path"_s);
    }

    void openedOnFirstUseWithItsSettings()
    {
        // Constructing the store only remembers the path; create is the first call that needs the
        // database, and so the one that makes the file.
        AkcjeStore store(m_path);
        QVERIFY(!store.isOpen());
        QVERIFY(!QFile::exists(m_path));
        store.create();
        QVERIFY(QFile::exists(m_path));
        auto& db = store.database();
        // The locking and synchronous settings belong to a connection, not to the file, so they
        // are read through the store's own connection; a second one would report its own values.
        QCOMPARE(db.pragma(u"locking_mode"_s).toString(), u"exclusive"_s);
        // 0 is OFF: SQLite does not wait for the disk, which is fast but can damage the file if
        // the power fails.
        QCOMPARE(db.pragma(u"synchronous"_s).toLongLong(), 0);
        QCOMPARE(db.pragma(u"journal_mode"_s).toString(), u"delete"_s);
        QCOMPARE(db.pragma(u"encoding"_s).toString(), u"UTF-8"_s);
    }

    void createReplacesAkcjeWithAnEmptyTable_data()
    {
        QTest::addColumn<bool>("hadAkcje");
        QTest::addColumn<int>("presses");
        QTest::newRow("no akcje yet") << false << 1;
        QTest::newRow("akcje with rows") << true << 1;
        QTest::newRow("pressed twice") << true << 2;
    }

    void createReplacesAkcjeWithAnEmptyTable()
    {
        QFETCH(bool, hadAkcje);
        QFETCH(int, presses);
        {
            // The block closes this connection before the store opens the same file and locks it.
            Other before(m_path);
            // An unrelated table with one row, to show that create touches nothing but akcje.
            before.db.exec(u"CREATE TABLE inne (x INTEGER); INSERT INTO inne VALUES (7)"_s);
            if (hadAkcje)
                before.db.exec(u"CREATE TABLE akcje (lp INTEGER PRIMARY KEY, stara TEXT);"
                               u"INSERT INTO akcje (stara) VALUES ('a'), ('b')"_s);
        }
        AkcjeStore store(m_path);
        // Every turn creates the table, adds a row and creates it again, so the row must be gone
        // by the end. Two presses make four creations in all.
        for (int i = 0; i < presses; ++i) {
            store.create();
            store.database().exec(u"INSERT INTO akcje (nazwisko) VALUES ('Nowak')"_s);
            store.create();
        }
        const LocalRows rows = store.query(u"select * from akcje"_s);
        // The old table had the columns lp and stara; finding the new list, in order, shows that
        // the table was replaced and not just emptied.
        QCOMPARE(rows.columns, (QStringList{u"lp"_s, u"dt"_s, u"nazwisko"_s, u"imie"_s, u"seria_a"_s, u"seria_b"_s,
                                            u"razem"_s, u"adres"_s}));
        QVERIFY(rows.rows.isEmpty());
        QCOMPARE(store.query(u"select x from inne"_s).rows.value(0).value(0).toLongLong(), 7);
    }

    void dtDefaultsToLocalNowAndLpIsNeverReused()
    {
        AkcjeStore store(m_path);
        store.create();
        auto& db = store.database();
        // dt holds whole seconds, so a row written at 10:00:00.9 reads 10:00:00 and would seem
        // older than the moment before the insert; two seconds of slack allow for that.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        // A, B and C get lp 1, 2 and 3. After 3 is deleted D gets 4, because AUTOINCREMENT
        // remembers the highest number used; a plain integer key would hand out 3 again.
        db.exec(u"INSERT INTO akcje (nazwisko) VALUES ('A'), ('B'), ('C'); DELETE FROM akcje WHERE lp = 3;"
                u"INSERT INTO akcje (nazwisko) VALUES ('D')"_s);
        const LocalRows rows = store.query(u"select lp, dt from akcje order by lp"_s);
        QCOMPARE(rows.rows.size(), 3);
        QCOMPARE(rows.rows.last().value(0).toLongLong(), 4);
        const QString dt = rows.rows.last().value(1).toString();
        QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s).match(dt).hasMatch(),
                 qPrintable(dt));
        // The text is read as local time, so a UTC stamp would miss the window wherever the local
        // zone differs from UTC.
        const QDateTime stored = QDateTime::fromString(dt, u"yyyy-MM-dd HH:mm:ss"_s);
        QVERIFY2(stored >= before && stored <= QDateTime::currentDateTime().addSecs(2), qPrintable(dt));
    }

    void taskRowMapping_data()
    {
        QTest::addColumn<QVariantMap>("task");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant null;
        // The client becomes adres and the task's lp becomes seria_a; nothing in the task supplies
        // seria_b or razem, so both stay null.
        QTest::newRow("display name split at the first blank")
            << task(5, u"Nowak Jan Maria"_s, u"Firma ABC"_s)
            << QVariantMap{{u"nazwisko"_s, u"Nowak"_s}, {u"imie"_s, u"Jan Maria"_s}, {u"adres"_s, u"Firma ABC"_s},
                           {u"seria_a"_s, 5},           {u"seria_b"_s, null},        {u"razem"_s, null}};
        // Missing parts become null, not empty text: a single word has no imie, and an empty
        // client gives no adres.
        QTest::newRow("one word, no client")
            << task(6, u"Nowak"_s, QString())
            << QVariantMap{{u"nazwisko"_s, u"Nowak"_s}, {u"imie"_s, null},    {u"adres"_s, null},
                           {u"seria_a"_s, 6},           {u"seria_b"_s, null}, {u"razem"_s, null}};
        // The key is in capitals, yet its value must arrive under nazwisko and displace Nowak;
        // imie is still taken from the display name.
        QVariantMap own = task(7, u"Nowak Jan"_s, u"Firma"_s);
        own.insert(u"NAZWISKO"_s, u"Kowalska"_s);
        own.insert(u"razem"_s, 12);
        // Null values under the store's own column names count as not given, so the derived values
        // are used.
        QVariantMap empty = task(8, u"Nowak Jan"_s, u"Firma"_s);
        empty.insert(u"nazwisko"_s, QVariant());
        empty.insert(u"adres"_s, QVariant());
        QTest::newRow("the store's own columns left empty")
            << empty << QVariantMap{{u"nazwisko"_s, u"Nowak"_s}, {u"imie"_s, u"Jan"_s}, {u"adres"_s, u"Firma"_s},
                                    {u"seria_a"_s, 8},           {u"seria_b"_s, null},  {u"razem"_s, null}};
        QTest::newRow("a task's own values win, any case")
            << own << QVariantMap{{u"nazwisko"_s, u"Kowalska"_s}, {u"imie"_s, u"Jan"_s},
                                  {u"adres"_s, u"Firma"_s},       {u"seria_a"_s, 7},
                                  {u"seria_b"_s, null},           {u"razem"_s, 12}};
    }

    void taskRowMapping()
    {
        QFETCH(QVariantMap, task);
        QFETCH(QVariantMap, expected);
        const QVariantMap row = akcjeRowFromTask(task);
        // The maps must have the same keys, so lp and dt may not appear; the table fills those two
        // itself on insert.
        QCOMPARE(row.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Null is compared separately, because a null and an empty text both read as "" in the
            // next line.
            QCOMPARE(row.value(it.key()).isNull(), it.value().isNull());
            QCOMPARE(row.value(it.key()).toString(), it.value().toString());
        }
    }

    void copyAppendsEveryTaskWithNow()
    {
        QWidget host;
        tarn::testsupport::PromptDouble prompt;
        QList<QVariantMap> tasks{task(1, u"Nowak Jan"_s, u"A"_s), task(2, u"Lis Ewa"_s, u"B"_s)};
        // The controls get a function, not a list, so the tasks are asked for when needed and the
        // list has to outlive the controls.
        AkcjeControls controls(
            &host, [&] { return tasks; }, m_path);
        click(&host, u"SpeedButton4"_s);
        // Copying appends: two presses with two tasks give four rows, the last being Lis again.
        // The task's lp goes into seria_a, so the same task can be copied twice without a clash in
        // the unique lp.
        click(&host, u"SpeedButton5"_s);
        click(&host, u"SpeedButton5"_s);
        QVERIFY2(prompt.errors().isEmpty(), qPrintable(prompt.errors().join(u'\n')));
        const LocalRows rows = controls.store().query(u"select lp, nazwisko, imie, adres, seria_a, dt from akcje"_s);
        QCOMPARE(rows.rows.size(), 4);
        QCOMPARE(rows.rows.at(3).value(1).toString(), u"Lis"_s);
        QCOMPARE(rows.rows.at(3).value(2).toString(), u"Ewa"_s);
        QCOMPARE(rows.rows.at(3).value(3).toString(), u"B"_s);
        QCOMPARE(rows.rows.at(3).value(4).toLongLong(), 2);
        QVERIFY(!rows.rows.at(3).value(5).toString().isEmpty());
    }

    void taskRowsAreReadWithoutMovingTheTaskRecordSet()
    {
        tarn::testsupport::TempStore main;
        main.insert(u"lista_zadan"_s, {{u"odpowiedzialny"_s, u"Nowak Jan"_s}, {u"nazwa_klienta"_s, u"A"_s}});
        main.insert(u"lista_zadan"_s, {{u"odpowiedzialny"_s, u"Lis Ewa"_s}, {u"nazwa_klienta"_s, u"B"_s}});
        tarn::data::Connection connection;
        connection.setConnectionString(main.connectionString());
        tarn::data::RecordSet tasks;
        tasks.setConnection(&connection);
        tasks.setCommandText(u"select * from lista_zadan"_s);
        tasks.open();
        // The cursor is moved off the first row, so a read that left it at the start would show in
        // recNo below.
        tasks.setRecNo(2);

        const QList<QVariantMap> rows = storedRowsOf(tasks);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(akcjeRowFromTask(rows.at(0)).value(u"nazwisko"_s).toString(), u"Nowak"_s);
        QCOMPARE(akcjeRowFromTask(rows.at(1)).value(u"adres"_s).toString(), u"B"_s);
        QCOMPARE(tasks.recNo(), 2);

        // A pending change is neither posted nor dropped by a copy.
        tasks.edit();
        tasks.setFieldValue(u"temat"_s, u"w toku"_s);
        // While a change is pending the read throws instead of deciding for the user; the edit
        // state and the typed value must both survive that.
        QVERIFY_THROWS_EXCEPTION(tarn::data::DataError, storedRowsOf(tasks));
        QVERIFY(tasks.isEditing());
        QCOMPARE(tasks.fieldValue(u"temat"_s).toString(), u"w toku"_s);
    }

    void copyIsAllOrNothing()
    {
        QWidget host;
        tarn::testsupport::PromptDouble prompt;
        // The refused task stands in the middle, so one row has already gone in when the copy
        // fails and one is still to come.
        QList<QVariantMap> tasks{task(1, u"Nowak Jan"_s, u"A"_s), task(2, u"Zły Adam"_s, u"B"_s),
                                 task(3, u"Lis Ewa"_s, u"C"_s)};
        AkcjeControls controls(
            &host, [&] { return tasks; }, m_path);
        click(&host, u"SpeedButton4"_s);
        auto& db = controls.store().database();
        // ABORT undoes only the statement that failed. The first task's row would therefore remain
        // unless the whole copy runs in one transaction, and Stary shows that older rows are kept.
        db.exec(u"INSERT INTO akcje (nazwisko) VALUES ('Stary');"
                u"CREATE TRIGGER odmowa BEFORE INSERT ON akcje WHEN NEW.nazwisko = 'Zły' "
                u"BEGIN SELECT RAISE(ABORT, 'odmowa zapisu'); END"_s);
        click(&host, u"SpeedButton5"_s);
        // One error for the whole copy, not one for each task.
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors().first().contains(u"odmowa zapisu"_s), qPrintable(prompt.errors().first()));
        const LocalRows rows = controls.store().query(u"select nazwisko from akcje"_s);
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.rows.first().first().toString(), u"Stary"_s);
        // Nothing was left half-done: the next copy starts afresh.
        db.exec(u"DROP TRIGGER odmowa"_s);
        click(&host, u"SpeedButton5"_s);
        QCOMPARE(prompt.errors().size(), 1);
        // Stary and the three tasks make 4; a transaction left open by the failed copy would have
        // got in the way of this one.
        QCOMPARE(controls.store().query(u"select count(*) from akcje"_s).rows.first().first().toLongLong(), 4);
    }

    void copyWithoutAkcjeShowsTheEngineError()
    {
        QWidget host;
        tarn::testsupport::PromptDouble prompt;
        AkcjeControls controls(
            &host, [] { return QList<QVariantMap>{task(1, u"A B"_s, u"C"_s)}; }, m_path);
        // SpeedButton4 was not pressed, so the file opens but has no akcje, and the engine's own
        // words must reach the person.
        click(&host, u"SpeedButton5"_s);
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors().first().contains(u"no such table: akcje"_s), qPrintable(prompt.errors().first()));
    }

    void sortedViewsShowOnlyTheLastOrder()
    {
        QWidget host;
        tarn::testsupport::PromptDouble prompt;
        // No task source is needed, as nothing is copied here.
        AkcjeControls controls(&host, {}, m_path);
        click(&host, u"SpeedButton4"_s);
        controls.store().database().exec(
            u"INSERT INTO akcje (nazwisko, imie, razem, adres) VALUES "
            u"('Nowak', 'Piotr', 5, 'x'), ('Adamski', 'Jan', 20, 'y'), ('Nowak', 'Anna', 12, 'z')"_s);
        // The models are fetched once, before the first sort, so the grids must go on using the
        // same model objects when the order changes.
        auto* grid2 = gridRows(&host, u"DBGrid2"_s);
        auto* grid3 = gridRows(&host, u"DBGrid3"_s);

        click(&host, u"SpeedButton6"_s);
        // Ordered by nazwisko and then imie: the two Nowak rows were inserted as Piotr, Anna and
        // must come out as Anna, Piotr.
        QCOMPARE(column(grid3, 2), (QStringList{u"Adamski"_s, u"Nowak"_s, u"Nowak"_s}));
        QCOMPARE(column(grid3, 3), (QStringList{u"Jan"_s, u"Anna"_s, u"Piotr"_s}));
        // The grids show the columns in different places: the third column of DBGrid2 holds imie,
        // which is the fourth in DBGrid3.
        QCOMPARE(column(grid2, 2), column(grid3, 3));

        click(&host, u"SpeedButton10"_s);
        // Descending by number. Sorted as text the order would be 5, 20, 12.
        QCOMPARE(column(grid3, 6), (QStringList{u"20"_s, u"12"_s, u"5"_s}));
        QCOMPARE(column(grid2, 9), column(grid3, 6));
        // `a`, `b`, `r` are no columns of akcje.
        for (int c : {3, 4, 5})
            QCOMPARE(column(grid2, c), (QStringList{QString(), QString(), QString()}));
        // A column without a matching field still keeps its heading while its cells stay empty.
        QCOMPARE(grid2->headerData(3, Qt::Horizontal).toString(), u"a"_s);
        QVERIFY(prompt.errors().isEmpty());
    }

    void exclusiveLockingShutsOutASecondConnection()
    {
        {
            Other setup(m_path);
            setup.db.exec(u"CREATE TABLE test (lp INTEGER PRIMARY KEY, link TEXT)"_s);
        }
        Other other(m_path);
        {
            AkcjeStore store(m_path);
            // The first query opens the file. In exclusive mode SQLite does not give the read lock
            // back afterwards, which is what blocks the writer below.
            store.query(u"select count(*) from test"_s);
            // After a read others may still read, but not write.
            QVERIFY(other.tryScalar(u"select count(*) from test"_s).isEmpty());
            QVERIFY(other.tryExec(u"INSERT INTO test (link) VALUES ('a')"_s).contains(u"locked"_s));

            // Writing raises the lock to an exclusive one, which is also kept after the statement
            // ends.
            store.create();
            // After a write they cannot even read.
            QVERIFY(other.tryScalar(u"select count(*) from test"_s).contains(u"locked"_s));
        }
        // Closing releases the file.
        QVERIFY(other.tryExec(u"INSERT INTO test (link) VALUES ('a')"_s).isEmpty());
        // The table made while the file was locked is there for others once the store has closed.
        QCOMPARE(other.scalar(u"select count(*) from akcje"_s).toLongLong(), 0);
    }

    void missingFolderGivesTheEngineError()
    {
        QWidget host;
        tarn::testsupport::PromptDouble prompt;
        // SQLite creates a missing file but not a missing folder, and the check below makes sure
        // the store does not create the folder either.
        const QString path = m_dir.filePath(u"brak/BAZA_sqlite.db"_s);
        AkcjeControls controls(&host, {}, path);
        click(&host, u"SpeedButton4"_s);
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors().first().contains(u"unable to open database file"_s),
                 qPrintable(prompt.errors().first()));
        QVERIFY(!QDir(m_dir.filePath(u"brak"_s)).exists());
        // The next press tries again and says the same.
        click(&host, u"SpeedButton6"_s);
        // A failed open leaves nothing behind that would silence or change the next attempt, so
        // each press adds one error.
        QCOMPARE(prompt.errors().size(), 2);
    }

    void controlsAreHiddenAndPlaced()
    {
        QWidget host;
        host.resize(906, 556);
        AkcjeControls controls(&host, {}, m_path);
        // Children of a window that is not shown are never visible, so the checks below mean
        // something only after this call.
        host.show();
        const QList<std::pair<QString, QRect>> expected{
            {u"SpeedButton4"_s, {1079, 323, 23, 22}}, {u"SpeedButton5"_s, {1108, 323, 23, 22}},
            {u"SpeedButton6"_s, {1079, 295, 23, 22}}, {u"SpeedButton10"_s, {320, 503, 23, 22}},
            {u"DBGrid2"_s, {1108, 10, 73, 120}},      {u"DBGrid3"_s, {1108, 136, 93, 120}}};
        for (const auto& [name, rect] : expected) {
            auto* w = host.findChild<QWidget*>(name);
            QVERIFY2(w, qPrintable(name));
            QCOMPARE(w->geometry(), rect);
            QVERIFY2(!w->isVisible(), qPrintable(name));
        }
        QVERIFY(host.findChild<QAbstractButton*>(u"SpeedButton4"_s)->text().isEmpty());
        // Building, placing and showing the controls must not open the database.
        QVERIFY(!controls.store().isOpen());
    }
};

QTEST_MAIN(TestLocalStore)
#include "tst_localstore.moc"
