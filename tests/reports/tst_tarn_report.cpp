/*
 * Runs the report tool as a separate process against a temporary store, and checks the PDFs it
 * renders and the requests it refuses. The setup fills the store once and keeps the ids of the new
 * rows, which the data functions then put into command lines and expected patterns. Qt Test calls
 * initTestCase before the data functions, so the ids and paths are ready by then. Both tests go
 * through runTool, which reduces a run to an exit code and the text on stderr.
 */
#include "report_fixtures.h"
#include "temp_store.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class TestTarnReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rendersRowOfStore_data();
    void rendersRowOfStore();
    void refusesBadRequests_data();
    void refusesBadRequests();

private:
    struct Result
    {
        // Stays at -1 when a run gives no result, which matches neither the 0 nor the 1 that the
        // tests expect.
        int exitCode = -1;
        QString errors;
    };
    Result runTool(const QStringList& arguments) const;

    QTemporaryDir m_dir;
    QString m_notAStore;
    std::unique_ptr<tarn::testsupport::TempStore> m_store;
    qint64 m_task = 0;
    qint64 m_taskWithoutRealisation = 0;
    qint64 m_offer = 0;
    qint64 m_client = 0;
};

void TestTarnReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_notAStore = m_dir.filePath(u"notatki.txt"_s);
    QFile file(m_notAStore);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text may still sit in the buffer here; the destructor of the local file writes it out
    // before a test starts the tool.
    file.write("to nie jest baza\n");

    m_store = std::make_unique<tarn::testsupport::TempStore>();
    m_task = m_store->insert(u"lista_zadan"_s, {{u"temat"_s, u"Awaria pompy"_s},
                                                {u"status"_s, u"W realizacji"_s},
                                                {u"z_dnia"_s, QDate(2024, 3, 5)},
                                                {u"odpowiedzialny"_s, u"Kowalski Jan"_s},
                                                {u"nazwa_klienta"_s, u"Hydro-Tech"_s}});
    // No row of realizacje names this task, so the realisation report finds a task to print but no
    // record to go with it.
    m_taskWithoutRealisation = m_store->insert(u"lista_zadan"_s, {{u"temat"_s, u"Przegląd kotła"_s}});
    m_store->insert(u"realizacje"_s, {{u"id_zlec"_s, m_task},
                                      {u"pracownik_1"_s, u"Nowak Anna"_s},
                                      {u"dt_1_s"_s, QDate(2024, 3, 6)},
                                      {u"ocena_1"_s, 90}});
    m_offer = m_store->insert(u"oferty"_s,
                              {{u"temat_oferty"_s, u"Modernizacja kotłowni"_s}, {u"status"_s, u"Przydzielone"_s}});
    m_client =
        m_store->insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Hydro-Tech Sp. z o.o."_s}, {u"Nip"_s, u"123-456-78-90"_s}});
}

// Waits up to 60 seconds. A tool that can't start or takes longer gives the default Result, and
// the QProcess destructor then kills a process still running.
TestTarnReport::Result TestTarnReport::runTool(const QStringList& arguments) const
{
    QProcess tool;
    tool.start(QStringLiteral(TARN_REPORT_EXE), arguments);
    if (!tool.waitForFinished(60000))
        return {};
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

void TestTarnReport::rendersRowOfStore_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<qint64>("lp");
    // Used as regular expressions: literal dots are escaped, and a space with a plus takes one or
    // more spaces, so the width of a gap doesn't matter.
    QTest::addColumn<QStringList>("lines"); // patterns of lines of the PDF's text

    QTest::newRow("tasks") << u"tasks"_s << m_task << QStringList{u"Hydro-Tech"_s, u"Awaria pompy +Kowalski Jan"_s};
    QTest::newRow("realisation") << u"realisation"_s << m_task
                                 << QStringList{u"Zlecenie nr: %1 z dnia: 2024-03-05 r\\."_s.arg(m_task),
                                                u"Pracownik 1 : Nowak Anna Od: 2024-03-06 Do: +Ocena: 90 %"_s};
    // The labels have to be printed even with nothing to fill them, down to the percent sign
    // without a number.
    QTest::newRow("realisation without its record")
        << u"realisation"_s << m_taskWithoutRealisation
        << QStringList{u"Temat: Przegląd kotła"_s, u"Pracownik 1 : +Od: +Do: +Ocena: +%"_s};
    QTest::newRow("offers") << u"offers"_s << m_offer
                            << QStringList{u"Temat : Modernizacja kotłowni"_s, u"Status: Przydzielone"_s};
    QTest::newRow("clients") << u"clients"_s << m_client
                             << QStringList{u"Id: %1 +Hydro-Tech Sp\\. z o\\.o\\."_s.arg(m_client),
                                            u"NIP: 123-456-78-90"_s};
}

