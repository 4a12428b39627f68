#pragma once

#include <QString>

namespace tarn::data {
class RecordSet;
}

namespace tarn::app {

struct SignedInEmployee
{
    QString name;  ///< surname, one space, first name
    qint32 id = 0; ///< the account row's lp
};

/// The built-in account's name and password: settings "signin/user" and "signin/password", both
/// "tulip" unless set otherwise.
QString configuredLogin();
QString configuredPassword();

/// Signs in against `uprawnienia` through the given record set (its connection already set). The
/// account is found by name with the value bound, never pasted; the password is checked against the
/// stored hash (or plain value). On success the record set stays on the account row. Throws
/// DataError when no account matches or its name is incomplete.
SignedInEmployee signIn(tarn::data::RecordSet& accounts, const QString& login, const QString& password);

} // namespace tarn::app
