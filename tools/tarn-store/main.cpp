/*
 * The command-line front of the store tool. main() hands the arguments to run(), which picks a
 * command; the command checks its own options, calls the function that does the work and returns a
 * Polish report, printed on standard output. A mistake in the command line is thrown as UsageError
 * and shown with the usage text, while a failure of the work itself is a DataError and shown
 * alone; both end with exit code 1. Progress is drawn by callbacks that are set when the stream
 * they write to is a terminal.
 */
#include "access_values.h"
#include "console_password.h"
#include "data_error.h"
#include "demo_data.h"
#include "store_backup.h"
#include "store_builder.h"
#include "store_check.h"
#include "store_export.h"
#include "server_store.h"
#include "store_copy.h"
#include "store_import.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace tarn::storetool;

namespace {

// Printed for --help and after each UsageError. The options here have to be kept in step with the
// lists that the commands pass to Options. The import's --hash-passwords is accepted but not
// listed.
const QString kUsage = uR"(Użycie:
  BAZA to ścieżka pliku bazy albo server:USŁUGA, baza na serwerze PostgreSQL wskazana nazwą usługi
  z pliku usług libpq (~/.pg_service.conf), np. server:tarn.

  tarn-store create PLIK [--demo] [--tasks N]
  tarn-store create --server USŁUGA [--demo] [--tasks N]
      Tworzy nową bazę danych programu Tarn w pliku PLIK (plik nie może istnieć) albo jej tabele
      w pustej bazie na serwerze.
      --demo       wypełnia ją danymi pokazowymi z kontem logowania "tulip"
      --tasks N    wypełnia ją N zadaniami wraz z klientami i pracownikami (pomiary wydajności)
  tarn-store copy Z DO
      Kopiuje całą bazę Z do DO, każde z nich to plik albo server:USŁUGA, z zachowaniem numerów lp.
      Wszystko albo nic: przerwana kopia nie zmienia celu. Plik DO nie może istnieć, a baza na
      serwerze nie może mieć danych. Przeniesienie bazy biura na serwer:
          tarn-store copy baza_access.mdb server:tarn
  tarn-store add-account BAZA --user U --surname NAZWISKO --first-name IMIĘ [--password HASŁO]
      Dodaje konto logowania do tabeli uprawnienia; hasło zapisywane jest jako skrót PBKDF2.
      Bez --password hasło jest czytane ze standardowego wejścia (nie trafia do historii powłoki).
  tarn-store backup BAZA KOPIA [--force]
      Zapisuje spójną kopię bazy (także z serwera) do pliku KOPIA, także gdy program na niej
      pracuje, i sprawdza ją (integrity_check).
      --force      zastępuje istniejący plik KOPIA
  tarn-store check BAZA
      Sprawdza bazę, niczego w niej nie zmieniając: integrity_check z polskim porządkiem tekstu,
      tabele i indeksy programu z liczbami wierszy, a każdy indeks wyszukiwania porównuje wiersz po
      wierszu z jego tabelą. Na serwerze: tabele z liczbami wierszy i ważność indeksów. Gdy coś jest
      nie tak, mówi co i kończy się kodem 1.
  tarn-store export PLIK TABELA [-o WYNIK.csv] [--comma] [--where WARUNEK]
      Zapisuje tabelę jako CSV dla arkusza kalkulacyjnego (UTF-8 ze znacznikiem BOM, separator ";").
      -o           plik wynikowy (domyślnie standardowe wyjście)
      --comma      separator "," zamiast ";"
      --where      warunek jak w filtrach programu, np. "status='Zakończone'"
  tarn-store import STARA.mdb NOWA [--code-page STRONA] [--mapping PLIK.json] [--keep-plain-passwords]
      Przenosi dane ze starej bazy Access (Jet 3 lub Jet 4) do nowej bazy programu Tarn w pliku NOWA
      (plik nie może istnieć). Wszystkie tabele i wiersze albo nic.
      --code-page STRONA  strona kodowa tekstu baz Jet 3 (Access 97), np. 1250, 1252, GBK; domyślnie
                          ta, którą podaje plik, a gdy jej nie podaje, 1250
      --mapping PLIK      plik JSON z nazwami tabel i kolumn, gdy różnią się od nazw programu:
                          {"tables": {"Kontrahenci": {"table": "klienci", "columns": {"Nazwa": "Pelna_nazwa"}}}}
      Hasła kont zapisywane są jako skróty PBKDF2.
      --keep-plain-passwords  zostawia hasła jawnym tekstem, jak w starej bazie (program zastąpi
                          każde skrótem przy pierwszym udanym logowaniu)
)"_s;

