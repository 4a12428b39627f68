/*
 * Tests the reports from placeholder text up to the finished PDF, the preview dialog and printing
 * from a database row. Most tests bind in-memory rows to a built-in template, let the report lay
 * itself out, and then inspect either its page items or the text extracted from the PDF. Dialogs
 * go to a prompt double whose handler plays the user, so nothing waits for input. Reports hold
 * pointers to their data sets, so the sets have to outlive them. The tests share one temporary
 * folder and the application settings, which are cleared before the first test.
 */
#include "report_fixtures.h"

#include "mail_handover.h"
#include "memory_data_set.h"
#include "placeholder_text.h"
#include "print_actions.h"
#include "prompt.h"
#include "report.h"
#include "report_kind.h"
#include "report_output.h"
#include "report_preview.h"
#include "report_units.h"
#include "template_font.h"
#include "template_loader.h"

#include "connection.h"
#include "record_set.h"
#include "prompt_double.h"
#include "temp_store.h"

#include <QAction>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>

using namespace Qt::StringLiterals;
using namespace tarn::reports;

// Lets ReportKind be stored in test data columns and fetched again. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(tarn::reports::ReportKind)

namespace {

// Binds the data and the clock but does not call prepare(); the caller does, or leaves it to
// renderToPdf() or previewReport(). The report keeps the addresses of the map's values, so the map
// must outlive it and must not be a temporary.
Report preparedReport(ReportKind kind, const std::map<QString, MemoryDataSet>& dataSets)
{
    Report report(builtInTemplate(kind));
    // The binding is a reference, so the address taken is that of the map's own element and not of
    // a loop copy.
    for (const auto& [name, dataSet] : dataSets)
        report.setDataSet(name, &dataSet);
    report.setClock(fixtures::clock());
    return report;
}

// The text of every paragraph of plain lines "Wiersz 1" … "Wiersz n".
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(u"Wiersz %1"_s.arg(i));
    return lines.join(u'\n');
}

} // namespace

// Qt Test runs initTestCase() first and then the slots in order; a slot with a matching _data()
// function runs once for each row defined there.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void placeholders_data();
    void placeholders();
    void prepareFailsOnMissingFieldAndDropsOldPages();
    void failedPrepareShowsErrorWithoutPreview();

    void templatesPrintToPdf_data();
    void templatesPrintToPdf();
    void templateLoaderRefusesWhatItDoesNotKnow_data();
    void templateLoaderRefusesWhatItDoesNotKnow();
    void centralEuropeanFontsMapLikeTheirBase_data();
    void centralEuropeanFontsMapLikeTheirBase();
    void richTextValueKeepsItsFormatting_data();
    void richTextValueKeepsItsFormatting();

    void grownObjectPushesObjectsBelow();
    void longContentContinuesOnNextPage_data();
    void longContentContinuesOnNextPage();

    void previewOpensAtFullSizeAndKeepsLastFolder();
    void printReadsCurrentRowAndLeavesItInPlace();
    void mailAddressIsOnePlainAddress_data();
    void mailAddressIsOnePlainAddress();

private:
    // Deleted with its contents when the test object goes. PDF names come from the data row tags,
    // so two tests that share tags need different suffixes.
    QTemporaryDir m_dir;
};

void TestReports::initTestCase()
{
    // Test mode has to be on before anything asks for a standard path, so that the user's own
    // folders stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    // Without this, a folder remembered by an earlier run could satisfy the last check of the
    // preview test.
    QSettings(u"Tarn"_s, u"Tarn"_s).clear();
    // A failure here stops the whole run, as later tests build their file paths from this folder.
    QVERIFY(m_dir.isValid());
}

