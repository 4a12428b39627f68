/*
 * Tests the store builder in two ways: by calling the storetool functions directly and by running
 * the built command-line tool as a child process. One demo store is filled once at the start and
 * then only examined, through SQL whose results are compared with the schema, the vocabularies and
 * a set of consistency rules. Tests that add rows or accounts work on a store of their own, so the
 * demo contents stay as they were filled. The small helpers at the top open the file anew for each
 * query and return plain values, so the checks see what was really written to disk.
 */
#include "data_error.h"
#include "dates.h"
#include "demo_data.h"
#include "password_hash.h"
#include "rich_edit_rtf.h"
#include "schema.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_builder.h"
#include "temp_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace tarn;
using data::SqliteDatabase;
using data::SqliteStatement;

namespace {

// Passed to fillDemo as the current day, so the demo contents do not depend on when the test runs.
// The date limits in demoConsistency_data are written out as literals, '2025-03-14' and
// '2023-03-14', and must be changed together with this value.
const QDate kToday(2025, 3, 14);

// Collects the first column of the result, one entry per row, in the order the query delivers
// them. The connection and the statement live only for this call, so nothing keeps the file open
// afterwards.
QVariantList column(const QString& path, const QString& sql)
{
    SqliteDatabase file(path, SqliteDatabase::Mode::Existing);
    SqliteStatement select(file, sql);
    QVariantList out;
    while (select.step())
        out.append(select.column(0));
    return out;
}

qint64 scalar(const QString& path, const QString& sql)
{
    // A query without rows gives 0 as well, because value(0) of an empty list is an invalid
    // variant. Callers that compare with 0 therefore use count(*), which delivers a row in any
    // case.
    return column(path, sql).value(0).toLongLong();
}

// Reduces the first column to a set of texts, dropping order and repeats. A null value turns into
// an empty text and stays in the set, so it is compared with a vocabulary like any other value.
QSet<QString> distinctTexts(const QString& path, const QString& sql)
{
    QSet<QString> out;
    for (const QVariant& v : column(path, sql))
        out.insert(v.toString());
    return out;
}

// Hashes the contents of one table so that two stores can be compared by a single value. The table
// has to be known to the schema, since the result of findTable is dereferenced directly.
QByteArray tableDigest(const QString& path, const QString& table)
{
    SqliteDatabase file(path, SqliteDatabase::Mode::Existing);
    // The order by lp is needed for a stable digest: without it SQLite promises no row order, and
    // equal tables could hash differently.
    SqliteStatement select(file, u"SELECT * FROM %1 ORDER BY lp"_s.arg(table));
    const int columns = int(data::findTable(table)->columns.size());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The separator after each value keeps the column borders in the digest: "ab", "c" and "a",
    // "bc" would otherwise feed the same bytes. Rows need no mark of their own because the number
    // of columns is fixed.
    while (select.step())
        for (int i = 0; i < columns; ++i)
            hash.addData(select.column(i).toString().toUtf8() + '\x1f');
    return hash.result();
}

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

// Runs the tool with the given arguments and returns its exit code with standard output followed
// by standard error, so callers need not know which stream a message went to.
ToolRun runTool(const QStringList& args)
{
    QProcess process;
    process.setProgram(QString::fromUtf8(TARN_STORE_EXE));
    process.setArguments(args);
    process.start();
    // With its input closed, a child that reads standard input gets end of file instead of waiting
    // for text that never comes.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase first. A slot
// ending in _data is not a test itself: it supplies the rows for the slot of the same name without
// the suffix, which runs once per row and reads them with QFETCH.
class TestStoreTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void createRefusesExistingFile();
    void createMakesEveryColumn();

    void demoCounts_data();
    void demoCounts();
    void demoVocabularies_data();
    void demoVocabularies();
    void demoConsistency_data();
    void demoConsistency();
    void demoDatesAreStoredIso();
    void demoRichTextIsRichEditMarkup();
    void demoIsRepeatable();

    void richEditEncoding_data();
    void richEditEncoding();

    void accountStoresVerifiableHash();

    void benchmarkTasks();

    void commandLine_data();
    void commandLine();
    void commandLineCreatesAndAddsAccount();

private:
    // Shared by the demo tests and the command-line rows. Tests that write successfully must use a
    // separate TempStore, or the counts and digests taken from this one would depend on the order
    // of the tests.
    testsupport::TempStore m_demo{u"demo.mdb"_s};
};

// Fills the shared store before any other slot runs. The _data slots rely on this too:
// demoVocabularies_data already queries the store while building its rows.
void TestStoreTool::initTestCase()
{
    storetool::fillDemo(m_demo.path(), kToday);
}

void TestStoreTool::createRefusesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"baza_access.mdb"_s);
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("not a store");
    // Closing flushes the bytes to disk, so createStore meets a file with contents and the
    // comparison below can show that the refusal left them alone.
    existing.close();

    QVERIFY_THROWS_EXCEPTION(data::DataError, storetool::createStore(path));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("not a store"));
}