/// What a command prints, and its exit code: a check that finds faults lists them and fails.
struct Outcome
{
    // Not explicit on purpose of use: run() returns the QString of most commands directly, and it
    // becomes an Outcome with code 0.
    Outcome(QString text, int code = 0) : report(std::move(text)), exitCode(code) {}
    // When empty, main() prints nothing, not even a line break.
    QString report;
    int exitCode = 0;
};

/// A command-line mistake: the message is followed by the usage text.
struct UsageError
{
    // Kept apart from DataError so that main() can tell when the usage text would help.
    QString message;
};

// The options after a command's fixed arguments, checked against the names which that command
// knows. The constructor does all the checking, so an Options that exists holds known names only.
class Options
{
public:
    // Takes its own copy of args and eats it from the front. flags stand alone; valued ones take
    // the argument after them.
    Options(QStringList args, const QStringList& flags, const QStringList& valued)
    {
        while (!args.isEmpty()) {
            const QString name = args.takeFirst();
            if (flags.contains(name)) {
                // A flag is stored with an empty value: has() tells that it was given, and value()
                // has nothing to add.
                m_values.insert(name, QString());
            } else if (valued.contains(name)) {
                if (args.isEmpty())
                    throw UsageError{u"Opcja %1 wymaga wartości."_s.arg(name)};
                // The next argument is taken whatever it looks like, so a password may begin with
                // dashes. An option given twice keeps its last value.
                m_values.insert(name, args.takeFirst());
            } else {
                // A stray word without dashes ends here as well, since the fixed arguments were
                // removed before.
                throw UsageError{u"Nieznana opcja: %1"_s.arg(name)};
            }
        }
    }
    bool has(const QString& name) const { return m_values.contains(name); }
    // An option given with an empty value counts as missing.
    QString required(const QString& name) const
    {
        if (!has(name) || m_values.value(name).isEmpty())
            throw UsageError{u"Brak wymaganej opcji %1."_s.arg(name)};
        return m_values.value(name);
    }
    // Empty for an option that was not given; where an empty value means something else, ask has()
    // first.
    QString value(const QString& name) const { return m_values.value(name); }

private:
    QHash<QString, QString> m_values;
};

// Progress is drawn only for a person watching, never into a file or a pipe.
bool isTerminal(FILE* stream)
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// One line rewritten in place: "Zadania: 42% (420000 z 1000000)".
TaskProgress terminalProgress()
{
    if (!isTerminal(stderr))
        return {};
    // The lambda remembers the last percentage drawn and skips calls that would not change it, so
    // a million tasks redraw the line about a hundred times. Starting from -1 lets 0% be drawn
    // too.
    return [last = -1](qint64 done, qint64 total) mutable {
        // Multiplied before dividing, as done / total alone would be 0 in whole numbers until the
        // end. 429999 of 1000000 gives 42; a total of zero counts as finished.
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent == last)
            return;
        last = percent;
        QTextStream err(stderr);
        err << u"\rZadania: %1% (%2 z %3)"_s.arg(percent).arg(done).arg(total);
        // Ends the rewritten line, so that the next output does not run on from it. Rounding down
        // means that 100 is first reached when done is total.
        if (done >= total)
            err << u'\n';
        err.flush();
    };
}

// Progress of a copy, one line per table rewritten in place: "  klienci: 1200 / 5000 wierszy".
CopyProgress copyProgress()
{
    if (!isTerminal(stderr))
        return {};
    // Unlike the task progress, this draws on each call; how often it is called is up to the
    // copying side.
    return [](const QString& table, qint64 done, qint64 total) {
        QTextStream err(stderr);
        err << u"\r  %1: %2 / %3 wierszy"_s.arg(table).arg(done).arg(total);
        if (done == total)
            err << u'\n';
        err.flush();
    };
}