// Rows with an error leave the expected text empty, because placeholders() does not compare the
// result in that case.
void TestReports::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("column without regard to case") << u"L.p. [frxDBDataset1.\"LP\"]"_s << u"L.p. 7"_s << QString();
    QTest::newRow("data set without regard to case") << u"[FRXDBDATASET1.\"lp\"]"_s << u"7"_s << QString();
    QTest::newRow("null is empty") << u"<[frxDBDataset1.\"uwagi\"]>"_s << u"<>"_s << QString();
    QTest::newRow("no current record") << u"<[frxDBDataset2.\"lp\"]>"_s << u"<>"_s << QString();
    QTest::newRow("date") << u"[frxDBDataset1.\"z_dnia\"] r."_s << u"2024-03-05 r."_s << QString();
    QTest::newRow("date-time") << u"[frxDBDataset1.\"dt\"]"_s << u"2024-03-05 14:07:09"_s << QString();
    // The stored 1234567.5 gets a decimal comma but no thousands separators.
    QTest::newRow("number without grouping") << u"[frxDBDataset1.\"kwota\"]"_s << u"1234567,5"_s << QString();
    // DATE gives the date alone and now() adds the time; the page numbers 2 and 3 are set in
    // placeholders().
    QTest::newRow("engine values") << u"[DATE] [(now())] Str. [PAGE#] z [TOTALPAGES#]"_s
                                   << u"2024-06-01 2024-06-01 08:09:10 Str. 2 z 3"_s << QString();
    // The column's own value contains brackets and must come out verbatim. A second pass would
    // replace [DATE] and report [x] as unknown.
    QTest::newRow("value is not read again") << u"[frxDBDataset1.\"temat\"]"_s << u"[DATE] [x]"_s << QString();
    QTest::newRow("unclosed bracket is text") << u"a [b"_s << u"a [b"_s << QString();
    // Errors begin with the name of the object that holds the text, here the "Memo12" passed by
    // the test.
    QTest::newRow("missing column") << u"[frxDBDataset1.\"xyz\"]"_s << QString()
                                    << u"Memo12: nie znaleziono pola „xyz” w zbiorze danych „frxDBDataset1”."_s;
    QTest::newRow("missing data set") << u"[frxDBDataset3.\"lp\"]"_s << QString()
                                      << u"Memo12: nie znaleziono zbioru danych „frxDBDataset3”."_s;
    QTest::newRow("unknown expression") << u"[foo]"_s << QString() << u"Memo12: nieznane wyrażenie „[foo]”."_s;
}

void TestReports::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, error);

    // The first setValue() gives this set its columns and row, whereas the other set below has a
    // column but no row.
    MemoryDataSet current;
    current.setValue(u"lp"_s, 7);
    current.setValue(u"uwagi"_s, QVariant());
    current.setValue(u"z_dnia"_s, QDate(2024, 3, 5));
    current.setValue(u"dt"_s, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    current.setValue(u"kwota"_s, 1234567.5);
    current.setValue(u"temat"_s, u"[DATE] [x]"_s);
    const MemoryDataSet empty({u"lp"_s});
    PlaceholderContext context;
    // The keys are in lower case while the texts spell the names in mixed or upper case, so the
    // rows pass only if the lookup ignores case.
    context.dataSets = {{u"frxdbdataset1"_s, &current}, {u"frxdbdataset2"_s, &empty}};
    context.now = fixtures::clock();
    context.page = 2;
    context.totalPages = 3;

    QStringList errors;
    const QString result = substitutePlaceholders(text, context, u"Memo12"_s, &errors);
    // The exact error list is compared in both branches, so an unexpected extra error fails the
    // test too.
    if (error.isEmpty()) {
        QCOMPARE(errors, QStringList());
        QCOMPARE(result, expected);
    } else {
        QCOMPARE(errors, QStringList{error});
    }
}

// The first prepare() has to succeed, since only a report that already has a page can show that a
// failure removes it: the count goes from 1 to 0.
void TestReports::prepareFailsOnMissingFieldAndDropsOldPages()
{
    MemoryDataSet tasks = fixtures::task(true);
    Report report(builtInTemplate(ReportKind::TaskRegister));
    report.setDataSet(u"frxDBDataset1"_s, &tasks);
    QVERIFY(report.prepare());
    QCOMPARE(report.pageCount(), 1);

    // This set lacks nazwa_klienta and has no row either. A missing column is thus an error even
    // when there is no record to read, unlike an empty value.
    MemoryDataSet withoutClient({u"lp"_s, u"temat"_s, u"odpowiedzialny"_s, u"notatka"_s, u"realizacja"_s});
    report.setDataSet(u"frxDBDataset1"_s, &withoutClient);
    QVERIFY(!report.prepare());
    QCOMPARE(report.errorText(), u"Memo2: nie znaleziono pola „nazwa_klienta” w zbiorze danych „frxDBDataset1”."_s);
    QCOMPARE(report.pageCount(), 0);
}

// The prompt double is created before the preview is requested, so it receives the error message
// and would record any dialog that was opened.
void TestReports::failedPrepareShowsErrorWithoutPreview()
{
    tarn::testsupport::PromptDouble prompt;
    // Only lp exists, so z_dnia is the first column the template fails to find.
    const MemoryDataSet offers({u"lp"_s});
    Report report(builtInTemplate(ReportKind::Offers));
    report.setDataSet(u"frxDBDataset1"_s, &offers);

    QVERIFY(!previewReport(report));
    QVERIFY(prompt.calls(tarn::testsupport::PromptDouble::Kind::Exec).isEmpty());
    QCOMPARE(prompt.errors().size(), 1);
    // Only the start is compared, because the single message may go on to name other missing
    // columns.
    QVERIFY(prompt.errors().first().startsWith(u"frxDBDataset1z_dnia: nie znaleziono pola „z_dnia”"_s));
}

