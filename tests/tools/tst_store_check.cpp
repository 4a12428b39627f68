/*
 * Runs the store tool and the standard sqlite3 shell as child processes and judges them by exit
 * code and printed text. One demo store is built at the start and copied before each test row, so
 * a row may damage its copy freely. The rows write or break that copy through the shell, then let
 * the tool's check command pass or fault it, while the bulk tests build further stores by command
 * or direct call. Where shell and program must agree, the expected value is computed in this
 * process by the program's own functions. The server tests follow the same path against a
 * PostgreSQL test server.
 */
#include "data_error.h"
#include "demo_data.h"
#include "pg_test_server.h"
#include "polish_collation.h"
#include "postgres_connection.h"
#include "store_builder.h"
#include "unicode_like.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tarn;

namespace {

// Outcome of one child process. An exitCode of -1 means there was no normal exit: the program did
// not start, ran out of time or crashed.
struct Run
{
    int exitCode = -1;
    QString output;
};

// Feeds `input` to the program's standard input and blocks for at most two minutes. A program that
// cannot be started also ends in the "did not finish" result, since waitForFinished returns false
// for it too.
Run runProgram(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.start();
    process.write(input);
    // The sqlite3 shell reads its script from standard input until end of file; with the channel
    // left open it would wait for more until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {-1, u"%1 did not finish"_s.arg(program)};
    // After a crash exitCode() has no meaning, so it is replaced by -1. Standard error is appended
    // after standard output, so the text does not show how the two were interleaved.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

/// The standard sqlite3 shell on `store`, with the program's extension loaded or without it.
Run shell(const QString& store, const QString& sql, bool withExtension = true)
{
    // With -bail the shell stops at the first failing statement and exits with an error, which is
    // what makes exitCode usable as the verdict on a whole script.
    QStringList args{u"-batch"_s, u"-bail"_s};
    // The -cmd command runs before standard input is read, so the collation and functions are
    // registered by the time the script's first statement needs them.
    if (withExtension)
        args << u"-cmd"_s << u".load %1"_s.arg(QString::fromUtf8(TARN_SQLITE_EXTENSION));
    args << store;
    return runProgram(QString::fromUtf8(SQLITE3_SHELL), args, sql.toUtf8());
}

Run tool(const QStringList& args)
{
    return runProgram(QString::fromUtf8(TARN_STORE_EXE), args);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test calls a slot's `_data` partner first to fill the table, then runs init() and the slot
// once for each row of it. A test that takes no rows gets one init() and one run.
class TestStoreCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void shellWithExtension_data();
    void shellWithExtension();
    void shellAgreesWithProgram_data();
    void shellAgreesWithProgram();
    void shellWithoutExtensionWritesNothing_data();
    void shellWithoutExtensionWritesNothing();

    void checkPassesOnSoundStore_data();
    void checkPassesOnSoundStore();
    void checkFindsFault_data();
    void checkFindsFault();
    void repairHintsMendTheStore();
    void checkRefusesWhatIsNoStore_data();
    void checkRefusesWhatIsNoStore();

    void checkServer();

    void bulkBuiltStorePassesCheck_data();
    void bulkBuiltStorePassesCheck();
    void bulkBuiltIndexMatchesTriggers();

private:
    QTemporaryDir m_dir;
    QString m_demo;  ///< made once; every test works on a copy
    QString m_store; ///< this test's copy
    // Raised by init(), so it differs from row to row; tests also put it into the names of other
    // files they create in m_dir.
    int m_copies = 0;
};

// Calls the store functions directly instead of the tool. The date is fixed, and
// bulkBuiltIndexMatchesTriggers passes the same one so that both demos hold the same rows.
void TestStoreCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_demo = m_dir.filePath(u"demo.mdb"_s);
    storetool::createStore(m_demo);
    storetool::fillDemo(m_demo, QDate(2025, 3, 14));
}

void TestStoreCheck::init()
{
    // QFile::copy refuses to overwrite an existing file, so each copy needs a name of its own.
    m_store = m_dir.filePath(u"baza_%1.mdb"_s.arg(++m_copies));
    QVERIFY(QFile::copy(m_demo, m_store));
}

void TestStoreCheck::shellWithExtension_data()
{
    // Each script writes through the shell what the program would, and reads back through the
    // search index, the Polish order or the Polish LIKE what the program relies on.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integrity_check") << u"PRAGMA integrity_check;"_s << u"ok"_s;
    QTest::newRow("insert client")
        << u"INSERT INTO klienci (Pelna_nazwa, Nip) VALUES ('Zakład ŁÓDŹ', '777-12-34');"
           "SELECT Pelna_nazwa FROM klienci WHERE lp IN (SELECT rowid FROM klienci_fts WHERE klienci_fts MATCH 'łódź');"_s
        << u"Zakład ŁÓDŹ"_s;
    QTest::newRow("insert offer")
        << u"INSERT INTO oferty (temat_oferty, nazwa_klienta) VALUES ('Żółte ściany', 'Ąbc');"
           "SELECT temat_oferty FROM oferty WHERE lp IN (SELECT rowid FROM oferty_fts WHERE oferty_fts MATCH 'żółte');"_s
        << u"Żółte ściany"_s;
    // The search word is in upper case and the stored text is not, so a hit needs both to be
    // reduced to the same form.
    QTest::newRow("insert task")
        << u"INSERT INTO lista_zadan (temat, nazwa_klienta, z_dnia) VALUES ('Gęśla jaźń', 'Ęfg', '2025-03-01');"
           "SELECT temat FROM lista_zadan WHERE lp IN (SELECT rowid FROM lista_zadan_fts WHERE lista_zadan_fts MATCH "
           "'GĘŚLA');"_s
        << u"Gęśla jaźń"_s;
    // The expected 1 is the rowid of the changed row. It also requires that no other row matches,
    // as a second hit would print a second line.
    QTest::newRow("update task text")
        << u"UPDATE lista_zadan SET temat = 'Źdźbło trawy' WHERE lp = 1;"
           "SELECT rowid FROM lista_zadan_fts WHERE lista_zadan_fts MATCH 'źdźbło';"_s
        << u"1"_s;
    QTest::newRow("delete offer")
        << u"DELETE FROM oferty WHERE lp = 2; SELECT count(*) FROM oferty_fts WHERE rowid = 2;"_s << u"0"_s;
    // The stored and the sought text differ only in case, so the count is 1 under pl_ci and would
    // be 0 under a bytewise comparison.
    QTest::newRow("update collated column")
        << u"UPDATE lista_zadan SET nazwa_klienta = 'Łódzka spółka' WHERE lp = 3;"
           "SELECT count(*) FROM lista_zadan WHERE nazwa_klienta = 'ŁÓDZKA SPÓŁKA' COLLATE pl_ci;"_s
        << u"1"_s;
    // Here ł sorts after l, ż after z, and case does not matter. Plain byte order would give
    // "Lublin zabrze Łódź łask Żory" instead.
    QTest::newRow("polish order")
        << u"SELECT group_concat(n, ' ') FROM (SELECT column1 AS n FROM (VALUES ('Żory'), ('zabrze'), ('Łódź'), "
           "('Lublin'), ('łask')) ORDER BY n COLLATE pl_ci);"_s
        << u"Lublin łask Łódź zabrze Żory"_s;
    // The four results in turn: Ł and ł match regardless of case; Ł is not matched by a plain l;
    // an escaped underscore does not match the letter b; it does match a real underscore. The
    // doubled backslashes are C++ escapes, so SQL sees a single one.
    QTest::newRow("polish like")
        << u"SELECT 'Łódź Bałuty' LIKE '%łÓDŹ%', 'Łódź' LIKE 'l%', 'ab' LIKE 'a\\_' ESCAPE '\\', 'a_' LIKE 'a\\_' "
           "ESCAPE '\\';"_s
        << u"1|0|0|1"_s;
}

// Only the final SELECT of a script prints anything, so the whole trimmed output can be compared
// with the expected value.
void TestStoreCheck::shellWithExtension()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const Run run = shell(m_store, sql);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(run.output.trimmed(), expected);
    // Whatever the shell wrote keeps the store as the program keeps it.
    const Run check = tool({u"check"_s, m_store});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
}

