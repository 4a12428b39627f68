#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace tarn::data {
class SqliteDatabase;
}

namespace tarn::storetool {

class Dice;

/// A row that other rows refer to: its `lp` and the name copied beside the reference.
struct PartyRef
{
    qint64 lp = 0;
    QString name; ///< `pracownicy.pracownik` or `klienci.Pelna_nazwa`
};

/// Both dictionary groups: units of measure and organisational units.
void insertDictionaries(data::SqliteDatabase& file, const QDate& added);
/// The office staff; `pracownik` is surname, space, first name.
QList<PartyRef> insertStaff(data::SqliteDatabase& file);
/// Client companies with valid NIP, REGON and account numbers, added between the two days.
QList<PartyRef> insertClients(data::SqliteDatabase& file, Dice& dice, int count, const QDate& from, const QDate& to);

} // namespace tarn::storetool
