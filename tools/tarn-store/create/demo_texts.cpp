/*
 * Supplies the fixed Polish word lists from which the demonstration rows are put together, and a
 * helper that turns a name into a domain label. Each list is a function-local static, built on the
 * first call and kept until the program ends, so the returned references stay valid. Dictionaries
 * and staff are written out in list order, while the other lists serve random picks. Changing the
 * length or order of a picked list therefore changes the generated rows. Case and closing
 * punctuation matter too, because the callers paste entries into sentences as they stand.
 */
#include "demo_texts.h"

using namespace Qt::StringLiterals;

namespace tarn::storetool::demo {

// The position in this list decides the employee code: insertStaff() numbers the entries from
// "P001" to "P030". A new person belongs at the end if the existing codes are to stay the same.
const QList<StaffMember>& staff()
{
    // Each entry is surname, first name, department. The department is stored as text in
    // `komorka`, so it must be spelt exactly like a name in departments(); the inactive "Dział
    // Techniczny" has nobody in it.
    static const QList<StaffMember> list = {
        {u"Kowalski"_s, u"Jan"_s, u"Zarząd"_s},
        {u"Nowak"_s, u"Anna"_s, u"Zarząd"_s},
        {u"Wiśniewska"_s, u"Katarzyna"_s, u"Księgowość"_s},
        {u"Wójcik"_s, u"Piotr"_s, u"Serwis"_s},
        {u"Kowalczyk"_s, u"Tomasz"_s, u"Serwis"_s},
        {u"Kamińska"_s, u"Magdalena"_s, u"Handel"_s},
        {u"Lewandowski"_s, u"Marek"_s, u"Serwis"_s},
        {u"Zielińska"_s, u"Agnieszka"_s, u"Księgowość"_s},
        {u"Szymański"_s, u"Krzysztof"_s, u"Magazyn"_s},
        {u"Woźniak"_s, u"Paweł"_s, u"Serwis"_s},
        {u"Dąbrowska"_s, u"Ewa"_s, u"Handel"_s},
        {u"Kozłowski"_s, u"Michał"_s, u"Serwis"_s},
        {u"Jankowska"_s, u"Joanna"_s, u"Kadry"_s},
        {u"Mazur"_s, u"Grzegorz"_s, u"Transport"_s},
        {u"Kwiatkowski"_s, u"Andrzej"_s, u"Magazyn"_s},
        {u"Krawczyk"_s, u"Barbara"_s, u"Księgowość"_s},
        {u"Piotrowski"_s, u"Łukasz"_s, u"Serwis"_s},
        {u"Grabowska"_s, u"Małgorzata"_s, u"Handel"_s},
        {u"Nowakowski"_s, u"Rafał"_s, u"IT"_s},
        {u"Pawłowska"_s, u"Dorota"_s, u"Zarząd"_s},
        {u"Michalski"_s, u"Jacek"_s, u"Serwis"_s},
        {u"Nowicka"_s, u"Monika"_s, u"Handel"_s},
        {u"Adamczyk"_s, u"Dariusz"_s, u"Transport"_s},
        {u"Dudek"_s, u"Beata"_s, u"Kadry"_s},
        {u"Zając"_s, u"Mateusz"_s, u"IT"_s},
        {u"Wieczorek"_s, u"Sławomir"_s, u"Serwis"_s},
        {u"Jabłońska"_s, u"Iwona"_s, u"Księgowość"_s},
        {u"Król"_s, u"Wojciech"_s, u"Magazyn"_s},
        {u"Majewski"_s, u"Zbigniew"_s, u"Serwis"_s},
        {u"Olszewska"_s, u"Elżbieta"_s, u"Handel"_s},
    };
    return list;
}

// The list order becomes the `Nr` column, from 1 for "szt." to 13 for "rbh".
const QList<DictionaryEntry>& unitsOfMeasure()
{
    // Each entry is name, short description, symbol and, where given, the active flag. The closing
    // `false` on "rbh" makes insertGroup() write "Nie" in `aktywna`; the other entries leave the
    // flag to the default of the type. Symbols are plain capitals without Polish letters, so
    // "usł." has "USL".
    static const QList<DictionaryEntry> list = {
        {u"szt."_s, u"sztuka"_s, u"SZT"_s},
        {u"kg"_s, u"kilogram"_s, u"KG"_s},
        {u"m"_s, u"metr"_s, u"M"_s},
        {u"m2"_s, u"metr kwadratowy"_s, u"M2"_s},
        {u"l"_s, u"litr"_s, u"L"_s},
        {u"godz."_s, u"godzina pracy"_s, u"GODZ"_s},
        {u"kpl."_s, u"komplet"_s, u"KPL"_s},
        {u"opak."_s, u"opakowanie"_s, u"OPAK"_s},
        {u"t"_s, u"tona"_s, u"T"_s},
        {u"mb"_s, u"metr bieżący"_s, u"MB"_s},
        {u"km"_s, u"kilometr (dojazd)"_s, u"KM"_s},
        {u"usł."_s, u"usługa"_s, u"USL"_s},
        {u"rbh"_s, u"roboczogodzina (dawniej)"_s, u"RBH"_s, false},
    };
    return list;
}

// These names are the spellings that staff() relies on, so a department renamed here has to be
// renamed there as well.
const QList<DictionaryEntry>& departments()
{
    // The last entry carries `false` and is written as inactive, which gives the group one closed
    // unit beside the eight in use.
    static const QList<DictionaryEntry> list = {
        {u"Zarząd"_s, u"Zarząd i sekretariat"_s, u"ZAR"_s},
        {u"Serwis"_s, u"Dział serwisu i napraw"_s, u"SER"_s},
        {u"Handel"_s, u"Dział handlowy"_s, u"HAN"_s},
        {u"Księgowość"_s, u"Księgowość i rozliczenia"_s, u"KSI"_s},
        {u"Magazyn"_s, u"Magazyn części"_s, u"MAG"_s},
        {u"Kadry"_s, u"Kadry i płace"_s, u"KAD"_s},
        {u"Transport"_s, u"Transport i logistyka"_s, u"TRA"_s},
        {u"IT"_s, u"Informatyka"_s, u"IT"_s},
        {u"Dział Techniczny"_s, u"Zlikwidowany w 2019 r."_s, u"TECH"_s, false},
    };
    return list;
}

// All the parts of a client's address that depend on the place come from one entry, so province,
// district, commune, postal code and area code agree with each other. Picking them separately
// would mix places.
const QList<Town>& towns()
{
    // Each entry is name, locative, postal code prefix, province, district, commune, area code.
    // The locative brings its own preposition because it varies: "w Krakowie" but "we Wrocławiu",
    // as in "Szkoła Podstawowa nr 5 we Wrocławiu". The prefix may have three to six characters,
    // and postalCode() draws the rest, so a town with a single code gives it in full. For cities
    // that are districts of their own the name is repeated, while Wieliczka lies in the district
    // "wielicki".
    static const QList<Town> list = {
        {u"Warszawa"_s, u"w Warszawie"_s, u"02-"_s, u"mazowieckie"_s, u"Warszawa"_s, u"Warszawa"_s, u"22"_s},
        {u"Kraków"_s, u"w Krakowie"_s, u"31-"_s, u"małopolskie"_s, u"Kraków"_s, u"Kraków"_s, u"12"_s},
        {u"Łódź"_s, u"w Łodzi"_s, u"90-"_s, u"łódzkie"_s, u"Łódź"_s, u"Łódź"_s, u"42"_s},
        {u"Wrocław"_s, u"we Wrocławiu"_s, u"50-"_s, u"dolnośląskie"_s, u"Wrocław"_s, u"Wrocław"_s, u"71"_s},
        {u"Poznań"_s, u"w Poznaniu"_s, u"60-"_s, u"wielkopolskie"_s, u"Poznań"_s, u"Poznań"_s, u"61"_s},
        {u"Gdańsk"_s, u"w Gdańsku"_s, u"80-"_s, u"pomorskie"_s, u"Gdańsk"_s, u"Gdańsk"_s, u"58"_s},
        {u"Szczecin"_s, u"w Szczecinie"_s, u"70-"_s, u"zachodniopomorskie"_s, u"Szczecin"_s, u"Szczecin"_s, u"91"_s},
        {u"Bydgoszcz"_s, u"w Bydgoszczy"_s, u"85-"_s, u"kujawsko-pomorskie"_s, u"Bydgoszcz"_s, u"Bydgoszcz"_s, u"52"_s},
        {u"Lublin"_s, u"w Lublinie"_s, u"20-"_s, u"lubelskie"_s, u"Lublin"_s, u"Lublin"_s, u"81"_s},
        {u"Białystok"_s, u"w Białymstoku"_s, u"15-"_s, u"podlaskie"_s, u"Białystok"_s, u"Białystok"_s, u"85"_s},
        {u"Katowice"_s, u"w Katowicach"_s, u"40-"_s, u"śląskie"_s, u"Katowice"_s, u"Katowice"_s, u"32"_s},
        {u"Częstochowa"_s, u"w Częstochowie"_s, u"42-2"_s, u"śląskie"_s, u"Częstochowa"_s, u"Częstochowa"_s, u"34"_s},
        {u"Radom"_s, u"w Radomiu"_s, u"26-6"_s, u"mazowieckie"_s, u"Radom"_s, u"Radom"_s, u"48"_s},
        {u"Toruń"_s, u"w Toruniu"_s, u"87-1"_s, u"kujawsko-pomorskie"_s, u"Toruń"_s, u"Toruń"_s, u"56"_s},
        {u"Kielce"_s, u"w Kielcach"_s, u"25-"_s, u"świętokrzyskie"_s, u"Kielce"_s, u"Kielce"_s, u"41"_s},
        {u"Rzeszów"_s, u"w Rzeszowie"_s, u"35-"_s, u"podkarpackie"_s, u"Rzeszów"_s, u"Rzeszów"_s, u"17"_s},
        {u"Olsztyn"_s, u"w Olsztynie"_s, u"10-"_s, u"warmińsko-mazurskie"_s, u"Olsztyn"_s, u"Olsztyn"_s, u"89"_s},
        {u"Opole"_s, u"w Opolu"_s, u"45-"_s, u"opolskie"_s, u"Opole"_s, u"Opole"_s, u"77"_s},
        {u"Zielona Góra"_s, u"w Zielonej Górze"_s, u"65-"_s, u"lubuskie"_s, u"Zielona Góra"_s, u"Zielona Góra"_s,
         u"68"_s},
        {u"Gliwice"_s, u"w Gliwicach"_s, u"44-1"_s, u"śląskie"_s, u"Gliwice"_s, u"Gliwice"_s, u"32"_s},
        {u"Tarnów"_s, u"w Tarnowie"_s, u"33-1"_s, u"małopolskie"_s, u"Tarnów"_s, u"Tarnów"_s, u"14"_s},
        {u"Nowy Sącz"_s, u"w Nowym Sączu"_s, u"33-3"_s, u"małopolskie"_s, u"Nowy Sącz"_s, u"Nowy Sącz"_s, u"18"_s},
        {u"Płock"_s, u"w Płocku"_s, u"09-4"_s, u"mazowieckie"_s, u"Płock"_s, u"Płock"_s, u"24"_s},
        {u"Elbląg"_s, u"w Elblągu"_s, u"82-3"_s, u"warmińsko-mazurskie"_s, u"Elbląg"_s, u"Elbląg"_s, u"55"_s},
        {u"Wieliczka"_s, u"w Wieliczce"_s, u"32-020"_s, u"małopolskie"_s, u"wielicki"_s, u"Wieliczka"_s, u"12"_s},
        {u"Pruszków"_s, u"w Pruszkowie"_s, u"05-800"_s, u"mazowieckie"_s, u"pruszkowski"_s, u"Pruszków"_s, u"22"_s},
        {u"Oświęcim"_s, u"w Oświęcimiu"_s, u"32-600"_s, u"małopolskie"_s, u"oświęcimski"_s, u"Oświęcim"_s, u"33"_s},
        {u"Żywiec"_s, u"w Żywcu"_s, u"34-300"_s, u"śląskie"_s, u"żywiecki"_s, u"Żywiec"_s, u"33"_s},
        {u"Mielec"_s, u"w Mielcu"_s, u"39-300"_s, u"podkarpackie"_s, u"mielecki"_s, u"Mielec"_s, u"17"_s},
        {u"Skierniewice"_s, u"w Skierniewicach"_s, u"96-100"_s, u"łódzkie"_s, u"Skierniewice"_s, u"Skierniewice"_s,
         u"46"_s},
        {u"Łomża"_s, u"w Łomży"_s, u"18-400"_s, u"podlaskie"_s, u"Łomża"_s, u"Łomża"_s, u"86"_s},
        {u"Suwałki"_s, u"w Suwałkach"_s, u"16-400"_s, u"podlaskie"_s, u"Suwałki"_s, u"Suwałki"_s, u"87"_s},
    };
    return list;
}

// Bare street names: the client report prints "ul." in front of them.
const QStringList& streets()
{
    // detailedTaskNote() puts a house number and the town straight after the name, as in "Polna
    // 12, Radom", so entries hold no number of a building and no closing comma.
    static const QStringList list = {
        u"Mickiewicza"_s,
        u"Słowackiego"_s,
        u"Kościuszki"_s,
        u"Piłsudskiego"_s,
        u"Długa"_s,
        u"Polna"_s,
        u"Leśna"_s,
        u"Ogrodowa"_s,
        u"Przemysłowa"_s,
        u"Fabryczna"_s,
        u"Kolejowa"_s,
        u"Szkolna"_s,
        u"Lipowa"_s,
        u"Sienkiewicza"_s,
        u"Żeromskiego"_s,
        u"3 Maja"_s,
        u"Wojska Polskiego"_s,
        u"Grunwaldzka"_s,
        u"Zielona"_s,
        u"Składowa"_s,
        u"Rzemieślnicza"_s,
        u"Krakowska"_s,
        u"Jana Pawła II"_s,
        u"Niepodległości"_s,
        u"Słoneczna"_s,
        u"Wolności"_s,
    };
    return list;
}

// A stem stands at the start of a company name or after its trade description, so it needs its
// capital letter. One stem can serve several clients: "Termex Sp. z o.o." and "Termex S.A." are
// different full names, but both shorten to "Termex" and share the domain "termex.pl".
const QStringList& companyStems()
{
    // Each stem needs at least one letter or digit that survives slug(), or the domain would be a
    // bare ".pl". Spaces and hyphens are fine: "Szkło-Lux" becomes "szklolux".
    static const QStringList list = {
        u"Termex"_s,     u"Elmont"_s,     u"Polbud"_s,     u"Agromax"_s,  u"Metalex"_s,    u"Drewmax"_s,
        u"Instalbud"_s,  u"Hydrotech"_s,  u"Ekoplast"_s,   u"Transpol"_s, u"Budomix"_s,    u"Energon"_s,
        u"Technodom"_s,  u"Chłodpol"_s,   u"Serwotech"_s,  u"Wodmar"_s,   u"Gazbud"_s,     u"Dachpol"_s,
        u"Stalmet"_s,    u"Kompex"_s,     u"Biurtech"_s,   u"Infosoft"_s, u"Datacom"_s,    u"Netserwis"_s,
        u"Medpol"_s,     u"Farmex"_s,     u"Złoty Kłos"_s, u"Mlekowit"_s, u"Pod Lipami"_s, u"Rolmex"_s,
        u"Autoczęści"_s, u"Elektrobud"_s, u"Klimatech"_s,  u"Ogrodnik"_s, u"Papirus"_s,    u"Tartak Sosna"_s,
        u"Betoniarz"_s,  u"Szkło-Lux"_s,  u"Okpol"_s,      u"Warmet"_s,
    };
    return list;
}

// Serves both as contact persons in task notes and as owners in company names. No surname here
// occurs in staff(), so the people of the clients stay distinct from the office's own.
const QList<PersonName>& contactNames()
{
    // First name and surname are picked as a pair because many Polish surnames change with gender:
    // "-ska" goes with a woman's first name and "-ski" with a man's.
    static const QList<PersonName> list = {
        {u"Stanisław"_s, u"Górski"_s},   {u"Halina"_s, u"Sikora"_s},     {u"Robert"_s, u"Baran"_s},
        {u"Renata"_s, u"Laskowska"_s},   {u"Henryk"_s, u"Duda"_s},       {u"Teresa"_s, u"Kubiak"_s},
        {u"Artur"_s, u"Wróbel"_s},       {u"Grażyna"_s, u"Kołodziej"_s}, {u"Kamil"_s, u"Sadowski"_s},
        {u"Aleksandra"_s, u"Bąk"_s},     {u"Ryszard"_s, u"Czarnecki"_s}, {u"Jolanta"_s, u"Zawadzka"_s},
        {u"Przemysław"_s, u"Sobczak"_s}, {u"Marzena"_s, u"Ostrowska"_s}, {u"Mirosław"_s, u"Chmielewski"_s},
        {u"Urszula"_s, u"Wysocka"_s},    {u"Bogdan"_s, u"Kaczmarek"_s},  {u"Danuta"_s, u"Szczepańska"_s},
        {u"Janusz"_s, u"Pietrzak"_s},    {u"Krystyna"_s, u"Wilk"_s},
    };
    return list;
}

// Entries are finished titles with a capital letter and no full stop, unlike the fragments in
// faults(), which the note builders still have to complete.
const QStringList& taskSubjects()
{
    static const QStringList list = {
        u"Awaria drukarki w sekretariacie"_s,
        u"Przegląd okresowy klimatyzacji"_s,
        u"Wymiana zasilacza UPS"_s,
        u"Instalacja programu księgowego"_s,
        u"Naprawa serwera plików"_s,
        u"Konfiguracja sieci Wi-Fi"_s,
        u"Dostawa tonerów i bębnów"_s,
        u"Serwis wózka widłowego"_s,
        u"Montaż monitoringu CCTV"_s,
        u"Wymiana matrycy w laptopie"_s,
        u"Przegląd instalacji elektrycznej"_s,
        u"Naprawa kserokopiarki"_s,
        u"Odzyskiwanie danych z dysku"_s,
        u"Konserwacja centrali telefonicznej"_s,
        u"Awaria pieca gazowego"_s,
        u"Przegląd gaśnic i hydrantów"_s,
        u"Usunięcie wirusa z komputera"_s,
        u"Rozbudowa sieci LAN"_s,
        u"Wymiana zamka w drzwiach wejściowych"_s,
        u"Kalibracja wagi magazynowej"_s,
        u"Naprawa bramy wjazdowej"_s,
        u"Przeniesienie stanowisk komputerowych"_s,
        u"Aktualizacja oprogramowania kas fiskalnych"_s,
        u"Przegląd agregatu chłodniczego"_s,
        u"Wymiana oświetlenia na LED"_s,
        u"Reklamacja monitora"_s,
        u"Szkolenie z obsługi systemu"_s,
        u"Kopia zapasowa – konfiguracja"_s,
    };
    return list;
}

// Entries start in lower case and have no full stop, because they are used in two ways. At the
// start of a sentence the caller applies capitalised() and adds the stop; after "ponadto" the
// entry is pasted in unchanged. An entry with its own stop would end up with two.
const QStringList& faults()
{
    static const QStringList list = {
        u"urządzenie nie włącza się po zaniku zasilania"_s,
        u"słychać głośne stuki przy pracy"_s,
        u"na wydrukach pojawiają się poziome pasy"_s,
        u"komunikat o błędzie E-12 przy uruchamianiu"_s,
        u"połączenie z siecią zrywa się kilka razy dziennie"_s,
        u"wyciek wody spod jednostki wewnętrznej"_s,
        u"ekran gaśnie po kilku minutach pracy"_s,
        u"program zgłasza brak licencji"_s,
        u"akumulator nie trzyma ładowania"_s,
        u"zacięcie papieru w podajniku nr 2"_s,
        u"brak ciepłej wody w budynku B"_s,
        u"czujnik ruchu nie reaguje"_s,
        u"klient prosi o termin przeglądu przed końcem miesiąca"_s,
        u"zamek blokuje się przy zamykaniu"_s,
        u"wolne działanie stacji roboczych w księgowości"_s,
        u"błędne wskazania wagi o ok. 2 kg"_s,
    };
    return list;
}

// Whole sentences with capital and full stop. realisationNote() puts one after "Wykonano:" and
// detailedTaskNote() one after "Wcześniejsze naprawy:", and neither adds punctuation.
const QStringList& workDone()
{
    static const QStringList list = {
        u"Wykonano diagnostykę i wymieniono uszkodzony moduł."_s,
        u"Oczyszczono układ i przeprowadzono test pracy ciągłej."_s,
        u"Zaktualizowano oprogramowanie do najnowszej wersji."_s,
        u"Wymieniono filtry i uzupełniono czynnik chłodniczy."_s,
        u"Skonfigurowano urządzenie i przeszkolono użytkowników."_s,
        u"Sprawdzono połączenia, dokręcono zaciski, pomiary w normie."_s,
        u"Usterka powtarza się – zamówiono część u producenta."_s,
        u"Odzyskano dane i przekazano klientowi na nośniku."_s,
        u"Wymieniono bęben światłoczuły i wałek utrwalający."_s,
        u"Przeprowadzono przegląd zgodnie z kartą serwisową."_s,
    };
    return list;
}

// Each entry names one material with its quantity after a dash and has no full stop, since it ends
// its line in realisationNote(). "bez materiałów" covers work that used none, so the line always
// has a text.
const QStringList& materials()
{
    static const QStringList list = {
        u"toner TK-1150 – 1 szt."_s,     u"filtr kabinowy – 2 szt."_s,   u"zasilacz 650 VA – 1 szt."_s,
        u"kabel UTP kat. 6 – 25 m"_s,    u"czynnik R32 – 0,8 kg"_s,      u"dysk SSD 1 TB – 1 szt."_s,
        u"wkładka bębenkowa – 1 kpl."_s, u"bezpiecznik 16 A – 3 szt."_s, u"bez materiałów"_s,
    };
    return list;
}

// Entries begin with a capital, as titles do. offerDescription() lowers the case of the subject it
// is given, since there it follows a label.
const QStringList& offerSubjects()
{
    static const QStringList list = {
        u"Dostawa i montaż klimatyzatorów"_s,
        u"Serwis pogwarancyjny drukarek"_s,
        u"Modernizacja sieci LAN"_s,
        u"Dzierżawa urządzeń wielofunkcyjnych"_s,
        u"Stała opieka informatyczna"_s,
        u"Dostawa zestawów komputerowych"_s,
        u"Przeglądy instalacji elektrycznej"_s,
        u"System monitoringu wizyjnego"_s,
        u"Wymiana oświetlenia hali"_s,
        u"Dostawa materiałów eksploatacyjnych"_s,
        u"Wdrożenie kopii zapasowych w chmurze"_s,
        u"Przegląd i konserwacja wózków widłowych"_s,
        u"Montaż kontroli dostępu"_s,
    };
    return list;
}

// Whole sentences with their own full stops, so that detailedTaskNote() can join two with just a
// space. Its two picks are independent and may give the same remark twice. insertClients() puts
// one in `uwagi` for about 30% of the clients.
const QStringList& clientRemarks()
{
    static const QStringList list = {
        u"Płatność przelewem w terminie 14 dni."_s,         u"Klient stały – rabat ustalany indywidualnie."_s,
        u"Faktury wysyłać wyłącznie e-mailem."_s,           u"Dojazd od strony ul. Bocznej, brama nr 2."_s,
        u"Przed wizytą serwisu uprzedzić telefonicznie."_s, u"Umowa serwisowa do końca roku."_s,
    };
    return list;
}

// Maps Polish letters to their base letters, drops whatever is not an ASCII letter or digit, and
// lowers the case. "Złoty Kłos" becomes "zlotyklos" and "SP 12 Łódź" becomes "sp12lodz". Different
// names can give the same result, and a name with nothing usable gives an empty string.
QString slug(const QString& name)
{
    // The two strings are read in parallel: the letter at position i of `from` is replaced by the
    // one at position i of `to`. They must keep the same length and order, so a letter added to
    // one needs its partner at the same place in the other.
    static const QString from = u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"_s;
    static const QString to = u"acelnoszzACELNOSZZ"_s;
    QString out;
    for (QChar c : name) {
        // The loop variable is a copy, so replacing it leaves `name` untouched.
        if (const qsizetype i = from.indexOf(c); i >= 0)
            c = to[i];
        // The replacement has to come first, or "ł" would be dropped here instead of becoming "l".
        // The limit of 0x80 is needed because isLetterOrNumber() also accepts letters of other
        // alphabets.
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            out += c.toLower();
    }
    return out;
}

} // namespace tarn::storetool::demo
