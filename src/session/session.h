#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The process-wide values of the running program: filled once when the main window shows, read and
// written directly by the windows. Nothing here is saved.
namespace tarn::session {

extern QDateTime data;
extern quint16 rok;
extern quint16 miesiac;
extern quint16 dzien;
extern QString rok_;
extern QString miesiac_;
extern QString dzien_;
extern QString adocon;
extern QString login;
extern QString password;
extern QString pracownik;
extern qint32 id_pracownika;

// Open flags of the window registry: 1 exactly while the window exists.
extern qint32 ok02;
extern qint32 ok03;
extern qint32 ok04;
extern qint32 ok05;
extern qint32 ok06;
extern qint32 ok07;
extern qint32 ok08;

/// The connection string of the main store.
inline constexpr auto kStoreConnectionString =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=baza_access.mdb;Persist Security Info=False;";

/// Sets `data` and splits it into the year, month and day values and their zero-padded texts.
void setStartDate(const QDate& today);

/// The short date format of the program (kept with the other date texts in tarn::data::dates).
QString shortDateFormat();
/// The long time format (the status-bar clock).
QString longTimeFormat();

} // namespace tarn::session
