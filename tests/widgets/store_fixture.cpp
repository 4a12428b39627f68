/*
 * Fills a temporary store with three employees and three offers, then opens both tables through
 * one connection and hands the record sets to their data sources. The rows go in before the record
 * sets open, so tests find them from the start.
 */
#include "store_fixture.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

StoreFixture::StoreFixture()
{
    // Nowak Jan goes in twice, giving a duplicate name. pracownik joins surname and name with a
    // space, as in "Kowalska Anna", the form the offers store.
    for (const auto& [surname, name] :
         {std::pair{u"Nowak"_s, u"Jan"_s}, {u"Kowalska"_s, u"Anna"_s}, {u"Nowak"_s, u"Jan"_s}})
        store.insert(u"pracownicy"_s,
                     {{u"nazwisko"_s, surname}, {u"imie"_s, name}, {u"pracownik"_s, surname + u' ' + name}});

    firstOffer = store.insert(u"oferty"_s, {{u"temat_oferty"_s, u"Dach"_s},
                                            {u"z_dnia"_s, QDate(2024, 3, 5)},
                                            {u"dt"_s, QDateTime(QDate(2024, 3, 5), QTime(14, 30))},
                                            {u"pracownik"_s, u"Kowalska Anna"_s},
                                            {u"id_klienta"_s, 7},
                                            {u"opis_oferty"_s, u"{\\rtf1\\ansi Pierwszy opis\\par}"_s}});
    store.insert(u"oferty"_s, {{u"temat_oferty"_s, u"Okna"_s}, {u"status"_s, u"Oczekujące"_s}});
    store.insert(u"oferty"_s, {{u"temat_oferty"_s, u"Drzwi"_s}, {u"pracownik"_s, u"Nowak Jan"_s}});

    connection.setConnectionString(store.connectionString());
    connection.open();
    offers.setConnection(&connection);
    employees.setConnection(&connection);
    employees.setCommandText(u"select * from pracownicy"_s);
    employees.open();
    reopenOffers(u"select * from oferty"_s);
    offersSource.setDataSet(&offers);
    employeesSource.setDataSet(&employees);
}

void StoreFixture::reopenOffers(const QString& statement)
{
    // Closed first, so the statement changes while no rows are open. The constructor's call
    // reaches this before the offers were ever opened.
    offers.close();
    offers.setCommandText(statement);
    offers.open();
}