void TestTarnReport::rendersRowOfStore()
{
    QFETCH(QString, report);
    QFETCH(qint64, lp);
    QFETCH(QStringList, lines);

    // Named after the data row, so no row can pass on a PDF left by another. The spaces in some
    // names need no quoting, as the path is one argument of its own.
    const QString out = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    const Result result =
        runTool({report, u"--store"_s, m_store->path(), u"--lp"_s, QString::number(lp), u"-o"_s, out});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QVERIFY(QFileInfo(out).size() > 0);
    if (!tarn::reports::fixtures::havePdfToText())
        QSKIP("pdftotext is not installed");
    const QString text = tarn::reports::fixtures::pdfText(out);
    for (const QString& line : lines)
        QVERIFY2(text.contains(QRegularExpression(line)), qPrintable(line + u"\n"_s + text));
}

void TestTarnReport::refusesBadRequests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // a part of the message on stderr; empty: any message

    const QString out = m_dir.filePath(u"refused.pdf"_s);
    const QString missing = m_dir.filePath(u"brak.mdb"_s);
    const QString store = m_store->path();
    QTest::newRow("no arguments") << QStringList() << u"Użycie: tarn-report"_s;
    QTest::newRow("unknown report") << QStringList{u"invoices"_s, u"--store"_s, store, u"--lp"_s, u"1"_s, u"-o"_s, out}
                                    << u"Nieznany wydruk „invoices”"_s;
    // The digit at the start must not be enough: the whole argument has to be a number, and the
    // message quotes it in full.
    QTest::newRow("lp with statement text")
        << QStringList{u"tasks"_s, u"--store"_s, store, u"--lp"_s, u"1 or 1=1"_s, u"-o"_s, out}
        << u"Niepoprawny numer lp „1 or 1=1”"_s;
    QTest::newRow("unknown lp") << QStringList{u"tasks"_s, u"--store"_s, store, u"--lp"_s, u"999"_s, u"-o"_s, out}
                                << u"W tabeli „lista_zadan” nie ma wiersza o lp = 999."_s;
    QTest::newRow("missing store") << QStringList{u"offers"_s, u"--store"_s, missing, u"--lp"_s, u"1"_s, u"-o"_s, out}
                                   << u"Nie znaleziono bazy"_s;
    QTest::newRow("file that is no store")
        << QStringList{u"clients"_s, u"--store"_s, m_notAStore, u"--lp"_s, u"1"_s, u"-o"_s, out} << QString();
}

void TestTarnReport::refusesBadRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Result result = runTool(arguments);
    QCOMPARE(result.exitCode, 1);
    // An empty expected message is contained in any text, so the second condition is what still
    // demands some output on stderr.
    QVERIFY2(result.errors.contains(message) && !result.errors.trimmed().isEmpty(), qPrintable(result.errors));
    // The rows share this output name, so a file written by one refused request would fail the
    // later rows too.
    QVERIFY(!QFile::exists(m_dir.filePath(u"refused.pdf"_s)));
}

QTEST_MAIN(TestTarnReport)
#include "tst_tarn_report.moc"