// Text, fractions and numbers too large for an int leave ok false; 0 and negative numbers parse
// well and are refused by the second test.
int positiveCount(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1)
        throw UsageError{u"Liczba zadań musi być dodatnią liczbą całkowitą, a nie \"%1\"."_s.arg(text)};
    return n;
}

// Turns --demo or --tasks into the function that fills a store while it is being created. With
// neither option the function does nothing and the store stays empty. The options are checked
// here, before the function is handed over, so a wrong count is reported before any store is
// begun.
std::function<void(const QString&)> filler(const Options& options)
{
    if (options.has(u"--demo"_s) && options.has(u"--tasks"_s))
        throw UsageError{u"Opcji --demo i --tasks nie można łączyć."_s};
    const int tasks = options.has(u"--tasks"_s) ? positiveCount(options.value(u"--tasks"_s)) : 0;
    const bool demo = options.has(u"--demo"_s);
    // Captures two plain values instead of options, so it does not depend on how long the caller
    // keeps them.
    return [demo, tasks](const QString& building) {
        if (demo)
            fillDemo(building);
        else if (tasks > 0)
            fillTasks(building, tasks, terminalProgress());
    };
}

QString create(const QString& path, const Options& options)
{
    createStore(path, filler(options));
    return u"Utworzono bazę danych %1."_s.arg(path);
}

// Gets the whole argument list: create, --server, the service's name, then the options.
QString createOnServer(const QStringList& args)
{
    // In "create --server --demo" the name was left out, and --demo must not be taken for it.
    if (args.size() < 3 || args[2].startsWith(u"--"_s))
        throw UsageError{u"Opcja --server wymaga nazwy usługi."_s};
    // The prefix is put back so that the name goes through the same parsing as the server:
    // addresses of other commands.
    const QString service = StoreAddress::parse(u"server:"_s + args[2]).service;
    // Options and filler are evaluated as arguments, so mistakes in them throw before
    // createServerStore starts.
    createServerStore(service, filler(Options(args.mid(3), {u"--demo"_s}, {u"--tasks"_s})), copyProgress());
    return u"Utworzono tabele bazy programu Tarn na serwerze (usługa %1).\n"
           "Konto logowania dodaje: tarn-store add-account server:%1 --user U --surname NAZWISKO --first-name IMIĘ\n"
           "Prawa loginów biura nadaje plik tarn-office-role.sql (psql \"service=%1\" -v role=tarn_biuro -f …)."_s.arg(
               service);
}

QString addAccountCommand(const QString& path, const Options& options)
{
    // The three required options are read before the password, so a missing one is reported
    // without first asking for a password.
    const QString user = options.required(u"--user"_s);
    const QString surname = options.required(u"--surname"_s);
    const QString firstName = options.required(u"--first-name"_s);
    // has() decides, not the value: an explicitly empty --password is refused below instead of
    // leading to the prompt.
    const QString password =
        options.has(u"--password"_s) ? options.value(u"--password"_s) : readPasswordLine(u"Hasło dla %1: "_s.arg(user));
    if (password.isEmpty())
        throw UsageError{u"Hasło nie może być puste."_s};
    const StoreAddress store = StoreAddress::parse(path);
    // Both branches return the new account's lp, which the message shows.
    const qint64 lp = store.isServer() ? addServerAccount(store.service, user, password, surname, firstName)
                                       : addAccount(path, user, password, surname, firstName);
    return u"Dodano konto %1 (lp %2) w %3."_s.arg(user, QString::number(lp), store.label());
}