void TestStoreCheck::shellAgreesWithProgram_data()
{
    // Texts where two builds of the fold or the order would part: the shell must give the
    // program's own answer, folding and comparing exactly as the program's connections do.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("ł after l") << u"łania"_s << u"lama"_s;
    QTest::newRow("case only") << u"ŻÓŁW"_s << u"żółw"_s;
    QTest::newRow("sharp s") << u"Straße"_s << u"STRASSE"_s;
    QTest::newRow("final sigma") << u"ΣΊΣΥΦΟΣ"_s << u"σίσυφος"_s;
    QTest::newRow("dotted capital I") << u"İstanbul"_s << u"istanbul"_s;
    // The first text starts with the single ligature character, the second with separate letters f
    // and i.
    QTest::newRow("ligature") << u"ﬁrma"_s << u"firma"_s;
    // These characters take two UTF-16 units each in a QString but four bytes each in the UTF-8
    // that SQLite receives, so a comparison by units and one by bytes can differ.
    QTest::newRow("beyond the BMP") << u"𝔄😀"_s << u"a"_s;
    QTest::newRow("digits") << u"Dom 10"_s << u"dom 9"_s;
    // The quote tests the escaping of the literal, and the null QString reaches the shell as the
    // empty text ''.
    QTest::newRow("quote and empty") << u"O'Neil"_s << QString();
}