void TestStoreTool::createMakesEveryColumn()
{
    testsupport::TempStore store;
    SqliteDatabase file(store.path(), SqliteDatabase::Mode::Existing);
    for (const data::TableDef& table : data::storeTables()) {
        QStringList names;
        for (const data::ColumnDef& c : table.columns)
            names << c.name;
        // Preparing fails when a table or column is missing.
        SqliteStatement select(file, u"SELECT %1 FROM %2"_s.arg(names.join(u','), table.name));
        // The statement compiled, so the columns exist; no row may come back, because a new store
        // starts with empty tables.
        QVERIFY(!select.step());
    }
    // Written with capitals here and read back in lower case below: SQLite matches table and
    // column names without regard to ASCII case. The date goes in as a QDate and must come out as
    // ISO text.
    const qint64 lp = store.insert(u"Lista_zadan"_s, {{u"Temat"_s, u"Próba"_s}, {u"z_dnia"_s, QDate(2024, 7, 1)}});
    QCOMPARE(store.value(u"lista_zadan"_s, lp, u"temat"_s).toString(), u"Próba"_s);
    QCOMPARE(store.value(u"lista_zadan"_s, lp, u"z_dnia"_s).toString(), u"2024-07-01"_s);
    // An insert without any values must be accepted and take the next lp, which shows that no
    // column demands a value and that numbering is automatic.
    QCOMPARE(store.insert(u"lista_zadan"_s, {}), lp + 1);
}

void TestStoreTool::demoCounts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("expected");
    QTest::newRow("clients") << u"klienci"_s << storetool::kDemoClients;
    QTest::newRow("tasks") << u"lista_zadan"_s << storetool::kDemoTasks;
    QTest::newRow("offers") << u"oferty"_s << storetool::kDemoOffers;
    QTest::newRow("accounts") << u"uprawnienia"_s << 1;
    QTest::newRow("staff") << u"pracownicy"_s << 30;
}

void TestStoreTool::demoCounts()
{
    QFETCH(QString, table);
    QFETCH(int, expected);
    QCOMPARE(m_demo.count(table), expected);
}

void TestStoreTool::demoVocabularies_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("vocabulary");
    // True demands that the store uses the whole vocabulary, false only that it uses nothing
    // outside it.
    QTest::addColumn<bool>("everyValueUsed");
    const QStringList yesNo = data::vocab::yesNo();
    QTest::newRow("task status") << u"SELECT status FROM lista_zadan"_s << data::vocab::taskStatuses() << true;
    QTest::newRow("offer status") << u"SELECT status FROM oferty"_s << data::vocab::offerStatuses() << true;
    QTest::newRow("groups") << u"SELECT grupa FROM Slowniki"_s << data::vocab::dictionaryGroups() << true;
    QTest::newRow("active") << u"SELECT aktywna FROM Slowniki"_s << yesNo << true;
    QTest::newRow("supplier") << u"SELECT Dostawca FROM klienci"_s << yesNo << true;
    QTest::newRow("recipient") << u"SELECT Odbiorca FROM klienci"_s << yesNo << true;
    // UNION merges the three rating columns into one, so a single row of test data covers them
    // all.
    QTest::newRow("ratings") << u"SELECT ocena_1 FROM realizacje UNION SELECT ocena_2 FROM realizacje "
                                u"UNION SELECT ocena_3 FROM realizacje"_s
                             << data::vocab::ratings() << false;
    // The allowed departments come from the dictionary table of the same demo store, not from a
    // constant, so this row checks that staff and dictionary agree.
    QTest::newRow("departments") << u"SELECT komorka FROM pracownicy"_s
                                 << distinctTexts(m_demo.path(), u"SELECT nazwa FROM Slowniki WHERE "
                                                                 u"grupa = 'Komórka zakładowa'"_s)
                                        .values()
                                 << false;
}

