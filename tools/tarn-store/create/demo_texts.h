#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Word pools of the demonstration store: realistic Polish names, places and office texts.
namespace tarn::storetool::demo {

struct StaffMember
{
    QString surname;
    QString firstName;
    QString department; ///< a name of the "Komórka zakładowa" group
};

struct DictionaryEntry
{
    QString name;
    QString description;
    QString symbol;
    bool active = true;
};

struct Town
{
    QString name;
    QString locative;   ///< "w Krakowie"
    QString codePrefix; ///< the postal code's fixed leading part, random digits complete it
    QString province;
    QString district;
    QString commune;
    QString areaCode;
};

struct PersonName
{
    QString firstName;
    QString surname;
};

const QList<StaffMember>& staff();
const QList<DictionaryEntry>& unitsOfMeasure();
const QList<DictionaryEntry>& departments();
const QList<Town>& towns();
const QStringList& streets();
const QStringList& companyStems();
const QList<PersonName>& contactNames();
const QStringList& taskSubjects();
const QStringList& faults();
const QStringList& workDone();
const QStringList& materials();
const QStringList& offerSubjects();
const QStringList& clientRemarks();

/// Lower-case ASCII form of a name, for e-mail and web addresses.
QString slug(const QString& name);

} // namespace tarn::storetool::demo