// The expected values come from the program's functions, not from a table: a row asserts that both
// sides agree, not which answer is right.
void TestStoreCheck::shellAgreesWithProgram()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // Takes its argument by value because replace() changes it in place. Doubling the quotes turns
    // O'Neil into 'O''Neil', which SQL reads back as the original text.
    const auto literal = [](QString text) { return u"'"_s + text.replace(u'\'', u"''"_s) + u"'"_s; };
    // Hex shows the exact bytes whatever the encoding of the console, and upper case matches what
    // SQLite's hex() prints.
    const auto hex = [](const QString& text) { return QString::fromLatin1(text.toUtf8().toHex().toUpper()); };
    // The difference of the two comparisons is 1, 0 or -1 for greater, equal or less. Both texts
    // go into one arg() call so that a percent sign in the first could not be taken for a place
    // marker of the second.
    const Run run = shell(m_store, u"SELECT hex(fold_case(%1)), hex(fold_case(%2)), (%1 > %2 COLLATE pl_ci) - "
                                   "(%1 < %2 COLLATE pl_ci);"_s.arg(literal(a), literal(b)));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Only the sign of the result is compared, so it is reduced to -1, 0 or 1 below to match the
    // shell's column.
    const int order = data::comparePolish(a, b);
    QCOMPARE(run.output.trimmed(), u"%1|%2|%3"_s.arg(hex(data::foldForSearch(a)), hex(data::foldForSearch(b)))
                                       .arg(order < 0 ? -1 : order > 0 ? 1 : 0));
}

void TestStoreCheck::shellWithoutExtensionWritesNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("missing");
    // Adding the row means placing it in an index ordered by pl_ci, which a shell without the
    // extension does not know.
    QTest::newRow("collated index") << u"INSERT INTO lista_zadan (temat) VALUES ('Próba');"_s << u"pl_ci"_s;
    // The insert trigger that feeds the search index calls fold_case, so the statement fails along
    // with its trigger.
    QTest::newRow("search trigger") << u"INSERT INTO klienci (Pelna_nazwa) VALUES ('Próba');"_s << u"fold_case"_s;
    QTest::newRow("integrity_check") << u"PRAGMA integrity_check;"_s << u"pl_ci"_s;
}

void TestStoreCheck::shellWithoutExtensionWritesNothing()
{
    // The premise of the extension: without it the shell stops at the store's collation or search
    // fold, and refuses the write whole rather than leave an index behind.
    QFETCH(QString, sql);
    QFETCH(QString, missing);
    // Read before the shell starts, so the comparison at the end covers everything the shell did
    // to the file.
    const QByteArray before = fileBytes(m_store);
    const Run run = shell(m_store, sql, false);
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(missing), qPrintable(run.output));
    QCOMPARE(fileBytes(m_store), before);
}