void TestStoreTool::demoVocabularies()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, vocabulary);
    QFETCH(bool, everyValueUsed);
    const QSet<QString> used = distinctTexts(m_demo.path(), sql);
    const QSet<QString> allowed(vocabulary.begin(), vocabulary.end());
    // An empty set is contained in any vocabulary, so without this check a column with no rows
    // would pass the subset test.
    QVERIFY2(used.isEmpty() == false, "no values at all");
    QVERIFY2(allowed.contains(used), qPrintable(QStringList(used.values()).join(u", ")));
    if (everyValueUsed)
        QCOMPARE(used, allowed);
}

void TestStoreTool::demoConsistency_data()
{
    // Each query counts the rows that break one rule of the store.
    QTest::addColumn<QString>("violations");
    QTest::newRow("started task without realisation")
        << u"SELECT count(*) FROM lista_zadan t WHERE t.status IN ('W realizacji', 'Zakończone') "
           u"AND NOT EXISTS (SELECT 1 FROM realizacje r WHERE r.id_zlec = t.lp)"_s;
    QTest::newRow("waiting task with realisation")
        << u"SELECT count(*) FROM lista_zadan t JOIN realizacje r ON r.id_zlec = t.lp "
           u"WHERE t.status = 'Oczekujące'"_s;
    // IS NOT treats null as an ordinary value, unlike <>. A task whose client row is missing gets
    // null from the LEFT JOIN and is counted if it still carries a name; a task with neither
    // client nor name is not.
    QTest::newRow("task client name not copied")
        << u"SELECT count(*) FROM lista_zadan t LEFT JOIN klienci k ON k.lp = t.id_klienta "
           u"WHERE k.Pelna_nazwa IS NOT t.nazwa_klienta"_s;
    QTest::newRow("offer client name not copied")
        << u"SELECT count(*) FROM oferty o LEFT JOIN klienci k ON k.lp = o.id_klienta "
           u"WHERE k.Pelna_nazwa IS NOT o.nazwa_klienta"_s;
    QTest::newRow("responsible not an employee")
        << u"SELECT count(*) FROM lista_zadan WHERE odpowiedzialny NOT IN (SELECT pracownik FROM pracownicy)"_s;
    // The first worker is required, and a third without a second counts as a gap. coalesce puts
    // the first worker in place of an empty second one, since NULL NOT IN (...) yields null and
    // would hide the row from the count.
    QTest::newRow("worker not an employee")
        << u"SELECT count(*) FROM realizacje WHERE pracownik_1 IS NULL "
           u"OR coalesce(pracownik_2, pracownik_1) NOT IN (SELECT pracownik FROM pracownicy) "
           u"OR (pracownik_2 IS NULL AND pracownik_3 IS NOT NULL)"_s;
    // In SQLite || binds tighter than IS NOT, so pracownik is compared with the whole joined text,
    // surname first: "Nowak Jan".
    QTest::newRow("display name")
        << u"SELECT count(*) FROM pracownicy WHERE pracownik IS NOT nazwisko || ' ' || imie"_s;
    QTest::newRow("offer employee")
        << u"SELECT count(*) FROM oferty o LEFT JOIN pracownicy p ON p.lp = o.id_pracownika "
           u"WHERE p.pracownik IS NOT o.pracownik"_s;
    QTest::newRow("offer author is the account")
        << u"SELECT count(*) FROM oferty o LEFT JOIN uprawnienia u ON u.lp = o.id_autora "
           u"WHERE u.uzytkownik IS NOT 'tulip' OR o.autor IS NOT u.nazwisko || ' ' || u.imie"_s;
    QTest::newRow("account holder is on the staff")
        << u"SELECT count(*) FROM uprawnienia WHERE nazwisko || ' ' || imie NOT IN (SELECT pracownik FROM pracownicy)"_s;
    // ISO dates sort as text in calendar order, so plain string comparison works. The limit itself
    // is allowed: a task dated 2025-03-14 is not counted, one dated 2025-03-15 is.
    QTest::newRow("task in the future") << u"SELECT count(*) FROM lista_zadan WHERE z_dnia > '2025-03-14'"_s;
    QTest::newRow("task older than two years") << u"SELECT count(*) FROM lista_zadan WHERE z_dnia < '2023-03-14'"_s;
    // A missing end date makes the second comparison null, so work without an end is counted only
    // if it starts before its order.
    QTest::newRow("work before the order")
        << u"SELECT count(*) FROM realizacje r JOIN lista_zadan t ON t.lp = r.id_zlec "
           u"WHERE r.dt_1_s < t.z_dnia OR r.dt_1_e < r.dt_1_s"_s;
    // The inner query yields one row per repeated pair, so a name entered three times in a group
    // counts once. The same name in two different groups is allowed.
    QTest::newRow("duplicate dictionary name")
        << u"SELECT count(*) FROM (SELECT grupa, nazwa FROM Slowniki GROUP BY grupa, nazwa HAVING count(*) > 1)"_s;
}

