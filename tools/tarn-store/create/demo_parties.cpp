/*
 * Writes the dictionary, staff and client rows of a generated store. Dictionaries and staff come
 * straight from the fixed lists, while clients are put together from random picks, with check
 * digits computed for their tax, statistical and bank numbers. Each insert function opens a
 * RowWriter with a column list, and the values of every row must follow that list in number and
 * order. Staff and clients are returned as PartyRef, so they have to be inserted before the rows
 * that refer to them.
 */
#include "demo_parties.h"

#include "demo_texts.h"
#include "dice.h"
#include "rich_edit_rtf.h"
#include "row_writer.h"

#include <QDateTime>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

namespace {

// Works for the characters '0' to '9' only, and `i` must lie inside the string.
int digitAt(const QString& s, int i)
{
    return s[i].unicode() - u'0';
}

// Nine digits are weighted and summed, and the sum modulo 11 becomes the tenth. For 521000000 the
// sum is 30 + 10 + 7 = 47 and 47 % 11 = 3, which gives "521-000-00-03".
QString nip(Dice& dice)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    for (;;) {
        const QString d = QString::number(dice.between(521, 987)) + dice.digits(6);
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += weights[i] * digitAt(d, i);
        // A remainder of 10 does not fit one digit, as with 521000001 (54 % 11 = 10), so the nine
        // digits are drawn afresh.
        if (sum % 11 == 10)
            continue; // no valid check digit for these nine
        const QString all = d + QString::number(sum % 11);
        return u"%1-%2-%3-%4"_s.arg(all.mid(0, 3), all.mid(3, 3), all.mid(6, 2), all.mid(8, 2));
    }
}

// Unlike in nip(), a remainder of 10 is allowed and becomes 0: 10100000 sums to 8 + 2 = 10 and
// ends in 0, while 10000000 sums to 8 and ends in 8.
QString regon(Dice& dice)
{
    static const int weights[] = {8, 9, 2, 3, 4, 5, 6, 7};
    const QString d = dice.digits(8);
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += weights[i] * digitAt(d, i);
    return d + QString::number(sum % 11 % 10);
}

// Polish NRB: the check digits make the IBAN form ("PL" = 25 21) come out as 1 modulo 97.
QString accountNumber(Dice& dice)
{
    static const QStringList banks = {u"10201026"_s, u"10501012"_s, u"11402004"_s,
                                      u"12401037"_s, u"10901014"_s, u"16001462"_s};
    const QString body = dice.pick(banks) + dice.digits(16);
    int mod = 0;
    // The last "00" holds the place of the check digits. The 30-digit number is too long for a
    // built-in integer, so the remainder is carried digit by digit and never exceeds 96 * 10 + 9
    // before the modulo.
    for (QChar c : body + u"252100"_s)
        mod = (mod * 10 + (c.unicode() - u'0')) % 97;
    // The result lies between 2 and 98 and is padded to two places, so a remainder of 95 gives
    // "03".
    const QString all = u"%1"_s.arg(98 - mod, 2, 10, QChar(u'0')) + body;
    // Two check digits, then the 24 remaining digits in six groups of four.
    QString grouped = all.left(2);
    for (int i = 2; i < all.size(); i += 4)
        grouped += u' ' + all.mid(i, 4);
    return grouped;
}

QString landline(Dice& dice, const QString& area)
{
    return u"%1 %2 %3 %4"_s.arg(area, dice.digits(3), dice.digits(2), dice.digits(2));
}

QString mobile(Dice& dice)
{
    static const QStringList prefixes = {u"50"_s, u"51"_s, u"53"_s, u"60"_s, u"66"_s,
                                         u"69"_s, u"72"_s, u"78"_s, u"79"_s, u"88"_s};
    return u"%1%2 %3 %4"_s.arg(dice.pick(prefixes), dice.digits(1), dice.digits(3), dice.digits(3));
}

// `full` is what insertClients() keeps unique; `shortName` may repeat and is the source of the web
// domain.
struct CompanyName
{
    QString full;
    QString shortName;
};

// Stem and owner are drawn before the legal form is chosen, even where the form does not use them.
// The form "Sp. z o.o." owns two of the eight values, 0 and 1. Only the school uses the town.
CompanyName companyName(Dice& dice, const demo::Town& town)
{
    const QString stem = dice.pick(demo::companyStems());
    const demo::PersonName& owner = dice.pick(demo::contactNames());
    switch (dice.between(0, 7)) {
    case 0:
    case 1:
        return {stem + u" Sp. z o.o."_s, stem};
    case 2:
        return {stem + u" S.A."_s, stem};
    case 3:
        return {u"Przedsiębiorstwo Handlowo-Usługowe %1 %2 %3"_s.arg(stem, owner.firstName, owner.surname),
                u"PHU "_s + stem};
    case 4:
        return {u"Zakład Usług Technicznych %1 %2"_s.arg(owner.firstName, owner.surname), u"ZUT "_s + owner.surname};
    case 5:
        return {
            u"%1 s.c. %2 %3, %4"_s.arg(stem, owner.firstName, owner.surname, dice.pick(demo::contactNames()).surname),
            stem + u" s.c."_s};
    case 6: {
        const QString number = QString::number(dice.between(1, 40));
        return {u"Szkoła Podstawowa nr %1 %2"_s.arg(number, town.locative), u"SP %1 %2"_s.arg(number, town.name)};
    }
    default:
        return {u"Firma Usługowa %1 %2 %3"_s.arg(stem, owner.firstName, owner.surname), stem};
    }
}