void TestStoreCheck::checkPassesOnSoundStore_data()
{
    // True swaps the demo copy for a newly created store without rows, where the check has to pass
    // on counts of zero.
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("demo") << false
                          << QStringList{u"integrity_check: ok"_s, u"lista_zadan: 2000"_s, u"klienci: 200"_s,
                                         u"indeks wyszukiwania oferty_fts: zgodny z tabelą oferty"_s};
    QTest::newRow("empty") << true
                           << QStringList{u"lista_zadan: 0"_s,
                                          u"indeks wyszukiwania klienci_fts: zgodny z tabelą klienci"_s};
}

// Also holds the check to being read-only: the file's bytes must be the same before and after it.
// The verdict has to be the last thing printed, and no error mark may appear anywhere above it.
void TestStoreCheck::checkPassesOnSoundStore()
{
    QFETCH(bool, empty);
    QFETCH(QStringList, says);
    if (empty) {
        QVERIFY(QFile::remove(m_store));
        storetool::createStore(m_store);
    }
    const QByteArray before = fileBytes(m_store);
    const Run run = tool({u"check"_s, m_store});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    for (const QString& text : says)
        QVERIFY2(run.output.contains(text), qPrintable(text + u"\n"_s + run.output));
    QVERIFY2(run.output.trimmed().endsWith(u"Baza jest w porządku."_s), qPrintable(run.output));
    QVERIFY(!run.output.contains(u"BŁĄD"_s));
    QCOMPARE(fileBytes(m_store), before);
}

