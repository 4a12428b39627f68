#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace tarn::session {

/// Who is signed in, the day the program started on, and the store it works in. Start-up and sign-in
/// set it; every other part of the program only reads it, through current(). Nothing here is saved.
///
/// The password is not kept: it is needed only to sign in, and a server connection takes its own
/// from libpq's password file or the user's account, never from here.
struct Session
{
    QString login;           ///< the signed-in account's name
    qint32 employeeId = 0;   ///< the signed-in account's row number (`uprawnienia.lp`)
    QString employeeName;    ///< surname, one space, first name: the author of new offers and of changes
    QDate today;             ///< the day the program started on; the month filters start from it
    QString storeConnection; ///< the main store's connection string; empty before start-up

    int year() const { return today.year(); }
    int month() const { return today.month(); }
    int day() const { return today.day(); }
    /// The parts as the statements write them: four digits for the year, two for month and day; empty
    /// before a day is set.
    QString yearText() const;
    QString monthText() const;
    QString dayText() const;
};

/// The running program's session.
const Session& current();

/// Replaces the whole session. For start-up and sign-in, and for tests that stand in for them.
void setCurrent(Session session);

/// The connection string of the main store.
inline constexpr auto kStoreConnectionString =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;Persist Security Info=False;";

/// The short date format of the program (kept with the other date texts in tarn::data::dates).
QString shortDateFormat();
/// The long time format (the status-bar clock).
QString longTimeFormat();

} // namespace tarn::session