// The patterns use " +" where the layout pads with a varying number of blanks, and "$" to prove
// that nothing follows a label. Rows that are not filled expect the fixed labels alone, with no
// error for the missing record.
void TestReports::templatesPrintToPdf_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("landscape");
    // Each pattern must match a line of the text, in this order from the top of the page.
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("offers")
        << ReportKind::Offers << true << false
        << QStringList{u"L\\.p\\. 7 +Z dnia: 2024-03-05 r\\. +Na dzień: 2024-03-20 r\\. +Wprowadził: Nowak Anna"_s,
                       u"Temat : Modernizacja kotłowni"_s, u"Opis: Wymiana pieca gazowego\\."_s,
                       u"Status: Oczekujące +2024-06-01$"_s, u"Str\\. 1 z 1$"_s};
    QTest::newRow("offers, empty") << ReportKind::Offers << false << false
                                   << QStringList{u"L\\.p\\. +Z dnia: +r\\. +Na dzień: +r\\. +Wprowadził:$"_s,
                                                  u"Temat :$"_s, u"Opis:$"_s, u"Status: +2024-06-01$"_s,
                                                  u"Str\\. 1 z 1$"_s};
    // Worker 3 has neither name nor dates, yet his rating of 0 is printed. In the empty report
    // below, the percent sign stands without a number.
    QTest::newRow("realisation")
        << ReportKind::Realisation << true << false
        << QStringList{
               u"^ *Zlecenie nr: 12 z dnia: 2024-03-05 r\\. +Odpowiedzialny: Kowalski Jan +Status: W realizacji$"_s,
               u"^ *Temat: Awaria pompy obiegowej$"_s,
               u"^ *Pompa nie działa po zaniku zasilania\\.$"_s,
               u"^ *Pracownik 1 : Kowalski Jan Od: 2024-03-06 Do: 2024-03-08 +Ocena: 80 %$"_s,
               u"^ *Pracownik 2 : Nowak Anna Od: 2024-03-07 Do: 2024-03-07 +Ocena: 100 %$"_s,
               u"^ *Pracownik 3 : +Od: +Do: +Ocena: 0 %$"_s,
               u"^ *Wymieniono uszczelkę i kondensator\\.$"_s,
               u"2024-06-01 r\\. +Str\\. 1 z 1$"_s};
    QTest::newRow("realisation, empty") << ReportKind::Realisation << false << false
                                        << QStringList{u"^ *Zlecenie nr: +z dnia: +r\\. +Odpowiedzialny: +Status:$"_s,
                                                       u"^ *Temat:$"_s, u"^ *Pracownik 1 : +Od: +Do: +Ocena: +%$"_s,
                                                       u"^ *Pracownik 3 : +Od: +Do: +Ocena: +%$"_s,
                                                       u"2024-06-01 r\\. +Str\\. 1 z 1$"_s};
    QTest::newRow("task register") << ReportKind::TaskRegister << true << false
                                   << QStringList{u"^ *12 +Hydro-Tech +2024-06-01$"_s,
                                                  u"^ *Awaria pompy obiegowej +Kowalski Jan$"_s,
                                                  u"^ +Opis usterki$"_s,
                                                  u"^ *Pompa nie działa po zaniku zasilania\\.$"_s,
                                                  u"^ +Opis naprawy$"_s,
                                                  u"^ *Wymieniono uszczelkę i kondensator\\.$"_s,
                                                  u"^ +2024-06-01$"_s};
    // The date pattern appears twice on purpose: the search resumes below the previous match, so a
    // second printed date is required.
    QTest::newRow("task register, empty")
        << ReportKind::TaskRegister << false << false
        << QStringList{u"^ +2024-06-01$"_s, u"^ *Opis usterki$"_s, u"^ *Opis naprawy$"_s, u"^ +2024-06-01$"_s};
    // The address line joins two columns, dom "3" and lokal "2", into "3/2". The client report is
    // the only landscape one.
    QTest::newRow("clients") << ReportKind::Clients << true << true
                             << QStringList{u"^ *Id: 5 +Hydro-Tech Sp\\. z o\\.o\\.$"_s, u"^ *ul\\. Żeromskiego 3/2$"_s,
                                            u"^ *00-950 Łódź$"_s, u"^ *NIP: 123-456-78-90$"_s};
    QTest::newRow("clients, empty") << ReportKind::Clients << false << true
                                    << QStringList{u"^ *Id:$"_s, u"^ *ul\\. +/$"_s, u"^ *NIP:$"_s};
}