void TestStoreCheck::checkFindsFault_data()
{
    // Each script damages the store through the shell the way an administrator or another program
    // could; the check must name the fault and the rows.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("says");
    // The 'delete' command must be given the text exactly as it was indexed, hence fold_case on
    // both columns; this removes row 5 from the index completely while the table keeps it.
    QTest::newRow("row taken out of the index")
        << u"INSERT INTO klienci_fts (klienci_fts, rowid, Pelna_nazwa, Nip) SELECT 'delete', lp, "
           "fold_case(Pelna_nazwa), fold_case(Nip) FROM klienci WHERE lp = 5;"_s
        << QStringList{u"klienci_fts nie zgadza się z tabelą klienci"_s,
                       u"wiersze tabeli, których brak w indeksie: 1 (lp 5)"_s};
    QTest::newRow("removed with other text")
        // A contentless index forgets a row only given its indexed text: here the row's list entry
        // goes, its terms stay.
        << u"INSERT INTO oferty_fts (oferty_fts, rowid, nazwa_klienta, temat_oferty) VALUES ('delete', 4, 'x', 'y');"_s
        << QStringList{u"wiersze tabeli, których brak w indeksie: 1 (lp 4)"_s};
    QTest::newRow("deleted after a removal with other text")
        // The row's list entry goes with the wrong removal, the row with the delete: only its terms
        // remain.
        << u"DROP TRIGGER oferty_fts_ad; INSERT INTO oferty_fts (oferty_fts, rowid, nazwa_klienta, temat_oferty) "
           "VALUES ('delete', 6, 'x', 'y'); DELETE FROM oferty WHERE lp = 6;"_s
        << QStringList{u"wiersze usunięte z tabeli, a wciąż w indeksie: 1 (lp 6)"_s};
    // With the delete trigger gone the two deletes do not reach the index. Two faults follow from
    // one script, the missing trigger and the leftover rows, and both must be reported.
    QTest::newRow("row deleted behind the index")
        << u"DROP TRIGGER oferty_fts_ad; DELETE FROM oferty WHERE lp IN (3, 30);"_s
        << QStringList{u"brak wyzwalacza oferty_fts_ad"_s, u"wiersze usunięte z tabeli, a wciąż w indeksie: 2 (lp 3, 30)"_s};
    QTest::newRow("row added behind the index")
        << u"DROP TRIGGER lista_zadan_fts_ai; INSERT INTO lista_zadan (lp, temat) VALUES (5000, 'Nowe zlecenie');"_s
        << QStringList{u"brak wyzwalacza lista_zadan_fts_ai"_s, u"wiersze tabeli, których brak w indeksie: 1 (lp 5000)"_s};
    // The index still lists row 7 but with the terms of its old text, so the row is neither
    // missing nor left over: it belongs to a third kind of fault.
    QTest::newRow("text changed behind the index")
        << u"DROP TRIGGER lista_zadan_fts_au; UPDATE lista_zadan SET temat = 'Całkiem inny temat' WHERE lp = 7;"_s
        << QStringList{u"wiersze zapisane w indeksie z innym tekstem niż w tabeli: 1 (lp 7)"_s};
    // Moving the first letter to the end keeps the length and the number of words: "Dom Lux" would
    // become "om LuxD", still two words.
    QTest::newRow("same length, other letters")
        // Only the entries tell these apart: the index's column sizes still match.
        << u"DROP TRIGGER klienci_fts_au;"
           "UPDATE klienci SET Pelna_nazwa = substr(Pelna_nazwa, 2) || substr(Pelna_nazwa, 1, 1) WHERE lp = 8;"_s
        << QStringList{u"wiersze zapisane w indeksie z innym tekstem niż w tabeli: 1 (lp 8)"_s};
    // Emptying the index leaves all 2000 demo rows without an entry. The report gives the full
    // count but lists only the first ten numbers, then an ellipsis.
    QTest::newRow("many rows listed in part")
        << u"INSERT INTO lista_zadan_fts (lista_zadan_fts) VALUES ('delete-all');"_s
        << QStringList{u"wiersze tabeli, których brak w indeksie: 2000 (lp 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, …)"_s};
    // A trigger of the right name exists, so looking for the name alone would find nothing wrong;
    // its body has to be compared as well.
    QTest::newRow("trigger of another program")
        << u"DROP TRIGGER klienci_fts_ai; CREATE TRIGGER klienci_fts_ai AFTER INSERT ON klienci BEGIN SELECT 1; END;"_s
        << QStringList{u"wyzwalacz klienci_fts_ai różni się od wyzwalacza programu"_s};
    QTest::newRow("search index dropped")
        << u"DROP TRIGGER oferty_fts_ai; DROP TRIGGER oferty_fts_ad; DROP TRIGGER oferty_fts_au; DROP TABLE oferty_fts;"_s
        << QStringList{u"brak indeksu wyszukiwania oferty_fts tabeli oferty"_s};
    QTest::newRow("index dropped") << u"DROP INDEX ix_oferty_z_dnia;"_s
                                   << QStringList{u"brak indeksu ix_oferty_z_dnia tabeli oferty"_s};
    QTest::newRow("table dropped") << u"DROP TABLE realizacje;"_s << QStringList{u"brak tabeli realizacje"_s};
    // Editing sqlite_master changes only the declared definition and leaves the entries in the
    // order they were written, so the next connection reads them under a different order.
    QTest::newRow("index in another order")
        // An index built under another text order than the collation the store declares: what a
        // store written by a program with another pl_ci would hold.
        << u"PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'COLLATE pl_ci', '') "
           "WHERE name = 'ix_lista_zadan_nazwa_klienta'; PRAGMA writable_schema = OFF;"_s
        << QStringList{u"integrity_check: "_s, u"ix_lista_zadan_nazwa_klienta"_s};
}

// The damage script must itself succeed, otherwise the check would be judged on a store that was
// never broken.
void TestStoreCheck::checkFindsFault()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, says);
    const Run damage = shell(m_store, sql);
    QVERIFY2(damage.exitCode == 0, qPrintable(damage.output));
    const Run run = tool({u"check"_s, m_store});
    QCOMPARE(run.exitCode, 1);
    for (const QString& text : says)
        QVERIFY2(run.output.contains(text), qPrintable(text + u"\n"_s + run.output));
    QVERIFY2(run.output.contains(u"Znalezione błędy: "_s), qPrintable(run.output));
}