// Gets the whole argument list: copy, the source, the target. Either end may be a file or a
// server.
QString copyCommand(const QStringList& args)
{
    if (args.size() < 3 || args[2].startsWith(u"--"_s))
        throw UsageError{u"Nie podano celu kopii."_s};
    // copy has no options, so whatever follows the target is refused.
    if (args.size() > 3)
        throw UsageError{u"Nieznana opcja: %1"_s.arg(args[3])};
    const StoreAddress from = StoreAddress::parse(args[1]);
    const StoreAddress to = StoreAddress::parse(args[2]);
    CopyOptions options;
    options.progress = copyProgress();
    const CopyResult result = copyStore(from, to, options);

    QString report =
        u"Skopiowano bazę %1 do %2; liczby wierszy zgadzają się ze źródłem:"_s.arg(from.label(), to.label());
    for (const CopiedTable& table : result.tables)
        report += u"\n  %1: %2"_s.arg(table.table, QString::number(table.rows));
    if (!result.remarks.isEmpty())
        report += u"\nUwagi:\n  "_s + result.remarks.join(u"\n  "_s);
    // A server target needs a setting on each computer before the program uses it, so the report
    // ends with the lines to enter.
    if (to.isServer())
        report += u"\nAby program pracował na tej bazie, ustaw na każdym komputerze w ~/.config/Tarn/Tarn.conf:\n"
                  "  [store]\n  engine=postgresql\n  service=%1"_s.arg(to.service);
    return report;
}

// A server's copy goes through the copy between engines, with the file backup's rules: no
// overwrite without --force, checked before it takes its name.
QString serverBackupCommand(const StoreAddress& source, const QString& destination, bool force)
{
    // Refused before the copy starts, so that a long read from the server is not spent in vain.
    if (QFileInfo::exists(destination) && !force)
        throw tarn::data::DataError(
            u"Plik %1 już istnieje. Podaj inną nazwę kopii albo dodaj --force, aby go zastąpić."_s.arg(destination));
    CopyOptions options;
    options.replaceFile = force;
    // The report below states that the integrity check passed, so this has to stay on for it to be
    // true.
    options.checkIntegrity = true;
    options.progress = copyProgress();
    const CopyResult result = copyStore(source, StoreAddress::parse(destination), options);
    // A megabyte is 1024 × 1024 bytes here: 5242880 bytes show as 5.0.
    QString report = u"Zapisano kopię %1 (%2 MB), sprawdzoną (integrity_check: ok)."_s.arg(
        destination, QString::number(double(result.bytes) / (1024.0 * 1024.0), 'f', 1));
    for (const CopiedTable& table : result.tables)
        report += u"\n  %1: %2"_s.arg(table.table, QString::number(table.rows));
    return report;
}

// Here args begins after the source, so args[0] is the copy's file. The destination and the
// options are checked before the source decides which of the two ways of backing up is used.
QString backupCommand(const QString& path, const QStringList& args)
{
    if (args.isEmpty() || args[0].startsWith(u"--"_s))
        throw UsageError{u"Nie podano pliku kopii."_s};
    // A backup goes to a file; for a server target the message gives the matching copy command,
    // filled in with the user's own arguments.
    if (args[0].startsWith(u"server:"_s))
        throw UsageError{
            u"Kopia zapasowa jest plikiem. Bazę przenosi na serwer polecenie copy: tarn-store copy %1 %2"_s.arg(
                path, args[0])};
    const Options options(args.mid(1), {u"--force"_s}, {});
    const StoreAddress source = StoreAddress::parse(path);
    if (source.isServer())
        return serverBackupCommand(source, args[0], options.has(u"--force"_s));
    const BackupResult result = backupStore(path, args[0], options.has(u"--force"_s));
    QString report = u"Zapisano kopię %1 (%2 MB), sprawdzoną (integrity_check: ok)."_s.arg(
        args[0], QString::number(double(result.bytes) / (1024.0 * 1024.0), 'f', 1));
    for (const TableCount& count : result.counts)
        report += u"\n  %1: %2"_s.arg(count.table, QString::number(count.rows));
    return report;
}

// Problems found in the store are a result, not an exception: the report goes to standard output
// as usual, and only the exit code tells scripts that something is wrong.
Outcome checkCommand(const QString& store, const QStringList& args)
{
    if (!args.isEmpty())
        throw UsageError{u"Nieznana opcja: %1"_s.arg(args[0])};
    const StoreAddress address = StoreAddress::parse(store);
    const StoreCheck check = inspectStore(address);
    const QString report = u"Baza %1:\n"_s.arg(address.label()) + check.lines.join(u'\n');
    if (check.problems.isEmpty())
        return report + u"\nBaza jest w porządku."_s;
    // Braces pass the exit code along with the text; the line above relies on the default of 0.
    return {report + u"\nZnalezione błędy: %1."_s.arg(check.problems.size()), 1};
}