void TestStoreTool::demoConsistency()
{
    QFETCH(QString, violations);
    QCOMPARE(scalar(m_demo.path(), violations), 0);
}

void TestStoreTool::demoDatesAreStoredIso()
{
    for (const data::TableDef& table : data::storeTables()) {
        for (const data::ColumnDef& c : table.columns) {
            const bool isDate = c.kind == data::ColumnKind::Date;
            if (!isDate && c.kind != data::ColumnKind::DateTime)
                continue;
            // Nulls are left out because an unset date is valid; DISTINCT saves checking the same
            // text repeatedly.
            const QVariantList values =
                column(m_demo.path(), u"SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL"_s.arg(c.name, table.name));
            for (const QVariant& v : values) {
                // The stored form exactly: what the program writes back for the same reading.
                const QString text = v.toString();
                // Parsing alone is not enough: a text that can be read but is spelled differently
                // from what storedText produces fails the comparison. The emptiness test comes
                // first because reading is dereferenced after it.
                const auto reading = data::dates::fromStored(text);
                const bool valid = reading && (isDate ? data::dates::storedText(reading->date())
                                                      : data::dates::storedText(*reading)) == text;
                QVERIFY2(valid, qPrintable(u"%1.%2 = \"%3\""_s.arg(table.name, c.name, text)));
            }
        }
    }
}

void TestStoreTool::demoRichTextIsRichEditMarkup()
{
    // Gathers the rich text columns of three tables into one list; UNION ALL works here because
    // each part selects a single column.
    const QVariantList values =
        column(m_demo.path(), u"SELECT notatka FROM lista_zadan UNION ALL SELECT realizacja FROM lista_zadan "
                              u"UNION ALL SELECT opis_oferty FROM oferty UNION ALL SELECT nazwa_utf FROM Slowniki"_s);
    int withPolishLetter = 0;
    for (const QVariant& v : values) {
        if (v.isNull())
            continue;
        const QString rtf = v.toString();
        QVERIFY2(rtf.startsWith(u"{\\rtf1\\ansi\\ansicpg1250"_s), qPrintable(rtf.left(60)));
        QVERIFY2(rtf.trimmed().endsWith(u'}'), qPrintable(rtf.right(60)));
        // A rich edit writes 7-bit markup: every other letter is escaped.
        for (QChar c : rtf)
            QVERIFY2(c.unicode() < 0x80, qPrintable(rtf));
        // Adds one for each value that holds at least one \' escape, however many it has.
        withPolishLetter += rtf.contains(u"\\'"_s);
    }
    // Guards the 7-bit check above, which plain ASCII demo texts would pass without any letter
    // ever being escaped.
    QVERIFY(withPolishLetter > 0);
}

// Two fills with the same day must give equal rows, lp included, in these four tables. The digests
// compare values rather than file bytes, so the page layout of the database plays no part.
void TestStoreTool::demoIsRepeatable()
{
    testsupport::TempStore again;
    storetool::fillDemo(again.path(), kToday);
    for (const QString& table : {u"lista_zadan"_s, u"realizacje"_s, u"oferty"_s, u"klienci"_s})
        QVERIFY2(tableDigest(again.path(), table) == tableDigest(m_demo.path(), table), qPrintable(table));
}