// Only the update trigger is dropped, so the index keeps the old text of row 7. The test then
// applies the check's own advice and expects a clean result, which ties the printed statements to
// what the check looks for.
void TestStoreCheck::repairHintsMendTheStore()
{
    const Run damage = shell(m_store, u"DROP TRIGGER lista_zadan_fts_au; UPDATE lista_zadan SET temat = 'Inny' "
                                      "WHERE lp = 7; DELETE FROM lista_zadan WHERE lp = 9;"_s);
    QVERIFY2(damage.exitCode == 0, qPrintable(damage.output));
    const Run found = tool({u"check"_s, m_store});
    QCOMPARE(found.exitCode, 1);
    // The statements the check prints, pasted into the shell as they stand.
    QStringList statements;
    // A line indented by six spaces is taken as a statement. This depends on the tool's layout:
    // each statement has to stay on one line, and no other line may use that indent.
    for (const QString& line : found.output.split(u'\n'))
        if (line.startsWith(u"      "_s))
            statements << line.trimmed();
    QCOMPARE(statements.size(), 2);
    const Run mend = shell(m_store, statements.join(u'\n'));
    QVERIFY2(mend.exitCode == 0, qPrintable(mend.output));
    const Run again = tool({u"check"_s, m_store});
    QVERIFY2(again.exitCode == 0, qPrintable(again.output));
}

void TestStoreCheck::checkRefusesWhatIsNoStore_data()
{
    QTest::addColumn<QString>("store"); // empty: a file of this test's own
    QTest::addColumn<QByteArray>("content"); // written to the file first; empty: no file
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("says");
    QTest::newRow("no file") << QString() << QByteArray() << QStringList() << u"Nie znaleziono pliku bazy danych"_s;
    // 17 bytes repeated 300 times make 5100, well beyond the 100-byte header of an SQLite file, so
    // the content is refused for what it is and not for being short.
    QTest::newRow("not a database") << QString() << QByteArray("to nie jest baza\n").repeated(300) << QStringList()
                                    << u"not a database"_s;
    // No file exists at the path either, yet the message has to name the option.
    QTest::newRow("unknown option") << QString() << QByteArray() << QStringList{u"--fix"_s}
                                    << u"Nieznana opcja: --fix"_s;
    QTest::newRow("bad service") << u"server:zła nazwa"_s << QByteArray() << QStringList()
                                 << u"Niepoprawna nazwa usługi"_s;
}

// The exit code is 1 here just as it is for a faulty store, so only the printed text tells a
// refusal from a found fault.
void TestStoreCheck::checkRefusesWhatIsNoStore()
{
    QFETCH(QString, store);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, extra);
    QFETCH(QString, says);
    const QString path = store.isEmpty() ? m_dir.filePath(u"inna_%1.mdb"_s.arg(m_copies)) : store;
    if (!content.isEmpty()) {
        // The QFile closes at the end of this block, which flushes the content to disk before the
        // tool opens the file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const Run run = tool(QStringList{u"check"_s, path} + extra);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(says), qPrintable(run.output));
    // A file that is refused must be left as it was.
    if (!content.isEmpty())
        QCOMPARE(fileBytes(path), content);
}