// Writes the table to standard output or, with -o, to a file, and gives back a closing message in
// the second case alone.
QString exportCommand(const QString& path, const QStringList& args)
{
    // One dash is enough to refuse here, since -o is among this command's options.
    if (args.isEmpty() || args[0].startsWith(u"-"_s))
        throw UsageError{u"Nie podano tabeli."_s};
    const Options options(args.mid(1), {u"--comma"_s}, {u"-o"_s, u"--where"_s});
    ExportOptions exportOptions;
    exportOptions.separator = options.has(u"--comma"_s) ? u',' : u';';
    // Stays empty when --where was not given.
    exportOptions.where = options.value(u"--where"_s);
    if (!options.has(u"-o"_s)) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            throw tarn::data::DataError(u"Nie można pisać na standardowe wyjście."_s);
        exportTable(path, args[0], exportOptions, out);
        // The empty report keeps main() from adding text of its own after the CSV.
        return {};
    }
    // Written aside and put in place at the end, so a failed export leaves no half file.
    QSaveFile out(options.required(u"-o"_s));
    // QSaveFile writes to a temporary file beside the target. If exportTable throws, it is
    // destroyed without a commit and an existing target stays as it was.
    if (!out.open(QIODevice::WriteOnly))
        throw tarn::data::DataError(u"Nie można utworzyć pliku %1: %2"_s.arg(out.fileName(), out.errorString()));
    const qint64 rows = exportTable(path, args[0], exportOptions, out);
    // Gives the file its final name, and also fails if an earlier write did, so the result must be
    // checked before success is reported.
    if (!out.commit())
        throw tarn::data::DataError(u"Nie można zapisać pliku %1: %2"_s.arg(out.fileName(), out.errorString()));
    return u"Zapisano %1 wierszy tabeli %2 w %3."_s.arg(QString::number(rows), args[0], out.fileName());
}

// Gets the whole argument list: import, the old file, the new file, then the options.
QString importCommand(const QStringList& args)
{
    if (args.size() < 3 || args[2].startsWith(u"--"_s))
        throw UsageError{u"Nie podano pliku nowej bazy danych."_s};
    // --hash-passwords is what import does anyway; still accepted from older scripts.
    const Options options(args.mid(3), {u"--hash-passwords"_s, u"--keep-plain-passwords"_s},
                          {u"--code-page"_s, u"--mapping"_s});
    if (options.has(u"--hash-passwords"_s) && options.has(u"--keep-plain-passwords"_s))
        throw UsageError{u"Opcji --hash-passwords i --keep-plain-passwords nie można łączyć."_s};
    ImportOptions importOptions;
    if (options.has(u"--code-page"_s)) {
        // A code page of 0 means "take the one from the file's header" to the import, so a name
        // that parses to 0 must be refused here or the user's wrong choice would pass silently. A
        // number can also parse and still have no usable decoder.
        importOptions.codePage = access::Jet3TextDecoder::parseCodePage(options.value(u"--code-page"_s));
        if (importOptions.codePage == 0 || !access::Jet3TextDecoder(importOptions.codePage).isValid())
            throw UsageError{u"Nieznana strona kodowa \"%1\"."_s.arg(options.value(u"--code-page"_s))};
    }
    importOptions.mappingFile = options.value(u"--mapping"_s);
    // Hashing depends on this one flag; --hash-passwords changes nothing beyond the conflict check
    // above.
    importOptions.hashPasswords = !options.has(u"--keep-plain-passwords"_s);

    ImportProgress progress;
    // Drawn on standard output, where the summary will follow, so it is that stream which must be
    // a terminal; the other commands draw on standard error.
    if (isTerminal(stdout)) {
        progress = [](const QString& table, qint64 done, qint64 total) {
            QTextStream out(stdout);
            out << u"\r  %1: %2 / %3 wierszy"_s.arg(table).arg(done).arg(total);
            // The import ends each copied table with a call in which both numbers are equal, which
            // closes its line.
            if (done == total)
                out << u"\n"_s;
            out.flush();
        };
    }
    return summaryText(importAccessStore(args[1], args[2], importOptions, progress));
}

