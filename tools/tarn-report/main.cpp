// tarn-report: renders one window's report for one row of the store to a PDF file.
//   tarn-report offers|clients|tasks|realisation --store PATH --lp N -o FILE.pdf

#include "connection.h"
#include "data_error.h"
#include "record_set.h"
#include "record_set_data_set.h"
#include "report.h"
#include "report_kind.h"
#include "report_output.h"
#include "value_conversion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tarn;

namespace {

// Thrown by run for anything the user can correct or must be told; main prints the message and
// returns 1.
struct Failure
{
    QString message;
};

struct Target
{
    reports::ReportKind kind;
    QString table;
};

// Names match exactly, including case. Tasks and realisation both read lista_zadan and differ only
// in the kind, which later decides the data sets.
std::optional<Target> targetFor(const QString& name)
{
    if (name == u"offers")
        return Target{reports::ReportKind::Offers, u"oferty"_s};
    if (name == u"clients")
        return Target{reports::ReportKind::Clients, u"klienci"_s};
    if (name == u"tasks")
        return Target{reports::ReportKind::TaskRegister, u"lista_zadan"_s};
    if (name == u"realisation")
        return Target{reports::ReportKind::Realisation, u"lista_zadan"_s};
    return std::nullopt;
}

// The record set is given the connection's address, so the connection must outlive it; run
// declares the connection first, and it is therefore destroyed last.
void openRecordSet(data::RecordSet& recordSet, data::Connection& connection, const QString& statement)
{
    recordSet.setConnection(&connection);
    recordSet.setCommandText(statement);
    recordSet.open();
}

// Checks the arguments, the report name, the number and the path before it opens anything, so a
// bad command line never reaches the store.
int run(const QCommandLineParser& parser)
{
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 1 || !parser.isSet(u"store"_s) || !parser.isSet(u"lp"_s) || !parser.isSet(u"o"_s))
        throw Failure{u"Użycie: tarn-report offers|clients|tasks|realisation --store PLIK --lp N -o PLIK.pdf"_s};
    const std::optional<Target> target = targetFor(arguments.first());
    if (!target)
        throw Failure{
            u"Nieznany wydruk „%1”: dostępne są offers, clients, tasks i realisation."_s.arg(arguments.first())};
    // The number goes into a statement: only a whole number is accepted, never the text as typed.
    const std::optional<qint64> number = tarn::data::values::wholeNumber(parser.value(u"lp"_s).trimmed());
    if (!number)
        throw Failure{u"Niepoprawny numer lp „%1”: oczekiwano liczby całkowitej."_s.arg(parser.value(u"lp"_s))};
    const qint64 lp = *number;
    const QFileInfo store(parser.value(u"store"_s));
    // A folder fails this test as well as a missing path.
    if (!store.isFile())
        throw Failure{u"Nie znaleziono bazy „%1”."_s.arg(parser.value(u"store"_s))};
    // A ";" would end the data source and start another setting of the connection string.
    if (store.absoluteFilePath().contains(u';'))
        throw Failure{u"Ścieżka bazy nie może zawierać znaku „;”: %1"_s.arg(store.absoluteFilePath())};

    data::Connection connection;
    connection.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"_s.arg(store.absoluteFilePath()));
    connection.open();

    data::RecordSet row;
    // For offers with --lp 12 this gives "select * from oferty where lp = 12"; the table name
    // comes from targetFor, never from the command line.
    openRecordSet(row, connection, u"select * from %1 where lp = %2"_s.arg(target->table).arg(lp));
    // Without this check an unknown lp would go on to rendering with no row behind it.
    if (row.isEmpty())
        throw Failure{u"W tabeli „%1” nie ma wiersza o lp = %2."_s.arg(target->table).arg(lp)};
    const reports::RecordSetDataSet rowData(row);

    reports::Report report(reports::builtInTemplate(target->kind));
    data::RecordSet realisation;
    // Declared outside the branch because the report is given its address and still needs it in
    // renderToPdf below.
    std::optional<reports::RecordSetDataSet> realisationData;
    if (target->kind == reports::ReportKind::Realisation) {
        // Here lp is the number of the task: --lp 7 takes row 7 of lista_zadan and the realizacje
        // rows whose id_zlec is 7. Finding none of the latter is not an error.
        openRecordSet(realisation, connection, u"select * from realizacje where (id_zlec =%1) "_s.arg(lp));
        realisationData.emplace(realisation);
        report.setDataSet(u"frxDBDataset1"_s, &*realisationData);
        // For this kind the task row moves to the second data set and the realizacje rows take the
        // first; the other kinds have their single row in the first.
        report.setDataSet(u"frxDBDataset2"_s, &rowData);
    } else {
        report.setDataSet(u"frxDBDataset1"_s, &rowData);
    }
    // Rendering reports trouble as text, empty on success; throwing it sends it down the same path
    // as the other failures.
    const QString error = reports::renderToPdf(report, parser.value(u"o"_s));
    if (!error.isEmpty())
        throw Failure{error};
    // The page count is read only after rendering has succeeded.
    QTextStream(stdout) << u"Zapisano „%1” (stron: %2)."_s.arg(parser.value(u"o"_s)).arg(report.pageCount())
                        << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts need a GUI application; without a display it runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be set before it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"tarn-report"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Zapisuje wydruk jednego wiersza bazy do pliku PDF."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"wydruk"_s, u"offers, clients, tasks albo realisation"_s);
    parser.addOption({u"store"_s, u"Plik bazy."_s, u"plik"_s});
    parser.addOption({u"lp"_s, u"Numer lp wiersza (dla realisation: numer zlecenia)."_s, u"N"_s});
    parser.addOption({u"o"_s, u"Plik PDF do zapisania."_s, u"plik.pdf"_s});
    // Handles --help and unknown options itself by ending the process, so run sees only options
    // declared above.
    parser.process(app);

    try {
        // The exit code is 0 only when run returns, after the PDF is written; both kinds of
        // failure below end in 1.
        return run(parser);
    } catch (const Failure& failure) {
        QTextStream(stderr) << failure.message << Qt::endl;
    } catch (const data::DataError& error) {
        QTextStream(stderr) << error.message() << Qt::endl;
    }
    return 1;
}