void TestReports::templatesPrintToPdf()
{
    QFETCH(ReportKind, kind);
    QFETCH(bool, filled);
    QFETCH(bool, landscape);
    QFETCH(QStringList, lines);
    if (!fixtures::havePdfToText())
        QSKIP("pdftotext is not installed");

    // Declared before the report and kept to the end of the test, as the report reads the rows
    // through pointers while rendering.
    const auto dataSets = fixtures::dataSetsFor(kind, filled);
    Report report = preparedReport(kind, dataSets);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    // renderToPdf() returns an error text, so an empty string means success. It also lays the
    // report out, which is why the page count is valid afterwards.
    QCOMPARE(renderToPdf(report, path), QString());
    QCOMPARE(report.pageCount(), 1);

    const QStringList text = fixtures::pdfText(path).split(u'\n');
    // Index of the first line still open to a match. A match at index 4 moves it to 5, so two
    // patterns cannot share a line and their order is enforced.
    qsizetype from = 0;
    for (const QString& pattern : lines) {
        const QRegularExpression expression(pattern);
        const auto found = std::find_if(text.begin() + from, text.end(),
                                        [&](const QString& line) { return expression.match(line).hasMatch(); });
        if (found == text.end())
            QFAIL(qPrintable(
                u"No line matches „%1” below line %2 of:\n%3"_s.arg(pattern).arg(from).arg(text.join(u'\n'))));
        from = found - text.begin() + 1;
    }

    QProcess info;
    // The size check is an extra: where pdfinfo is absent or fails, it is skipped and the text
    // checks above still count.
    info.start(u"pdfinfo"_s, {path});
    if (info.waitForFinished() && info.exitCode() == 0) {
        const QString output = QString::fromUtf8(info.readAllStandardOutput());
        const QRegularExpressionMatch size =
            QRegularExpression(u"Page size: +([0-9.]+) x ([0-9.]+) pts \\(A4\\)"_s).match(output);
        QVERIFY2(size.hasMatch(), qPrintable(output));
        // Upright A4 is about 595 x 842 points, so width above height is false there and true for
        // landscape.
        QCOMPARE(size.captured(1).toDouble() > size.captured(2).toDouble(), landscape);
    }
}

// The misspelt keys strech, famly and txt are the input under test and must stay as they are.
void TestReports::templateLoaderRefusesWhatItDoesNotKnow_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty when the template loads

    // Left without its closing brace so that withObject() can append more keys and then close the
    // object, the list and the root.
    const QByteArray object = R"({ "name": "Memo1", "width": 10, "height": 5 )";
    const auto withObject = [&](const QByteArray& more) { return R"({ "objects": [ )" + object + more + " } ] }"; };
    QTest::newRow("known keys") << withObject(R"(, "font": { "family": "Arial CE", "size": 9 })") << QString();
    QTest::newRow("misspelt object key") << withObject(R"(, "strech": "none")") << u"nieznany klucz „Memo1.strech”"_s;
    QTest::newRow("misspelt font key") << withObject(R"(, "font": { "famly": "Arial" })")
                                       << u"nieznany klucz „Memo1.font.famly”"_s;
    QTest::newRow("unknown root key") << QByteArray(R"({ "pages": {} })") << u"nieznany klucz „pages”"_s;
    QTest::newRow("number as text") << withObject(R"(, "left": "10")") << u"klucz „Memo1.left” musi być liczbą"_s;
    QTest::newRow("flag as text") << withObject(R"(, "centred": "true")")
                                  << u"klucz „Memo1.centred” musi być wartością true albo false"_s;
    QTest::newRow("size as text") << withObject(R"(, "font": { "size": "10" })")
                                  << u"klucz „Memo1.font.size” musi być liczbą"_s;
    QTest::newRow("unknown choice") << withObject(R"(, "stretch": "wide")")
                                    << u"nieznana wartość „wide” klucza „Memo1.stretch”"_s;
    // The path starts at the named object and not at its band, and list positions inside it count
    // from 0.
    QTest::newRow("run key in a band object")
        << QByteArray(R"({ "bands": [ { "name": "ReportTitle1", "objects": [ { "name": "Rich1", "width": 5, )"
                      R"("paragraphs": [ { "runs": [ { "txt": "a" } ] } ] } ] } ] })")
        << u"nieznany klucz „Rich1.paragraphs[0].runs[0].txt”"_s;
    QTest::newRow("margins of text") << QByteArray(R"({ "page": { "margins": ["10", 10, 10, 10] } })")
                                     << u"klucz „page.margins” musi być listą czterech liczb"_s;
    // Only the beginning of the message is given, which is enough because the test looks for it
    // anywhere in the text.
    QTest::newRow("frame sides of a number")
        << withObject(R"(, "frame": { "sides": 4 })") << u"klucz „Memo1.frame.sides” musi być"_s;
    // An element without a name is identified by its position in the list.
    QTest::newRow("object that is not an object")
        << QByteArray(R"({ "objects": [ 5 ] })") << u"element „objects[0]” musi być obiektem"_s;
}

