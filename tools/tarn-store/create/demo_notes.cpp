/*
 * Builds the rich-text bodies of tasks, realisation records and offers from random picks. Each
 * public function fills a list of label and text pairs and passes it to richEditRtf(), which turns
 * it into the stored markup. Random choices come from the caller's Dice, so adding, dropping or
 * moving a draw changes the rows generated after it.
 */
#include "demo_notes.h"

#include "demo_texts.h"
#include "dice.h"
#include "rich_edit_rtf.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tarn::storetool::demo {

namespace {

// The first group joins the leading digit to two more, so the number has nine digits in groups of
// three.
QString contact(Dice& dice)
{
    const PersonName& p = dice.pick(contactNames());
    // Mobile numbers start with 5 to 8.
    return u"%1 %2, tel. %3%4 %5 %6"_s.arg(p.firstName, p.surname, QString::number(dice.between(5, 8)), dice.digits(2),
                                           dice.digits(3), dice.digits(3));
}

const QStringList& devices()
{
    static const QStringList list = {
        u"drukarka Kyocera ECOSYS M2040"_s,
        u"klimatyzator Daikin FTXM35"_s,
        u"serwer Dell PowerEdge T150"_s,
        u"zasilacz APC Smart-UPS 1500"_s,
        u"kserokopiarka Konica Minolta bizhub 227"_s,
        u"laptop Lenovo ThinkPad E15"_s,
        u"kocioł Vaillant ecoTEC plus"_s,
        u"waga Radwag WPT 60"_s,
        u"centrala Slican CCT-1668"_s,
        u"wózek widłowy Linde H25"_s,
    };
    return list;
}

// Only the first character changes, so acronyms later in the phrase keep their case; an empty
// string stays empty.
QString capitalised(const QString& s)
{
    return s.left(1).toUpper() + s.mid(1);
}

} // namespace

// A null label makes a line of plain text. The fault gets its capital and full stop here because
// faults() holds bare fragments.
QString taskNote(Dice& dice)
{
    QList<RtfLine> lines = {{u"Zgłoszenie:"_s, u" "_s + capitalised(dice.pick(faults())) + u'.'},
                            {QString(), u"Osoba kontaktowa: "_s + contact(dice)}};
    // Nested chances: 60% of notes stop at two lines, 20% gain a second fault and 20% the
    // visiting-hours request.
    if (dice.chance(40))
        lines.append({QString(), dice.chance(50) ? capitalised(dice.pick(faults())) + u'.'
                                                 : u"Proszę o przyjazd w godzinach 8–15."_s});
    return richEditRtf(lines);
}

QString detailedTaskNote(Dice& dice)
{
    const Town& town = dice.pick(towns());
    // The braced list is evaluated in order, so the draws of one line come before those of the
    // next. The second fault after "ponadto" stays in lower case because it continues the
    // sentence.
    QList<RtfLine> lines = {
        {u"Zgłoszenie:"_s, u" "_s + capitalised(dice.pick(faults())) + u'.'},
        {u"Urządzenie:"_s, u" %1, nr fabryczny %2/%3"_s.arg(dice.pick(devices()), dice.digits(6), dice.digits(4))},
        {u"Miejsce:"_s, u" %1 %2, %3"_s.arg(dice.pick(streets()), QString::number(dice.between(1, 99)), town.name)},
        {u"Osoba kontaktowa:"_s, u" "_s + contact(dice)},
        {QString(), u"Opis klienta: "_s + capitalised(dice.pick(faults())) + u", ponadto "_s + dice.pick(faults()) +
                        u". Problem występuje od kilku dni, najczęściej rano."_s},
        {QString(), u"Wcześniejsze naprawy: "_s + dice.pick(workDone())},
        {QString(), u"Klient zaznacza, że urządzenie jest niezbędne do pracy działu – prosi o pilny termin."_s},
        {u"Uwagi:"_s, u" "_s + dice.pick(clientRemarks()) + u' ' + dice.pick(clientRemarks())},
        {QString(), u"Przyjął zgłoszenie: dział serwisu, zgłoszenie telefoniczne."_s},
    };
    return richEditRtf(lines);
}

// workDone() entries bring their own full stop, so none is added.
QString realisationNote(Dice& dice)
{
    return richEditRtf({{u"Wykonano:"_s, u" "_s + dice.pick(workDone())},
                        {QString(), u"Materiały: "_s + dice.pick(materials())},
                        {QString(), u"Czas pracy: %1 godz."_s.arg(dice.between(1, 8))}});
}

QString offerDescription(Dice& dice, const QString& subject)
{
    // The fixed locale gives a decimal comma on any machine: 400.0 prints as "400,00".
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    // Whole steps of 5 zł, from 80 * 5 = 400 to 9000 * 5 = 45,000.
    const double price = dice.between(80, 9000) * 5.0;
    return richEditRtf(
        {{u"Przedmiot oferty:"_s, u" "_s + subject.toLower()},
         {u"Cena netto:"_s, u" %1 zł"_s.arg(pl.toString(price, 'f', 2))},
         {QString(), u"Termin realizacji: %1 dni od zamówienia"_s.arg(dice.pick(QList<int>{7, 14, 21, 30}))},
         {QString(),
          u"Warunki płatności: przelew 14 dni, gwarancja %1 miesięcy."_s.arg(dice.pick(QList<int>{12, 24, 36}))}});
}

} // namespace tarn::storetool::demo
