#include "sign_in.h"

#include "data_error.h"
#include "password_hash.h"
#include "record_set.h"

#include <QSettings>

using namespace Qt::StringLiterals;
using tarn::data::DataError;

namespace tarn::app {

namespace {

/// A text literal for a statement: the translator binds it as a value, doubled quotes included.
QString quoted(const QString& value)
{
    QString v = value;
    v.replace(u'\'', u"''"_s);
    return u'\'' + v + u'\'';
}

} // namespace

QString configuredLogin()
{
    return QSettings().value(u"signin/user"_s, u"tulip"_s).toString();
}

QString configuredPassword()
{
    return QSettings().value(u"signin/password"_s, u"tulip"_s).toString();
}

SignedInEmployee signIn(tarn::data::RecordSet& accounts, const QString& login, const QString& password)
{
    accounts.close();
    accounts.setCommandText(u"select * from uprawnienia where (uzytkownik=%1)"_s.arg(quoted(login)));
    accounts.open();
    bool found = false;
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        if (tarn::data::verifyPassword(password, accounts.fieldText(u"haslo"_s))) {
            found = true;
            break;
        }
    }
    if (!found)
        throw DataError(
            u"Nie można zalogować: w tabeli uprawnienia nie ma konta „%1” z pasującym hasłem."_s.arg(login));
    const QVariant surname = accounts.fieldValue(u"nazwisko"_s);
    const QVariant firstName = accounts.fieldValue(u"imie"_s);
    if (surname.isNull() || firstName.isNull())
        throw DataError(u"Nie można zalogować: konto „%1” nie ma nazwiska lub imienia."_s.arg(login));
    SignedInEmployee who;
    who.name = surname.toString() + u' ' + firstName.toString();
    who.id = accounts.fieldValue(u"lp"_s).toInt();
    return who;
}

} // namespace tarn::app