void TestReports::templateLoaderRefusesWhatItDoesNotKnow()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString message;
    // The file name serves only for the message; the template itself comes from the bytes passed
    // in.
    const auto loaded = parseTemplate(json, u"proba.json"_s, &message);
    if (error.isEmpty()) {
        QVERIFY2(loaded, qPrintable(message));
        return;
    }
    QVERIFY(!loaded);
    QVERIFY2(message.startsWith(u"Szablon wydruku „proba.json”: "_s), qPrintable(message));
    // Together with the prefix check, this makes sure the message names both the file and the
    // offending key.
    QVERIFY2(message.contains(error), qPrintable(message));
}

void TestReports::centralEuropeanFontsMapLikeTheirBase_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("base");
    QTest::newRow("Arial CE") << u"Arial CE"_s << u"Arial"_s;
    QTest::newRow("Courier New CE") << u"Courier New CE"_s << u"Courier New"_s;
    QTest::newRow("Times New Roman CE") << u"Times New Roman CE"_s << u"Times New Roman"_s;
    QTest::newRow("letter case") << u"arial ce"_s << u"Arial"_s;
}

void TestReports::centralEuropeanFontsMapLikeTheirBase()
{
    QFETCH(QString, family);
    QFETCH(QString, base);
    // Both sides go through the same lookup, so the test does not depend on which replacement font
    // it picks.
    QCOMPARE(installedFamily(family), installedFamily(base));
    // Equality alone would also hold if the lookup merely dropped the "CE" ending, so the result
    // must differ from the base name as well.
    QVERIFY(installedFamily(family) != base); // the base itself has a stand-in
}

void TestReports::richTextValueKeepsItsFormatting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("pixelSize");  // layout units; 0: not checked
    QTest::addColumn<QString>("family"); // empty: not checked

    // Opens an RTF group that each value has to close with its own brace. RTF sizes are in half
    // points, so \fs20 is 10 pt and \fs32 below is 16 pt.
    const QString head = u"{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}\\f0\\fs20 "_s;
    // Of the two blanks after \b0, the first ends the control word and the second is text.
    QTest::newRow("bold") << head + u"zwykły \\b Pogrubiony\\b0  koniec\\par}"_s << u"Pogrubiony"_s << true << false
                          << 0 << QString();
    QTest::newRow("italic") << head + u"\\i Pochylony\\i0\\par}"_s << u"Pochylony"_s << false << true << 0 << QString();
    // The value asks for Arial, and the family expected is the replacement for it.
    QTest::newRow("size and font") << head + u"\\fs32 Duży\\par}"_s << u"Duży"_s << false << false
                                   << int(units::fromPoints(16)) << u"Liberation Sans"_s;
    // Without an RTF header the value is plain text and takes the size and family the template
    // sets for that object.
    QTest::newRow("plain value in the template's font")
        << u"Zwykły tekst"_s << u"Zwykły tekst"_s << false << false << int(units::fromPoints(8)) << u"DejaVu Sans"_s;
}

void TestReports::richTextValueKeepsItsFormatting()
{
    QFETCH(QString, value);
    QFETCH(QString, probe);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, pixelSize);
    QFETCH(QString, family);

    // Uses the task row with only the note replaced, since the note is what the template shows in
    // Rich1.
    MemoryDataSet tasks = fixtures::task(true);
    tasks.setValue(u"notatka"_s, value);
    Report report(builtInTemplate(ReportKind::TaskRegister));
    report.setDataSet(u"frxDBDataset1"_s, &tasks);
    QVERIFY2(report.prepare(), qPrintable(report.errorText()));

    const PageItem* rich = report.page(0).item(u"Rich1"_s);
    QVERIFY(rich);
    const QTextCursor found = rich->document->find(probe);
    QVERIFY2(!found.isNull(), qPrintable(rich->document->toPlainText()));
    // The format inside the found text, not at its boundary.
    QTextCursor inside(found);
    // charFormat() describes the character before the cursor. At the start of the match that would
    // be the blank before "Pogrubiony"; one position further it is the "P" itself.
    inside.setPosition(found.selectionStart() + 1);
    const QTextCharFormat format = inside.charFormat();
    // Comparing with the flag, instead of only verifying bold, also catches formatting that
    // spreads to rows where it is not wanted.
    QCOMPARE(format.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(format.fontItalic(), italic);
    if (pixelSize > 0)
        QCOMPARE(format.font().pixelSize(), pixelSize);
    if (!family.isEmpty())
        QCOMPARE(format.font().family(), family);
    // The template's own text around the value keeps its format.
    const QTextCursor heading = rich->document->find(u"Opis usterki"_s);
    QTextCursor headingInside(heading);
    headingInside.setPosition(heading.selectionStart() + 1);
    QVERIFY(headingInside.charFormat().fontWeight() >= QFont::Bold);
    QVERIFY(headingInside.charFormat().fontUnderline());
}

