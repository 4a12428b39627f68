#include "demo_data.h"

#include "demo_notes.h"
#include "demo_parties.h"
#include "demo_texts.h"
#include "dice.h"
#include "row_writer.h"
#include "schema.h"
#include "sqlite_database.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

void fillTasks(const QString& path, int count, const TaskProgress& progress)
{
    data::SqliteDatabase file(path, data::SqliteDatabase::Mode::Existing);
    // A build that fails leaves a file the caller throws away, so the journal need not be durable.
    file.setPragma(u"synchronous"_s, u"OFF"_s);
    file.setPragma(u"journal_mode"_s, u"MEMORY"_s);
    file.setPragma(u"cache_size"_s, -262144);
    Dice dice(19700101u);
    data::SqliteTransaction transaction(file);
    const QList<PartyRef> staff = insertStaff(file);
    const QList<PartyRef> clients = insertClients(file, dice, kDemoClients, QDate(2018, 1, 2), QDate(2018, 12, 28));

    // Distinct notes are built once; formatting a million of them would cost more than storing them.
    QStringList notes;
    for (int i = 0; i < 997; ++i)
        notes.append(demo::detailedTaskNote(dice));

    RowWriter tasks(file, u"lista_zadan"_s,
                    {u"dt"_s, u"status"_s, u"z_dnia"_s, u"na_dzien"_s, u"odpowiedzialny"_s, u"temat"_s, u"id_klienta"_s,
                     u"nazwa_klienta"_s, u"notatka"_s});
    const QDate first(2019, 1, 1);
    const QDate last(2025, 12, 31);
    const qint64 span = first.daysTo(last);
    const QStringList& statuses = data::vocab::taskStatuses();
    // Reported every half per cent or so: often enough to see it move, rarely enough to cost nothing.
    const qint64 step = std::max<qint64>(count / 200, 1);
    for (qint64 i = 0; i < count; ++i) {
        if (progress && i % step == 0)
            progress(i, count);
        const QDate day = std::clamp(first.addDays(i * span / std::max(count, 1) + dice.between(-3, 3)), first, last);
        const int roll = dice.between(1, 100);
        const PartyRef& owner = dice.pick(staff);
        const PartyRef& client = dice.pick(clients);
        tasks.insert({QDateTime(day, QTime(dice.between(7, 16), dice.between(0, 59))),
                      roll <= 85   ? statuses[2]
                      : roll <= 95 ? statuses[1]
                                   : statuses[0],
                      day, day.addDays(dice.between(1, 21)), owner.name, dice.pick(demo::taskSubjects()), client.lp,
                      client.name, dice.pick(notes)});
    }
    transaction.commit();
    file.setPragma(u"journal_mode"_s, u"DELETE"_s);
    if (progress)
        progress(count, count);
}

} // namespace tarn::storetool