void TestStoreTool::richEditEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("markup");
    // Letters found in code page 1250 are written as \' and two hex digits of their byte: ż is bf,
    // ó is f3, ł is b3.
    QTest::newRow("polish lower") << u"zażółć gęślą jaźń"_s
                                  << u"za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1"_s;
    QTest::newRow("polish upper") << u"ŻÓŁĆ ĘŚĄ ŹŃ"_s << u"\\'af\\'d3\\'a3\\'c6 \\'ca\\'8c\\'a5 \\'8f\\'d1"_s;
    QTest::newRow("rtf specials") << u"a{b}c\\d"_s << u"a\\{b\\}c\\\\d"_s;
    QTest::newRow("dash and euro") << u"5 – 10 €"_s << u"5 \\'96 10 \\'80"_s;
    QTest::newRow("outside the code page") << u"Ωé中"_s << u"\\u937?\\'e9\\u20013?"_s;
    // The space after \tab ends the control word and is not part of the text; without it the
    // reader would see the unknown word \tabb.
    QTest::newRow("tab") << u"a\tb"_s << u"a\\tab b"_s;
}

void TestStoreTool::richEditEncoding()
{
    QFETCH(QString, text);
    QFETCH(QString, markup);
    const QString rtf = storetool::richEditRtf({{QString(), text}});
    // The font size before the markup and the paragraph end after it pin both sides, so the match
    // covers the whole encoded text and not just a fragment of it.
    QVERIFY2(rtf.contains(u"\\fs16 "_s + markup + u"\\par\r\n}"_s), qPrintable(rtf));
}

void TestStoreTool::accountStoresVerifiableHash()
{
    testsupport::TempStore store;
    const qint64 lp = storetool::addAccount(store.path(), u"jnowak"_s, u"Zażółć-1"_s, u"Nowak"_s, u"Jan"_s);
    const QString stored = store.value(u"uprawnienia"_s, lp, u"haslo"_s).toString();
    QVERIFY(data::isPasswordHash(stored));
    QVERIFY(!stored.contains(u"Zażółć"_s));
    QVERIFY(data::verifyPassword(u"Zażółć-1"_s, stored));
    // Differs from the password only in the case of its first letter, which must be enough for a
    // refusal: account names ignore case, passwords do not.
    QVERIFY(!data::verifyPassword(u"zażółć-1"_s, stored));
    QCOMPARE(store.value(u"uprawnienia"_s, lp, u"nazwisko"_s).toString(), u"Nowak"_s);
    // Sign-in takes the first matching row, so a second account of that name is refused.
    QVERIFY_THROWS_EXCEPTION(data::DataError,
                             storetool::addAccount(store.path(), u"jnowak"_s, u"x"_s, u"Nowak"_s, u"Jan"_s));
    // Sign-in compares names without regard to case, so neither is another spelling accepted.
    QVERIFY_THROWS_EXCEPTION(data::DataError,
                             storetool::addAccount(store.path(), u"JNowak"_s, u"x"_s, u"Nowak"_s, u"Jan"_s));
    // Still one row, so the refused calls above left nothing behind.
    QCOMPARE(store.count(u"uprawnienia"_s), 1);
}

void TestStoreTool::benchmarkTasks()
{
    testsupport::TempStore store;
    QList<qint64> reported;
    // The callback records each progress report. A failing QCOMPARE inside the lambda marks the
    // test as failed but leaves only the lambda, so the filling goes on.
    storetool::fillTasks(store.path(), 700, [&](qint64 done, qint64 total) {
        QCOMPARE(total, 700);
        reported << done;
    });
    QCOMPARE(store.count(u"lista_zadan"_s), 700);
    // Progress moves forward in steps and ends with every task written.
    QVERIFY2(reported.size() > 10, qPrintable(QString::number(reported.size())));
    QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
    QCOMPARE(reported.last(), 700);
    QCOMPARE(scalar(store.path(), u"SELECT count(*) FROM lista_zadan t LEFT JOIN klienci k ON k.lp = t.id_klienta "
                                  u"WHERE k.Pelna_nazwa IS NOT t.nazwa_klienta"_s),
             0);
    // The length counts the characters of the stored markup, not of the visible text.
    QCOMPARE(scalar(store.path(), u"SELECT count(*) FROM lista_zadan WHERE length(notatka) NOT BETWEEN 800 AND 1500"_s),
             0);
    // Spread over seven years in order of entry: a month holds about 1/84 of the rows.
    QCOMPARE(column(store.path(), u"SELECT min(z_dnia) FROM lista_zadan"_s).value(0).toString().left(4), u"2019"_s);
    QCOMPARE(column(store.path(), u"SELECT max(z_dnia) FROM lista_zadan"_s).value(0).toString().left(4), u"2025"_s);
    const qint64 july = scalar(store.path(), u"SELECT count(*) FROM lista_zadan WHERE z_dnia BETWEEN "
                                             u"'2024-07-01' AND '2024-07-31'"_s);
    // 700 tasks over 84 months make about 8.3 a month; the range from 4 to 14 leaves room for
    // uneven spreading but catches tasks heaped into one period.
    QVERIFY2(july >= 4 && july <= 14, qPrintable(QString::number(july)));
}

