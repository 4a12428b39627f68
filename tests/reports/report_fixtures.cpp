/*
 * Builds fixed table rows for the report tests and reads printed text back out of PDF files. Each
 * row function passes a literal list of columns and values to one helper, and the per-kind lookup
 * puts the resulting sets under the names the templates use. Dates and the clock are constants, so
 * tests can spell out expected text literally. Reading a PDF runs the external pdftotext program,
 * so a test should ask whether it is installed before it relies on the text.
 */
#include "report_fixtures.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tarn::reports::fixtures {
namespace {

// The columns are declared in both cases; only the setValue() calls create the current row.
MemoryDataSet make(const QList<std::pair<QString, QVariant>>& row, bool filled)
{
    QStringList columns;
    for (const auto& field : row)
        columns.append(field.first);
    MemoryDataSet dataSet(columns);
    if (filled) {
        for (const auto& [column, value] : row)
            dataSet.setValue(column, value);
    }
    return dataSet;
}

} // namespace

QDateTime clock()
{
    return QDateTime(QDate(2024, 6, 1), QTime(8, 9, 10));
}

// The number 12 returns as id_zlec in realisation(), and id_klienta 5 as lp in client(), so the
// rows read as related records.
MemoryDataSet task(bool filled)
{
    return make({{u"lp"_s, 12},
                 {u"dt"_s, QDateTime(QDate(2024, 3, 5), QTime(9, 30))},
                 {u"status"_s, u"W realizacji"_s},
                 {u"z_dnia"_s, QDate(2024, 3, 5)},
                 {u"na_dzien"_s, QDate(2024, 3, 29)},
                 {u"odpowiedzialny"_s, u"Kowalski Jan"_s},
                 {u"temat"_s, u"Awaria pompy obiegowej"_s},
                 {u"id_klienta"_s, 5},
                 {u"nazwa_klienta"_s, u"Hydro-Tech"_s},
                 {u"notatka"_s, u"Pompa nie działa po zaniku zasilania."_s},
                 {u"realizacja"_s, u"Wymieniono uszczelkę i kondensator."_s}},
                filled);
}

// Worker 3 has no name or dates but a rating of 0, which shows that null prints as blank while
// zero prints as "0".
MemoryDataSet realisation(bool filled)
{
    return make({{u"lp"_s, 3},
                 {u"dt"_s, QDateTime(QDate(2024, 3, 6), QTime(7, 45))},
                 {u"id_zlec"_s, 12},
                 {u"pracownik_1"_s, u"Kowalski Jan"_s},
                 {u"pracownik_2"_s, u"Nowak Anna"_s},
                 {u"pracownik_3"_s, QVariant()},
                 {u"dt_1_s"_s, QDate(2024, 3, 6)},
                 {u"dt_2_s"_s, QDate(2024, 3, 7)},
                 {u"dt_3_s"_s, QVariant()},
                 {u"dt_1_e"_s, QDate(2024, 3, 8)},
                 {u"dt_2_e"_s, QDate(2024, 3, 7)},
                 {u"dt_3_e"_s, QVariant()},
                 {u"ocena_1"_s, 80},
                 {u"ocena_2"_s, 100},
                 {u"ocena_3"_s, 0}},
                filled);
}

// dt and z_dnia fall on different days, so printing the wrong one shows up in the text.
MemoryDataSet offer(bool filled)
{
    return make({{u"lp"_s, 7},
                 {u"dt"_s, QDateTime(QDate(2024, 3, 1), QTime(10, 0))},
                 {u"z_dnia"_s, QDate(2024, 3, 5)},
                 {u"na_dzien"_s, QDate(2024, 3, 20)},
                 {u"id_autora"_s, 1},
                 {u"autor"_s, u"Nowak Anna"_s},
                 {u"temat_oferty"_s, u"Modernizacja kotłowni"_s},
                 {u"pracownik"_s, u"Kowalski Jan"_s},
                 {u"id_pracownika"_s, 2},
                 {u"id_klienta"_s, 5},
                 {u"nazwa_klienta"_s, u"Hydro-Tech"_s},
                 {u"status"_s, u"Oczekujące"_s},
                 {u"opis_oferty"_s, u"Wymiana pieca gazowego."_s}},
                filled);
}

MemoryDataSet client(bool filled)
{
    return make({{u"lp"_s, 5},
                 {u"Pelna_nazwa"_s, u"Hydro-Tech Sp. z o.o."_s},
                 {u"Skrocona_nazwa"_s, u"Hydro-Tech"_s},
                 {u"Nip"_s, u"123-456-78-90"_s},
                 {u"Kod"_s, u"00-950"_s},
                 {u"Miejscowosc"_s, u"Łódź"_s},
                 {u"Ulica"_s, u"Żeromskiego"_s},
                 {u"dom"_s, u"3"_s},
                 {u"lokal"_s, u"2"_s},
                 {u"uwagi"_s, QVariant()}},
                filled);
}

// Realisation needs two sets: its own row first and the task it belongs to second. Task texts of
// that report are therefore changed through frxDBDataset2.
std::map<QString, MemoryDataSet> dataSetsFor(ReportKind kind, bool filled)
{
    switch (kind) {
    case ReportKind::Offers:
        return {{u"frxDBDataset1"_s, offer(filled)}};
    case ReportKind::Clients:
        return {{u"frxDBDataset1"_s, client(filled)}};
    case ReportKind::TaskRegister:
        return {{u"frxDBDataset1"_s, task(filled)}};
    case ReportKind::Realisation:
        return {{u"frxDBDataset1"_s, realisation(filled)}, {u"frxDBDataset2"_s, task(filled)}};
    }
    return {};
}

bool havePdfToText()
{
    return !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty();
}

QString pdfText(const QString& path, int page)
{
    // The layout option keeps text printed side by side on one line, and the encoding matches the
    // fromUtf8() call below.
    QStringList arguments{u"-layout"_s, u"-enc"_s, u"UTF-8"_s};
    // First and last page are both set, so page 3 gives "-f 3 -l 3" and nothing else.
    if (page > 0)
        arguments << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    // A dash as the output file sends the text to standard output.
    arguments << path << u"-"_s;
    QProcess process;
    process.start(u"pdftotext"_s, arguments);
    // A program that does not start, runs over 60 seconds or exits with an error gives the same
    // empty result.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace tarn::reports::fixtures