void TestReports::grownObjectPushesObjectsBelow()
{
    auto dataSets = fixtures::dataSetsFor(ReportKind::Realisation, true);
    Report report = preparedReport(ReportKind::Realisation, dataSets);
    QVERIFY(report.prepare());
    // Copied as a number before the second prepare(), which replaces the pages and with them the
    // item it was read from.
    const qreal shortNoteBottom = report.page(0).item(u"Rich1"_s)->rect.bottom();

    // The report points at this very set, so the new note is picked up by the next prepare()
    // without binding it again.
    dataSets.at(u"frxDBDataset2"_s).setValue(u"notatka"_s, numberedLines(12));
    QVERIFY(report.prepare());
    const PreparedPage& page = report.page(0);
    const QRectF note = page.item(u"Rich1"_s)->rect;
    const QRectF workers = page.item(u"Memo2"_s)->rect;
    const QRectF work = page.item(u"Rich2"_s)->rect;
    // Confirms that the twelve lines really made the note grow; otherwise the gap checks below
    // would pass without any shift.
    QVERIFY(note.bottom() > shortNoteBottom + units::fromMm(20));
    // The gaps of the template stay: 1 mm below the note, 2 mm below the workers.
    QCOMPARE(qRound(workers.top() - note.bottom()), qRound(units::fromMm(1)));
    QCOMPARE(qRound(work.top() - workers.bottom()), qRound(units::fromMm(2)));
    // The page's own date and page number stay where they are.
    QCOMPARE(qRound(page.item(u"SysMemo1"_s)->rect.top()), qRound(units::fromMm(10 + 270)));
}

// Each row names the data set and column whose text is made long. For the realisation report the
// long text belongs to the task, hence frxDBDataset2.
void TestReports::longContentContinuesOnNextPage_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("pageMark"); // on page i of n; empty: none

    QTest::newRow("offers") << ReportKind::Offers << u"frxDBDataset1"_s << u"opis_oferty"_s << u"Str. %1 z %2"_s;
    QTest::newRow("task register") << ReportKind::TaskRegister << u"frxDBDataset1"_s << u"notatka"_s << QString();
    QTest::newRow("realisation") << ReportKind::Realisation << u"frxDBDataset2"_s << u"realizacja"_s
                                 << u"Str. %1 z %2"_s;
}

void TestReports::longContentContinuesOnNextPage()
{
    QFETCH(ReportKind, kind);
    QFETCH(QString, dataSet);
    QFETCH(QString, column);
    QFETCH(QString, pageMark);
    if (!fixtures::havePdfToText())
        QSKIP("pdftotext is not installed");

    constexpr int lineCount = 150;
    auto dataSets = fixtures::dataSetsFor(kind, true);
    dataSets.at(dataSet).setValue(column, numberedLines(lineCount));
    Report report = preparedReport(kind, dataSets);
    // The suffix keeps these files apart from those of templatesPrintToPdf(), which uses some of
    // the same row tags.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u"-long.pdf"_s);
    QCOMPARE(renderToPdf(report, path), QString());
    // If 150 lines ever fitted on one page, the checks on page breaks would prove nothing, so this
    // is asserted first.
    QVERIFY(report.pageCount() >= 2);

    // Every line is printed once: none is lost or repeated at a page break.
    const QString text = fixtures::pdfText(path);
    for (int i = 1; i <= lineCount; ++i) {
        // The word boundaries matter: without them "Wiersz 1" would also match 10 to 19 and 100 to
        // 150, which makes 62 hits instead of 1.
        const QRegularExpression line(u"\\bWiersz %1\\b"_s.arg(i));
        QCOMPARE(text.count(line), 1);
    }
    // Reads each page separately, so a page left without any content line or with a wrong number
    // is noticed. Page 2 of 4 must show "Str. 2 z 4".
    for (int page = 1; page <= report.pageCount(); ++page) {
        const QString pageText = fixtures::pdfText(path, page);
        QVERIFY2(pageText.contains(u"Wiersz"_s), qPrintable(u"page %1"_s.arg(page)));
        if (!pageMark.isEmpty())
            QVERIFY(pageText.contains(pageMark.arg(page).arg(report.pageCount())));
    }
    // Content stays above the page's bottom margin and footer.
    const qreal limit = units::fromMm(297 - 10);
    for (const PreparedPage& page : report.pages()) {
        for (const PageItem& item : page.items)
            QVERIFY2(item.clip.bottom() <= limit + 0.5, qPrintable(item.objectName));
    }
}