// These commands take files only: a "server:" name must not become a file of that name.
void refuseServerWhereOnlyFiles(const QStringList& args)
{
    // The size is checked first because this runs before the commands have counted their
    // arguments.
    const auto onServer = [&](qsizetype i) { return args.size() > i && args[i].startsWith(u"server:"_s); };
    const QString& command = args[0];
    // mid(7) drops "server:", so server:tarn is suggested as "--server tarn".
    if (command == u"create"_s && onServer(1))
        throw UsageError{u"Bazę na serwerze tworzy: tarn-store create --server %1"_s.arg(args[1].mid(7))};
    if (command == u"export"_s && onServer(1))
        throw tarn::data::DataError(
            u"Eksport czyta plik bazy. Z bazy na serwerze zapisz najpierw kopię: tarn-store "
            "backup %1 kopia.mdb, a potem wyeksportuj tabelę z pliku kopia.mdb."_s.arg(args[1]));
    // Position 2 is the new store; position 1 is the old Access file.
    if (command == u"import"_s && onServer(2))
        throw tarn::data::DataError(u"Import zapisuje plik bazy. Zaimportuj starą bazę do pliku, a potem przenieś go "
                                    "na serwer: tarn-store copy NOWA.mdb %1"_s.arg(args[2]));
}

// Checks what the commands share and picks one by name. Commands with one fixed argument get it
// separately with the rest of the list; import and copy get the whole list, as they read a second
// one.
Outcome run(const QStringList& args)
{
    // Has to come before the next test, which would take --server for a missing file name.
    if (args.size() >= 2 && args[0] == u"create"_s && args[1] == u"--server"_s)
        return createOnServer(args);
    if (args.size() < 2 || args[1].startsWith(u"--"_s))
        throw UsageError{args.isEmpty() ? u"Nie podano polecenia."_s : u"Nie podano pliku bazy danych."_s};
    const QString& command = args[0];
    const QString& path = args[1];
    // Done before the dispatch, so none of the commands concerned gets to open or create a file
    // under such a name.
    refuseServerWhereOnlyFiles(args);
    if (command == u"create"_s)
        return create(path, Options(args.mid(2), {u"--demo"_s}, {u"--tasks"_s}));
    if (command == u"add-account"_s)
        return addAccountCommand(
            path, Options(args.mid(2), {}, {u"--user"_s, u"--password"_s, u"--surname"_s, u"--first-name"_s}));
    if (command == u"backup"_s)
        return backupCommand(path, args.mid(2));
    if (command == u"export"_s)
        return exportCommand(path, args.mid(2));
    if (command == u"check"_s)
        return checkCommand(path, args.mid(2));
    if (command == u"import"_s)
        return importCommand(args);
    if (command == u"copy"_s)
        return copyCommand(args);
    throw UsageError{u"Nieznane polecenie: %1"_s.arg(command)};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops the program's own name, so args[0] is the command.
    const QStringList args = app.arguments().mid(1);
    // Help is recognized as the sole argument. It goes to standard output with code 0, while the
    // same text after a mistake goes to standard error.
    if (args.size() == 1 && (args[0] == u"--help"_s || args[0] == u"-h"_s)) {
        out << kUsage;
        return 0;
    }
    try {
        const Outcome outcome = run(args);
        if (!outcome.report.isEmpty())
            out << outcome.report << Qt::endl;
        return outcome.exitCode;
    } catch (const UsageError& e) {
        err << u"tarn-store: "_s << e.message << u"\n\n"_s << kUsage;
    } catch (const tarn::data::DataError& e) {
        err << u"tarn-store: "_s << e.message() << Qt::endl;
    }
    // Reached after either catch, so a failed command ends with the same code as a check that
    // found problems.
    return 1;
}
