/*
 * Creates the program's tables on a PostgreSQL server and adds sign-in accounts there. Creation
 * refuses a database that already has one of the tables, builds a complete store file in a
 * temporary folder and copies that file across. Adding an account checks the name and inserts the
 * row in one transaction under a table lock.
 */
#include "server_store.h"

#include "data_error.h"
#include "password_hash.h"
#include "postgres_connection.h"
#include "postgres_schema.h"
#include "schema.h"
#include "store_builder.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

using data::PostgresConnection;

namespace {

// Returns the program's tables already present in the current schema; views do not count. Both
// sides are lower-cased, so a table that differs only in case is found too. The names are joined
// into an array literal without quoting, so they must hold no comma, brace, quote or backslash.
QStringList storeTablesOn(PostgresConnection& server)
{
    QStringList names;
    for (const data::TableDef& table : data::storeTables())
        names << table.name;
    const data::PostgresResult r = server.exec(
        u"SELECT c.relname FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace "
        "AND c.relkind IN ('r', 'p') AND lower(c.relname) = ANY (SELECT lower(n) FROM unnest($1::text[]) AS n) "
        "ORDER BY c.relname"_s,
        {u"{"_s + names.join(u","_s) + u"}"_s}, u"Nie udało się odczytać listy tabel na serwerze"_s);
    QStringList out;
    for (int i = 0; i < r.rows(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

} // namespace

void createServerStore(const QString& service, const std::function<void(const QString& buildingPath)>& fill,
                       const CopyProgress& progress)
{
    {
        PostgresConnection server(service);
        const QStringList present = storeTablesOn(server);
        if (!present.isEmpty())
            throw data::DataError(
                u"Baza na serwerze (usługa %1) ma już tabele programu (%2); create tworzy je tylko w pustej bazie. "
                "Aby przenieść do niej dane z pliku, użyj: tarn-store copy PLIK server:%1 (kopia przyjmuje puste "
                "tabele). Inną bazę utworzysz poleceniem createdb."_s.arg(service, present.join(u", "_s)));
    }
    // Every store starts as a file made by the one builder; the copy takes it onto the server whole
    // and makes the tables in the same transaction.
    QTemporaryDir dir;
    // The folder and the file in it are deleted when this function ends, by return or by
    // exception.
    if (!dir.isValid())
        throw data::DataError(u"Nie można utworzyć folderu tymczasowego: %1"_s.arg(dir.errorString()));
    const QString building = dir.filePath(u"baza_access.mdb"_s);
    // createStore refuses an existing path; in a fresh folder the name is free.
    createStore(building, fill);
    CopyOptions options;
    options.progress = progress;
    copyStore(StoreAddress::parse(building), StoreAddress{StoreAddress::Kind::Server, {}, service}, options);
}

qint64 addServerAccount(const QString& service, const QString& user, const QString& password, const QString& surname,
                        const QString& firstName)
{
    if (user.isEmpty())
        throw data::DataError(u"Nazwa użytkownika nie może być pusta."_s);
    PostgresConnection server(service);
    // Must be open before the LOCK below: PostgreSQL allows LOCK TABLE only inside a transaction
    // and holds the lock until it ends, so the check and the insert see the same names.
    PostgresConnection::Transaction transaction(server);
    const QString action = u"Nie udało się dodać konta %1 na serwerze (usługa %2)"_s.arg(user, service);
    // Two tools adding the same name at once would both find it free.
    server.exec(u"LOCK TABLE uprawnienia IN SHARE ROW EXCLUSIVE MODE"_s, {}, action);
    // The column's collation compares as sign-in does: "Tulip" is "tulip".
    if (server.exec(u"SELECT 1 FROM uprawnienia WHERE uzytkownik = $1"_s, {user}, action).rows() > 0)
        throw data::DataError(u"Konto %1 już istnieje na serwerze (usługa %2)."_s.arg(user, service));
    // RETURNING hands back the new row's key from the insert itself, with no second query.
    const qint64 lp = server
                          .exec(u"INSERT INTO uprawnienia (uzytkownik, haslo, nazwisko, imie) VALUES ($1, $2, $3, $4) "
                                "RETURNING lp"_s,
                                {user, data::hashPassword(password), surname, firstName}, action)
                          .value(0, 0)
                          .toLongLong();
    transaction.commit();
    return lp;
}

} // namespace tarn::storetool