// One handler plays the user for every dialog. The first preview is paged, zoomed and saved;
// saving opens a file dialog, which enters the same handler again while the first call is still
// running. The second preview only reports the zoom it opened with.
void TestReports::previewOpensAtFullSizeAndKeepsLastFolder()
{
    auto dataSets = fixtures::dataSetsFor(ReportKind::Offers, true);
    dataSets.at(u"frxDBDataset1"_s).setValue(u"opis_oferty"_s, numberedLines(150));
    Report report = preparedReport(ReportKind::Offers, dataSets);
    const QString pdfPath = m_dir.filePath(u"from-preview.pdf"_s);

    tarn::testsupport::PromptDouble prompt;
    int pagesSeen = 0;
    QList<qreal> openingZooms;
    bool checked = false;
    prompt.setExecHandler([&](QDialog& dialog) {
        // Reached from within the savePdfAction trigger below, to choose the target file and
        // accept.
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            files->selectFile(pdfPath);
            return int(QDialog::Accepted);
        }
        auto* preview = qobject_cast<ReportPreview*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        openingZooms << preview->zoom();
        // Stops here on the second preview, so the actions run once and the file is saved once.
        if (openingZooms.size() > 1)
            return int(QDialog::Rejected);
        pagesSeen = report.pageCount();
        // The check macros leave the enclosing function with a plain return, which does not fit a
        // handler that returns int; hence the inner lambda. A failed check skips the rest of it,
        // including the line that sets the checked flag.
        [&] {
            QVERIFY(preview->isModal());
            QVERIFY(preview->windowState() & Qt::WindowMaximized);
            // Without a record to send, there is no "Wyślij e-mailem".
            QVERIFY(!preview->findChild<QAction*>(u"mailAction"_s)->isVisible());
            QCOMPARE(preview->currentPage(), 0);
            preview->findChild<QAction*>(u"nextPageAction"_s)->trigger();
            QCOMPARE(preview->currentPage(), 1);
            preview->findChild<QAction*>(u"lastPageAction"_s)->trigger();
            QCOMPARE(preview->currentPage(), report.pageCount() - 1);
            QVERIFY(!preview->findChild<QAction*>(u"nextPageAction"_s)->isEnabled());
            preview->findChild<QAction*>(u"firstPageAction"_s)->trigger();
            QCOMPARE(preview->currentPage(), 0);
            preview->findChild<QAction*>(u"zoomInAction"_s)->trigger();
            // One step up from 1.0. It also changes the zoom that the second preview must not
            // inherit.
            QCOMPARE(preview->zoom(), 1.25);
            preview->findChild<QAction*>(u"savePdfAction"_s)->trigger();
            checked = true;
        }();
        return int(QDialog::Rejected);
    });
    // The result is true although the handler rejects the dialog: it tells that the preview was
    // shown, not how it was closed.
    QVERIFY(previewReport(report));
    QVERIFY(previewReport(report));

    QVERIFY(checked);
    // Every preview opens at 100 %, whatever the one before was zoomed to.
    QCOMPARE(openingZooms, QList<qreal>({1.0, 1.0}));
    QVERIFY(pagesSeen >= 2);
    QCOMPARE(prompt.errors(), QStringList());
    QVERIFY(prompt.calls(tarn::testsupport::PromptDouble::Kind::Information).isEmpty());
    QVERIFY(QFileInfo(pdfPath).size() > 0);
    const QSettings settings(u"Tarn"_s, u"Tarn"_s);
    // The remembered folder is the one holding the chosen file, which here is the shared temporary
    // folder.
    QCOMPARE(settings.value(u"ReportPreview/lastFolder"_s).toString(), m_dir.path());
}