void TestStoreCheck::checkServer()
{
    testsupport::PgTestServer server;
    TARN_REQUIRE_PG_SERVER(server);
    // All three rows share the same Nip, which keeps the store sound for now and makes the unique
    // index below fail.
    for (int i = 0; i < 3; ++i)
        server.insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Klient %1"_s.arg(i)}, {u"Nip"_s, u"111"_s}});
    const QString store = u"server:"_s + server.service();
    const Run sound = tool({u"check"_s, store});
    QVERIFY2(sound.exitCode == 0, qPrintable(sound.output));
    QVERIFY2(sound.output.contains(u"klienci: 3"_s) && sound.output.contains(u"lista_zadan: 0"_s),
             qPrintable(sound.output));
    QVERIFY2(!sound.output.contains(u"brak indeksów"_s), qPrintable(sound.output));

    // A unique index made concurrently over equal values fails and stays behind, invalid.
    QVERIFY_THROWS_EXCEPTION(data::DataError,
                             server.connection().exec(u"CREATE UNIQUE INDEX CONCURRENTLY ix_nip ON klienci (\"Nip\")"_s));
    server.exec(u"DROP INDEX ix_oferty_z_dnia"_s);
    // A store made before the key-and-day index lacks it: told with the statement that adds it.
    server.exec(u"DROP INDEX ix_lista_zadan_lp_z_dnia"_s);
    // Serves twice: as text that the check must print and as the statement run afterwards, so the
    // printed advice is proved to work.
    const QString addKeyDay = u"CREATE INDEX IF NOT EXISTS \"ix_lista_zadan_lp_z_dnia\" ON \"lista_zadan\" (lp) "
                              "INCLUDE (\"z_dnia\")"_s;
    const Run faulty = tool({u"check"_s, store});
    QCOMPARE(faulty.exitCode, 1);
    // The row count is expected among the faults, as finding one must not cut the report short.
    for (const QString& text : {u"indeks ix_nip tabeli klienci jest nieważny"_s, u"REINDEX INDEX \"ix_nip\""_s,
                                u"brak indeksu ix_oferty_z_dnia tabeli oferty"_s, u"klienci: 3"_s,
                                u"brak indeksów listy według okresu (ix_lista_zadan_lp_z_dnia)"_s, addKeyDay})
        QVERIFY2(faulty.output.contains(text), qPrintable(text + u"\n"_s + faulty.output));
    server.exec(addKeyDay);
    // Only the key-and-day index was restored; ix_nip is still invalid and ix_oferty_z_dnia still
    // missing. That is why this looks for the absence of one message and not for exit code 0.
    const Run mended = tool({u"check"_s, store});
    QVERIFY2(!mended.output.contains(u"brak indeksów listy"_s), qPrintable(mended.output));
}

void TestStoreCheck::bulkBuiltStorePassesCheck_data()
{
    // Each way of building a store puts the rows in first and fills the search indexes afterwards:
    // the indexes must still hold every row, folded as the triggers fold it. Each step is a command
    // of the tool; {demo} is the trigger-built demo, {server} a fresh database, {out} the result.
    QTest::addColumn<QList<QStringList>>("steps");
    QTest::newRow("create --tasks") << QList<QStringList>{{u"create"_s, u"{out}"_s, u"--tasks"_s, u"3000"_s}};
    QTest::newRow("create --demo") << QList<QStringList>{{u"create"_s, u"{out}"_s, u"--demo"_s}};
    QTest::newRow("copy file to file") << QList<QStringList>{{u"copy"_s, u"{demo}"_s, u"{out}"_s}};
    // Both commands name the same server, so the second reads back what the first wrote.
    QTest::newRow("copy through the server")
        << QList<QStringList>{{u"copy"_s, u"{demo}"_s, u"server:{server}"_s}, {u"copy"_s, u"server:{server}"_s, u"{out}"_s}};
    QTest::newRow("import") << QList<QStringList>{
        {u"import"_s, u"{legacy}/jackcess-testUnicodeCompV2003.mdb"_s, u"{out}"_s, u"--mapping"_s, u"{mapping}"_s}};
}