void TestStoreTool::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    // The rows using this path expect a refusal, which keeps the shared demo store unchanged.
    const QString existing = m_demo.path();
    QTest::newRow("nothing") << QStringList() << 1 << u"Użycie:"_s;
    QTest::newRow("unknown command") << QStringList{u"drop"_s, u"x.mdb"_s} << 1 << u"Nieznane polecenie"_s;
    // The option must not be taken for the file name, although it stands where the path is
    // expected.
    QTest::newRow("no file") << QStringList{u"create"_s, u"--demo"_s} << 1 << u"Nie podano pliku"_s;
    QTest::newRow("existing file") << QStringList{u"create"_s, existing} << 1 << u"już istnieje"_s;
    QTest::newRow("bad count") << QStringList{u"create"_s, u"new.mdb"_s, u"--tasks"_s, u"10k"_s} << 1 << u"\"10k\""_s;
    QTest::newRow("count missing") << QStringList{u"create"_s, u"new.mdb"_s, u"--tasks"_s} << 1 << u"wymaga wartości"_s;
    QTest::newRow("unknown option") << QStringList{u"create"_s, u"new.mdb"_s, u"--force"_s} << 1
                                    << u"Nieznana opcja: --force"_s;
    QTest::newRow("account without surname") << QStringList{u"add-account"_s, existing, u"--user"_s,       u"u"_s,
                                                            u"--password"_s,  u"p"_s,   u"--first-name"_s, u"F"_s}
                                             << 1 << u"--surname"_s;
    // The name tulip belongs to the account that the demo store already holds, so all options are
    // complete and only the name is refused.
    QTest::newRow("account taken") << QStringList{u"add-account"_s,  existing, u"--user"_s,    u"tulip"_s,
                                                  u"--password"_s,   u"p"_s,   u"--surname"_s, u"S"_s,
                                                  u"--first-name"_s, u"F"_s}
                                   << 1 << u"już istnieje"_s;
    QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"add-account"_s;
}

void TestStoreTool::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const ToolRun run = runTool(args);
    // Checked before the exit code, so that a failure shows what the tool printed rather than just
    // two numbers.
    QVERIFY2(run.output.contains(says), qPrintable(run.output));
    QCOMPARE(run.exitCode, exitCode);
    // The child inherits the working directory, so the relative name in the rows would appear
    // here. Bad options must be found before the file is created.
    QVERIFY(!QFile::exists(u"new.mdb"_s));
}

void TestStoreTool::commandLineCreatesAndAddsAccount()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"baza_access.mdb"_s);
    const ToolRun created = runTool({u"create"_s, path});
    QVERIFY2(created.exitCode == 0, qPrintable(created.output));
    // The arguments are passed as a list without a shell, so the space in the password needs no
    // quoting.
    const ToolRun added = runTool({u"add-account"_s, path, u"--user"_s, u"kasia"_s, u"--password"_s, u"Tajne 1"_s,
                                   u"--surname"_s, u"Wiśniewska"_s, u"--first-name"_s, u"Katarzyna"_s});
    QVERIFY2(added.exitCode == 0, qPrintable(added.output));
    // Finding the row by the surname also shows that the Polish letter survived the way through
    // the command line into the store.
    const QVariantList stored = column(path, u"SELECT haslo FROM uprawnienia WHERE uzytkownik = 'kasia' "
                                             u"AND nazwisko = 'Wiśniewska'"_s);
    QCOMPARE(stored.size(), 1);
    QVERIFY(data::verifyPassword(u"Tajne 1"_s, stored[0].toString()));
}

// Provides a main function with a QCoreApplication, so the tests run without a display. The moc
// output is included below because the class with Q_OBJECT is declared in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestStoreTool)
#include "tst_store_tool.moc"
