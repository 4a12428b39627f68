#include "access_values.h"
#include "console_password.h"
#include "data_error.h"
#include "demo_data.h"
#include "store_builder.h"
#include "store_import.h"

#include <QCoreApplication>
#include <QFile>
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

const QString kUsage = uR"(Użycie:
  tarn-store create PLIK [--demo] [--tasks N]
      Tworzy nową bazę danych programu Tarn w pliku PLIK (plik nie może istnieć).
      --demo       wypełnia ją danymi pokazowymi z kontem logowania "tulip"
      --tasks N    wypełnia ją N zadaniami wraz z klientami i pracownikami (pomiary wydajności)
  tarn-store add-account PLIK --user U --surname NAZWISKO --first-name IMIĘ [--password HASŁO]
      Dodaje konto logowania do tabeli uprawnienia; hasło zapisywane jest jako skrót PBKDF2.
      Bez --password hasło jest czytane ze standardowego wejścia (nie trafia do historii powłoki).
  tarn-store import STARA.mdb NOWA [--code-page STRONA] [--mapping PLIK.json] [--hash-passwords]
      Przenosi dane ze starej bazy Access (Jet 3 lub Jet 4) do nowej bazy programu Tarn w pliku NOWA
      (plik nie może istnieć). Wszystkie tabele i wiersze albo nic.
      --code-page STRONA  strona kodowa tekstu baz Jet 3 (Access 97), np. 1250 (domyślna), 1252, GBK
      --mapping PLIK      plik JSON z nazwami tabel i kolumn, gdy różnią się od nazw programu:
                          {"tables": {"Kontrahenci": {"table": "klienci", "columns": {"Nazwa": "Pelna_nazwa"}}}}
      --hash-passwords    zapisuje hasła kont jako skróty PBKDF2 zamiast jawnego tekstu
)"_s;

/// A command-line mistake: the message is followed by the usage text.
struct UsageError
{
    QString message;
};

class Options
{
public:
    Options(QStringList args, const QStringList& flags, const QStringList& valued)
    {
        while (!args.isEmpty()) {
            const QString name = args.takeFirst();
            if (flags.contains(name)) {
                m_values.insert(name, QString());
            } else if (valued.contains(name)) {
                if (args.isEmpty())
                    throw UsageError{u"Opcja %1 wymaga wartości."_s.arg(name)};
                m_values.insert(name, args.takeFirst());
            } else {
                throw UsageError{u"Nieznana opcja: %1"_s.arg(name)};
            }
        }
    }
    bool has(const QString& name) const { return m_values.contains(name); }
    QString required(const QString& name) const
    {
        if (!has(name) || m_values.value(name).isEmpty())
            throw UsageError{u"Brak wymaganej opcji %1."_s.arg(name)};
        return m_values.value(name);
    }
    QString value(const QString& name) const { return m_values.value(name); }

private:
    QHash<QString, QString> m_values;
};

int positiveCount(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1)
        throw UsageError{u"Liczba zadań musi być dodatnią liczbą całkowitą, a nie \"%1\"."_s.arg(text)};
    return n;
}

QString create(const QString& path, const Options& options)
{
    if (options.has(u"--demo"_s) && options.has(u"--tasks"_s))
        throw UsageError{u"Opcji --demo i --tasks nie można łączyć."_s};
    const int tasks = options.has(u"--tasks"_s) ? positiveCount(options.value(u"--tasks"_s)) : 0;
    createStore(path);
    try {
        if (options.has(u"--demo"_s))
            fillDemo(path);
        else if (tasks > 0)
            fillTasks(path, tasks);
    } catch (...) {
        QFile::remove(path); // a half-filled store is of no use
        throw;
    }
    return u"Utworzono bazę danych %1."_s.arg(path);
}

QString addAccountCommand(const QString& path, const Options& options)
{
    const QString user = options.required(u"--user"_s);
    const QString surname = options.required(u"--surname"_s);
    const QString firstName = options.required(u"--first-name"_s);
    const QString password =
        options.has(u"--password"_s) ? options.value(u"--password"_s) : readPasswordLine(u"Hasło dla %1: "_s.arg(user));
    if (password.isEmpty())
        throw UsageError{u"Hasło nie może być puste."_s};
    const qint64 lp = addAccount(path, user, password, surname, firstName);
    return u"Dodano konto %1 (lp %2) w %3."_s.arg(user, QString::number(lp), path);
}

bool isTerminal(FILE* stream)
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

QString importCommand(const QStringList& args)
{
    if (args.size() < 3 || args[2].startsWith(u"--"_s))
        throw UsageError{u"Nie podano pliku nowej bazy danych."_s};
    const Options options(args.mid(3), {u"--hash-passwords"_s}, {u"--code-page"_s, u"--mapping"_s});
    ImportOptions importOptions;
    if (options.has(u"--code-page"_s)) {
        importOptions.codePage = access::Jet3TextDecoder::parseCodePage(options.value(u"--code-page"_s));
        if (importOptions.codePage == 0 || !access::Jet3TextDecoder(importOptions.codePage).isValid())
            throw UsageError{u"Nieznana strona kodowa \"%1\"."_s.arg(options.value(u"--code-page"_s))};
    }
    importOptions.mappingFile = options.value(u"--mapping"_s);
    importOptions.hashPasswords = options.has(u"--hash-passwords"_s);

    ImportProgress progress;
    if (isTerminal(stdout)) {
        progress = [](const QString& table, qint64 done, qint64 total) {
            QTextStream out(stdout);
            out << u"\r  %1: %2 / %3 wierszy"_s.arg(table).arg(done).arg(total);
            if (done == total)
                out << u"\n"_s;
            out.flush();
        };
    }
    return summaryText(importAccessStore(args[1], args[2], importOptions, progress));
}

QString run(const QStringList& args)
{
    if (args.size() < 2 || args[1].startsWith(u"--"_s))
        throw UsageError{args.isEmpty() ? u"Nie podano polecenia."_s : u"Nie podano pliku bazy danych."_s};
    const QString& command = args[0];
    const QString& path = args[1];
    if (command == u"create"_s)
        return create(path, Options(args.mid(2), {u"--demo"_s}, {u"--tasks"_s}));
    if (command == u"add-account"_s)
        return addAccountCommand(
            path, Options(args.mid(2), {}, {u"--user"_s, u"--password"_s, u"--surname"_s, u"--first-name"_s}));
    if (command == u"import"_s)
        return importCommand(args);
    throw UsageError{u"Nieznane polecenie: %1"_s.arg(command)};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == u"--help"_s || args[0] == u"-h"_s)) {
        out << kUsage;
        return 0;
    }
    try {
        out << run(args) << Qt::endl;
        return 0;
    } catch (const UsageError& e) {
        err << u"tarn-store: "_s << e.message << u"\n\n"_s << kUsage;
    } catch (const tarn::data::DataError& e) {
        err << u"tarn-store: "_s << e.message() << Qt::endl;
    }
    return 1;
}