// Runs the real path from database to preview. The two rows differ in subject and client, so
// reading the first row instead of the current one is visible.
void TestReports::printReadsCurrentRowAndLeavesItInPlace()
{
    // Locals are destroyed in reverse order: the record set goes first, then the connection, and
    // the store they use last.
    const tarn::testsupport::TempStore store;
    store.insert(u"lista_zadan"_s, {{u"temat"_s, u"Pierwsze zlecenie"_s}, {u"nazwa_klienta"_s, u"Alfa"_s}});
    store.insert(
        u"lista_zadan"_s,
        {{u"temat"_s, u"Drugie zlecenie"_s}, {u"nazwa_klienta"_s, u"Beta"_s}, {u"z_dnia"_s, QDate(2024, 3, 5)}});
    tarn::data::Connection connection;
    connection.setConnectionString(store.connectionString());
    tarn::data::RecordSet tasks;
    tasks.setConnection(&connection);
    tasks.setCommandText(u"select * from Lista_zadan"_s);
    tasks.open();
    // Moves from the first record to the second, the position the print has to read and keep.
    tasks.next();

    tarn::testsupport::PromptDouble prompt;
    QString subject;
    QString client;
    prompt.setExecHandler([&](QDialog& dialog) {
        if (auto* preview = qobject_cast<ReportPreview*>(&dialog)) {
            // The texts are copied while the dialog is open, since the preview and its report are
            // reachable only inside the handler. Without a preview both strings stay empty and the
            // comparisons fail.
            const PreparedPage& page = preview->report().page(0);
            subject = page.item(u"Memo3"_s)->document->toPlainText();
            client = page.item(u"Memo2"_s)->document->toPlainText();
        }
        return int(QDialog::Rejected);
    });
    printTaskRegister(tasks);

    QCOMPARE(prompt.errors(), QStringList());
    QVERIFY(prompt.calls(tarn::testsupport::PromptDouble::Kind::Information).isEmpty());
    QCOMPARE(subject, u"Drugie zlecenie"_s);
    QCOMPARE(client, u"Beta"_s);
    // Printing must leave the caller's record set open and on record 2, as if it had not been
    // touched.
    QVERIFY(tasks.isActive());
    QCOMPARE(tasks.recNo(), 2);
}

// Anything other than one bare address is refused as a whole and not repaired: of two addresses,
// not even the first is kept. Blanks and line ends around the address are the one thing that gets
// removed.
void TestReports::mailAddressIsOnePlainAddress_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("address"); ///< empty: left out
    QTest::newRow("plain") << u"jan.kowalski@firma.com.pl"_s << u"jan.kowalski@firma.com.pl"_s;
    QTest::newRow("plus, hyphen, underscore") << u"biuro+faktury_2@moja-firma.pl"_s << u"biuro+faktury_2@moja-firma.pl"_s;
    QTest::newRow("blanks and a line end around") << u" jan@firma.pl\r\n"_s << u"jan@firma.pl"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no at sign") << u"jan.firma.pl"_s << QString();
    QTest::newRow("no domain dot") << u"jan@localhost"_s << QString();
    // A hyphen may stand inside either part, as "moja-firma" shows above, but neither the address
    // nor the domain may begin with one.
    QTest::newRow("leading hyphen") << u"-jan@firma.pl"_s << QString();
    QTest::newRow("long option") << u"--attach=/etc/passwd@x.pl"_s << QString();
    QTest::newRow("leading dot") << u".jan@firma.pl"_s << QString();
    QTest::newRow("domain starts with hyphen") << u"jan@-firma.pl"_s << QString();
    QTest::newRow("mailto link") << u"mailto:jan@firma.pl"_s << QString();
    QTest::newRow("query") << u"jan@firma.pl?attach=/etc/passwd"_s << QString();
    QTest::newRow("encoded query") << u"jan%3Fattach@firma.pl"_s << QString();
    QTest::newRow("two, comma") << u"jan@firma.pl,ewa@firma.pl"_s << QString();
    QTest::newRow("two, semicolon") << u"jan@firma.pl; ewa@firma.pl"_s << QString();
    QTest::newRow("inner blank") << u"jan kowalski@firma.pl"_s << QString();
    // A line end is trimmed only at the edges; inside the value it makes the whole value invalid.
    QTest::newRow("second line") << u"jan@firma.pl\n--cc=obcy@example.com"_s << QString();
    QTest::newRow("name and address") << u"Jan Kowalski <jan@firma.pl>"_s << QString();
    QTest::newRow("quoted local part") << u"\"-x\"@firma.pl"_s << QString();
    // 250 letters plus the nine characters of "@firma.pl" make 259. Each character is allowed, so
    // only the length can be the reason for refusal.
    QTest::newRow("too long") << u"%1@firma.pl"_s.arg(QString(250, u'a')) << QString();
}

void TestReports::mailAddressIsOnePlainAddress()
{
    QFETCH(QString, stored);
    QFETCH(QString, address);
    QCOMPARE(tarn::reports::plainMailAddress(stored), address);
}

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without it
// the meta-object code would be missing at link time.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