// Fills the prefix up to the six characters of "NN-NNN": "02-" asks for three digits, "42-2" for
// two and the full code "32-020" for none.
QString postalCode(Dice& dice, const QString& prefix)
{
    return prefix + dice.digits(int(6 - prefix.size()));
}

// `Nr` starts again at 1 in each group and follows the list order. The values here must match the
// column list set up in insertDictionaries().
void insertGroup(RowWriter& writer, const QString& group, const QList<demo::DictionaryEntry>& entries,
                 const QDateTime& added)
{
    int nr = 0;
    for (const demo::DictionaryEntry& e : entries) {
        writer.insert({group, e.name, e.active ? u"Tak"_s : u"Nie"_s, e.description,
                       richEditRtf({{e.name, u" – "_s + e.description}}), added, ++nr, u"Nie"_s, e.symbol});
    }
}

} // namespace

void insertDictionaries(data::SqliteDatabase& file, const QDate& added)
{
    RowWriter writer(file, u"Slowniki"_s,
                     {u"grupa"_s, u"nazwa"_s, u"aktywna"_s, u"krotki_opis"_s, u"nazwa_utf"_s, u"dt"_s, u"Nr"_s,
                      u"Blokada"_s, u"symbol"_s});
    const QDateTime stamp(added, QTime(8, 0));
    insertGroup(writer, u"Jm"_s, demo::unitsOfMeasure(), stamp);
    insertGroup(writer, u"Komórka zakładowa"_s, demo::departments(), stamp);
}

// Takes no Dice, so the rows are the same in every store. Codes count up from "P001" in list
// order.
QList<PartyRef> insertStaff(data::SqliteDatabase& file)
{
    RowWriter writer(file, u"pracownicy"_s, {u"nazwisko"_s, u"imie"_s, u"pracownik"_s, u"komorka"_s, u"kod"_s});
    QList<PartyRef> out;
    int number = 0;
    for (const demo::StaffMember& m : demo::staff()) {
        const QString name = m.surname + u' ' + m.firstName;
        const QString code = u"P%1"_s.arg(++number, 3, 10, QChar(u'0'));
        out.append({writer.insert({m.surname, m.firstName, name, m.department, code}), name});
    }
    return out;
}

// `from` must not be later than `to`. The loop ends only when `count` different full names have
// been found, so `count` has to stay within what companyName() can form.
QList<PartyRef> insertClients(data::SqliteDatabase& file, Dice& dice, int count, const QDate& from, const QDate& to)
{
    RowWriter writer(file, u"klienci"_s, {u"Pelna_nazwa"_s, u"Skrocona_nazwa"_s, u"Nip"_s,      u"Regon"_s,
                                          u"Dostawca"_s,    u"Odbiorca"_s,       u"Nr_konta"_s, u"Panstwo"_s,
                                          u"Wojewodztwo"_s, u"Powiat"_s,         u"Gmina"_s,    u"Kod"_s,
                                          u"Miejscowosc"_s, u"Ulica"_s,          u"dom"_s,      u"lokal"_s,
                                          u"Tel_1"_s,       u"Tel_2"_s,          u"Fax"_s,      u"Www"_s,
                                          u"E_mail"_s,      u"uwagi"_s,          u"dt"_s,       u"Rabat"_s,
                                          u"Kara"_s});
    static const QStringList mailboxes = {u"biuro"_s, u"kontakt"_s, u"sekretariat"_s, u"info"_s};
    QList<PartyRef> out;
    QSet<QString> taken;
    const int days = int(from.daysTo(to));
    while (out.size() < count) {
        const demo::Town& town = dice.pick(demo::towns());
        CompanyName name = companyName(dice, town);
        // Checked before the other draws, so a repeated name costs only the picks of town and
        // name.
        if (taken.contains(name.full))
            continue;
        taken.insert(name.full);
        const QString domain = demo::slug(name.shortName) + u".pl"_s;
        const bool supplier = dice.chance(25);
        const QDateTime added(from.addDays(dice.between(0, days)), QTime(dice.between(7, 16), dice.between(0, 59)));
        const qint64 lp = writer.insert({name.full,
                                         name.shortName,
                                         nip(dice),
                                         regon(dice),
                                         supplier ? u"Tak"_s : u"Nie"_s,
                                         supplier && dice.chance(70) ? u"Nie"_s : u"Tak"_s,
                                         accountNumber(dice),
                                         u"Polska"_s,
                                         town.province,
                                         town.district,
                                         town.commune,
                                         postalCode(dice, town.codePrefix),
                                         town.name,
                                         dice.pick(demo::streets()),
                                         QString::number(dice.between(1, 120)),
                                         dice.chance(30) ? QString::number(dice.between(1, 40)) : QString(),
                                         landline(dice, town.areaCode),
                                         dice.chance(50) ? mobile(dice) : QString(),
                                         dice.chance(25) ? landline(dice, town.areaCode) : QString(),
                                         dice.chance(60) ? u"www."_s + domain : QString(),
                                         dice.pick(mailboxes) + u'@' + domain,
                                         dice.chance(30) ? dice.pick(demo::clientRemarks()) : QString(),
                                         added,
                                         0,
                                         0});
        // The full name is kept with `lp` because referring rows store a copy of it.
        out.append({lp, name.full});
    }
    return out;
}

} // namespace tarn::storetool
