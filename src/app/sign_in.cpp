#include "sign_in.h"

#include "data_error.h"
#include "password_hash.h"
#include "connection.h"
#include "postgres_connection.h"
#include "postgres_engine.h"
#include "record_set.h"
#include "sql_quoting.h"

#include <QSettings>

using namespace Qt::StringLiterals;
using tarn::data::DataError;

namespace tarn::app {

QString configuredLogin()
{
    return QSettings().value(u"signin/user"_s, u"tulip"_s).toString();
}

QString configuredPassword()
{
    return QSettings().value(u"signin/password"_s, u"tulip"_s).toString();
}

namespace {

/// Replaces the current account row's stored password (plain, or a hash of fewer rounds) by a new
/// hash. The write goes only while the row still holds what was checked; a failure leaves the old
/// value, which still signs in, and is tried again at the next sign-in.
void raiseStoredHash(tarn::data::RecordSet& accounts, const QString& password)
{
    try {
        accounts.edit();
        accounts.setFieldValue(u"haslo"_s, tarn::data::hashPassword(password));
        accounts.post();
    } catch (const DataError& e) {
        accounts.cancel();
        qWarning("Nie zapisano nowego skrótu hasła: %s", qUtf8Printable(e.message()));
    }
}

struct ServerAccount
{
    qint64 lp = 0; ///< 0: no account matches
    QString proof; ///< what the server compared: the whole hash, or an old account's plain password
};

/// On a server the hashes are not read: the server gives each account's salt and rounds, the key
/// is derived here, and the server says whether it is the stored one (functions that run with the
/// owner's rights, so the office's logins need no right to `haslo`).
ServerAccount checkOnServer(tarn::data::PostgresConnection& server, const QString& login, const QString& password)
{
    const QString action = u"Nie można zalogować"_s;
    const tarn::data::PostgresResult accounts =
        server.exec(u"SELECT lp, parametry FROM tarn_hasla_konta($1)"_s, {login}, action);
    for (int i = 0; i < accounts.rows(); ++i) {
        const qint64 lp = accounts.value(i, 0).toLongLong();
        const QString parameters = accounts.value(i, 1).toString();
        const QString proof = parameters.isEmpty() ? password : tarn::data::passwordHashFor(password, parameters);
        if (proof.isEmpty() && !parameters.isEmpty())
            continue; // a damaged hash never matches
        if (server.exec(u"SELECT tarn_sprawdz_haslo($1, $2)::integer"_s, {lp, proof}, action).value(0, 0).toInt() == 1)
            return {lp, proof};
    }
    return {};
}

/// A plain password or a hash of fewer rounds is replaced on the server by a new hash, only while
/// the old value checks out; a failure is tried again at the next sign-in.
void raiseHashOnServer(tarn::data::PostgresConnection& server, const ServerAccount& account, const QString& password)
{
    try {
        server.exec(u"SELECT tarn_zmien_skrot_hasla($1, $2, $3)"_s,
                    {account.lp, account.proof, tarn::data::hashPassword(password)});
    } catch (const DataError& e) {
        qWarning("Nie zapisano nowego skrótu hasła: %s", qUtf8Printable(e.message()));
    }
}

} // namespace

SignedInEmployee signIn(tarn::data::RecordSet& accounts, const QString& login, const QString& password)
{
    const auto noAccount = [&login] {
        return DataError(
            u"Nie można zalogować: w tabeli uprawnienia nie ma konta „%1” z pasującym hasłem."_s.arg(login));
    };
    accounts.close();
    if (!accounts.connection()->isConnected())
        accounts.connection()->open();
    auto* server = dynamic_cast<tarn::data::PostgresEngine*>(&accounts.connection()->engine());
    // A store made on the server by an older version has no sign-in functions: its accounts are
    // read as in a file, as its owner (and logins of the older role file) still may.
    if (server && server->connection()
                          .exec(u"SELECT (to_regprocedure('tarn_sprawdz_haslo(bigint,text)') IS NOT NULL)::integer"_s)
                          .value(0, 0)
                          .toInt() != 1)
        server = nullptr;
    ServerAccount onServer;
    bool raise = false; // the value that checked out is plain or of fewer rounds than new hashes
    if (server) {
        onServer = checkOnServer(server->connection(), login, password);
        if (onServer.lp == 0)
            throw noAccount();
        raise = tarn::data::needsNewPasswordHash(onServer.proof);
        // Only the columns the office's logins may read.
        accounts.setCommandText(
            u"select lp, uzytkownik, nazwisko, imie from uprawnienia where (lp=%1)"_s.arg(onServer.lp));
        accounts.open();
        if (accounts.eof())
            throw noAccount();
    } else {
        accounts.setCommandText(
            u"select * from uprawnienia where (uzytkownik=%1)"_s.arg(tarn::data::quotedText(login)));
        accounts.open();
        bool found = false;
        for (accounts.first(); !accounts.eof(); accounts.next()) {
            const QString stored = accounts.fieldText(u"haslo"_s);
            if (tarn::data::verifyPassword(password, stored)) {
                found = true;
                raise = tarn::data::needsNewPasswordHash(stored);
                break;
            }
        }
        if (!found)
            throw noAccount();
    }
    const QVariant surname = accounts.fieldValue(u"nazwisko"_s);
    const QVariant firstName = accounts.fieldValue(u"imie"_s);
    if (surname.isNull() || firstName.isNull())
        throw DataError(u"Nie można zalogować: konto „%1” nie ma nazwiska lub imienia."_s.arg(login));
    // Only a sign-in that succeeds replaces the stored value.
    if (raise && server)
        raiseHashOnServer(server->connection(), onServer, password);
    else if (raise)
        raiseStoredHash(accounts, password);
    SignedInEmployee who;
    who.name = surname.toString() + u' ' + firstName.toString();
    who.id = accounts.fieldValue(u"lp"_s).toInt();
    return who;
}

} // namespace tarn::app