// Fills in the placeholders of each command, runs the commands in order and stops at the first
// that fails, then checks the finished store.
void TestStoreCheck::bulkBuiltStorePassesCheck()
{
    QFETCH(QList<QStringList>, steps);
    // Created by the first argument that mentions {server} and kept until the test ends, so later
    // steps reach the same database and rows without it start no server.
    std::unique_ptr<testsupport::PgTestServer> server;
    const QString out = m_dir.filePath(u"bulk_%1.mdb"_s.arg(m_copies));
    const QString legacy = qEnvironmentVariable("TARN_SHARED") + u"/testdata/legacy"_s;
    const QString mapping = m_dir.filePath(u"mapping.json"_s);
    {
        QFile file(mapping);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"tables": {"Table": {"table": "klienci", "columns": {"ID": "lp", "Unicode": "Pelna_nazwa"}}}})");
    }
    for (QStringList args : steps) {
        for (QString& arg : args) {
            if (arg.contains(u"{server}"_s) && !server) {
                server = std::make_unique<testsupport::PgTestServer>(false);
                TARN_REQUIRE_PG_SERVER(*server);
            }
            // Tests for the folder only, and skips the row before the import is run if it is
            // absent.
            if (arg.contains(u"{legacy}"_s) && !QFileInfo::exists(legacy))
                QSKIP("the public Access files of ../shared/testdata are not here");
            arg.replace(u"{out}"_s, out).replace(u"{demo}"_s, m_demo).replace(u"{legacy}"_s, legacy);
            arg.replace(u"{mapping}"_s, mapping);
            if (server)
                arg.replace(u"{server}"_s, server->service());
        }
        const Run step = tool(args);
        QVERIFY2(step.exitCode == 0, qPrintable(args.join(u' ') + u"\n"_s + step.output));
    }
    const Run run = tool({u"check"_s, out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Each index must be named as matching its table, so a check that passed one over in silence
    // would fail here.
    for (const QString& table : {u"lista_zadan"_s, u"oferty"_s, u"klienci"_s}) {
        const QString agrees = u"indeks wyszukiwania %1_fts: zgodny z tabelą %1"_s.arg(table);
        QVERIFY2(run.output.contains(agrees), qPrintable(agrees + u"\n"_s + run.output));
    }
    QVERIFY2(run.output.trimmed().endsWith(u"Baza jest w porządku."_s), qPrintable(run.output));

    // The triggers are in place once the build is done: a later insert reaches the index.
    const Run insert = shell(out, u"INSERT INTO lista_zadan (temat, z_dnia) VALUES ('Źdźbło', '2025-03-01');"
                                  "SELECT count(*) FROM lista_zadan_fts WHERE lista_zadan_fts MATCH 'źdźbło';"_s);
    QVERIFY2(insert.exitCode == 0, qPrintable(insert.output));
    // Exactly one hit means the trigger indexed the new row and that the built data does not
    // contain the word itself.
    QCOMPARE(insert.output.trimmed(), u"1"_s);
}

void TestStoreCheck::bulkBuiltIndexMatchesTriggers()
{
    // The same rows, once through the triggers (the demo of initTestCase) and once filled after the
    // rows: the indexes hold the same entries.
    const QString bulk = m_dir.filePath(u"bulk_demo.mdb"_s);
    // The callback fills the path it is given, not `bulk`, since the store is still being built at
    // that moment.
    storetool::createStore(bulk, [](const QString& building) { storetool::fillDemo(building, QDate(2025, 3, 14)); });
    for (const QString& index : {u"lista_zadan_fts"_s, u"oferty_fts"_s, u"klienci_fts"_s}) {
        // An fts5vocab table of type instance has one row for each occurrence of a term. Sorting
        // removes differences in how the two indexes are laid out inside, and the temp schema
        // keeps the helper table out of the stores, which matters for the shared demo.
        const QString entries = u"CREATE VIRTUAL TABLE temp.v USING fts5vocab(main, %1, instance);"
                                "SELECT term, doc, col, offset FROM temp.v ORDER BY term, doc, col, offset;"_s.arg(index);
        const Run trigger = shell(m_demo, entries);
        const Run filled = shell(bulk, entries);
        // Two empty dumps would compare equal, so the first must hold something. An error in the
        // second needs no test of its own, as its message would be part of the output and break
        // the equality.
        QVERIFY2(trigger.exitCode == 0 && !trigger.output.isEmpty(), qPrintable(trigger.output));
        // Compared whole, reported by size: a dump of every entry would drown the failure.
        QVERIFY2(filled.output == trigger.output,
                 qPrintable(u"%1: %2 lines filled, %3 through triggers"_s.arg(index)
                                .arg(filled.output.count(u'\n'))
                                .arg(trigger.output.count(u'\n'))));
    }
}

// Runs the tests on a QCoreApplication, without a display. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStoreCheck)
#include "tst_store_check.moc"
