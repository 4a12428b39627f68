/*
 * Fills an existing store file with demo data in a single transaction. Dictionaries, staff, an
 * account and clients go in first, because tasks and offers carry the numbers and names of those
 * rows. TaskFiller then writes the tasks and, for those already started, a work row pointing back
 * at the task; addOffers() comes last. One Dice passes through the steps that draw values, so
 * adding, dropping or moving a draw shifts what later steps receive. Dates are reckoned from the
 * given `today`, not from the clock.
 */
#include "demo_data.h"

#include "demo_notes.h"
#include "demo_parties.h"
#include "demo_texts.h"
#include "dice.h"
#include "row_writer.h"
#include "schema.h"
#include "sqlite_database.h"
#include "store_builder.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

namespace {

constexpr int kAccountHolder = 1; // index into the staff: "Nowak Anna"

// Days within the span in ascending order: rows are entered as time goes by.
QList<QDate> sortedDays(Dice& dice, const QDate& from, const QDate& to, int count)
{
    // Repeated days are kept, so several rows may fall on the same day.
    QList<QDate> days;
    const int span = int(from.daysTo(to));
    for (int i = 0; i < count; ++i)
        days.append(from.addDays(dice.between(0, span)));
    std::sort(days.begin(), days.end());
    return days;
}

QDateTime officeTime(Dice& dice, const QDate& day)
{
    return QDateTime(day, QTime(dice.between(7, 16), dice.between(0, 59), dice.between(0, 59)));
}

// Older work is mostly done; recent work is mostly waiting or under way.
QString taskStatus(Dice& dice, qint64 ageDays)
{
    // The list is used by position: s[0] waiting, s[1] under way, s[2] done. A roll of 90 gives
    // s[1] for a task 61 days old but s[2] for one of 60 days, which still counts as recent.
    const QStringList& s = data::vocab::taskStatuses();
    const int roll = dice.between(1, 100);
    if (ageDays > 60)
        return roll <= 85 ? s[2] : roll <= 95 ? s[1] : s[0];
    return roll <= 40 ? s[0] : roll <= 75 ? s[1] : s[2];
}

QString offerStatus(Dice& dice, qint64 ageDays)
{
    const QStringList& s = data::vocab::offerStatuses();
    // When the 80 chance fails, the pick is from the whole list and may still land on s[3]. The
    // list needs at least four entries.
    if (ageDays > 90)
        return dice.chance(80) ? s[3] : dice.pick(s);
    return dice.pick(s);
}

// Writes a task and the work done on it as a pair of rows in two tables. The dice and both lists
// are held by reference, so they must outlive the filler.
class TaskFiller
{
public:
    // The column names fix the order of the values that add() and addWork() pass to insert();
    // change them together.
    TaskFiller(data::SqliteDatabase& file, Dice& dice, const QList<PartyRef>& staff, const QList<PartyRef>& clients)
        : m_dice(dice), m_staff(staff), m_clients(clients),
          m_tasks(file, u"lista_zadan"_s,
                  {u"dt"_s, u"status"_s, u"z_dnia"_s, u"na_dzien"_s, u"odpowiedzialny"_s, u"temat"_s, u"id_klienta"_s,
                   u"nazwa_klienta"_s, u"notatka"_s, u"realizacja"_s}),
          m_work(file, u"realizacje"_s,
                 {u"dt"_s, u"id_zlec"_s, u"pracownik_1"_s, u"pracownik_2"_s, u"pracownik_3"_s, u"dt_1_s"_s, u"dt_1_e"_s,
                  u"dt_2_s"_s, u"dt_2_e"_s, u"dt_3_s"_s, u"dt_3_e"_s, u"ocena_1"_s, u"ocena_2"_s, u"ocena_3"_s})
    {}

    void add(const QDate& day, const QDate& today)
    {
        const QString status = taskStatus(m_dice, day.daysTo(today));
        const bool started = status != data::vocab::taskStatuses()[0];
        const PartyRef& owner = m_dice.pick(m_staff);
        const PartyRef& client = m_dice.pick(m_clients);
        const QDateTime entered = officeTime(m_dice, day);
        const QVariant due = m_dice.chance(90) ? QVariant(day.addDays(m_dice.between(1, 21))) : QVariant();
        // The task goes in first because its `lp` becomes `id_zlec` in the work row. A waiting
        // task gets no realisation note and no work row.
        const qint64 lp = m_tasks.insert({entered, status, day, due, owner.name, m_dice.pick(demo::taskSubjects()),
                                          client.lp, client.name, demo::taskNote(m_dice),
                                          started ? QVariant(demo::realisationNote(m_dice)) : QVariant()});
        if (started)
            addWork(lp, owner.name, entered, status == data::vocab::taskStatuses()[2], today);
    }

private:
    void addWork(qint64 task, const QString& owner, const QDateTime& entered, bool done, const QDate& today)
    {
        QVariantList workers{owner, QVariant(), QVariant()};
        // Start and end for three workers in turn: worker w uses places 2w and 2w+1, so the second
        // worker's dates sit at 2 and 3. Places not filled stay Null.
        QVariantList periods(6);
        QVariantList ratings{0, 0, 0};
        const int count = m_dice.between(1, 3);
        for (int w = 0; w < count; ++w) {
            // Draws again until the name is not yet on the task. With three workers this ends only
            // if the staff hold at least three different names.
            while (w > 0 && !workers[w].isValid()) {
                const QString other = m_dice.pick(m_staff).name;
                if (!workers.contains(other))
                    workers[w] = other;
            }
            // Held at `today`, so a task entered yesterday and started four days later does not
            // show work in the future.
            const QDate start = std::min(entered.date().addDays(m_dice.between(0, 5)), today);
            periods[2 * w] = start;
            // Finished work has an end date for each worker taking part; otherwise the end may
            // stay open.
            if (done || m_dice.chance(50))
                periods[2 * w + 1] = std::min(start.addDays(m_dice.between(0, 4)), today);
            // Ratings are round tens, a draw of 7 giving 70; unfinished work and unused places
            // keep 0, not Null.
            if (done)
                ratings[w] = m_dice.between(3, 10) * 10;
        }
        const QDateTime added = std::min(entered.addDays(m_dice.between(0, 2)), QDateTime(today, QTime(17, 0)));
        // 2 + 3 + 6 + 3 values make the 14 columns of `m_work`, in the same order.
        m_work.insert(QVariantList{added, task} + workers + periods + ratings);
    }

    Dice& m_dice;
    const QList<PartyRef>& m_staff;
    const QList<PartyRef>& m_clients;
    RowWriter m_tasks;
    RowWriter m_work;
};

// The account is the author of all the offers, while the employee is drawn anew for each. The
// subject is drawn once and kept, so that the description is built for the same subject the row
// stores.
void addOffers(data::SqliteDatabase& file, Dice& dice, const PartyRef& author, const QList<PartyRef>& staff,
               const QList<PartyRef>& clients, const QDate& today)
{
    RowWriter offers(file, u"oferty"_s,
                     {u"dt"_s, u"z_dnia"_s, u"na_dzien"_s, u"id_autora"_s, u"autor"_s, u"temat_oferty"_s,
                      u"pracownik"_s, u"id_pracownika"_s, u"id_klienta"_s, u"nazwa_klienta"_s, u"status"_s,
                      u"opis_oferty"_s});
    for (const QDate& day : sortedDays(dice, today.addDays(-730), today, kDemoOffers)) {
        const PartyRef& employee = dice.pick(staff);
        const PartyRef& client = dice.pick(clients);
        const QString subject = dice.pick(demo::offerSubjects());
        offers.insert({officeTime(dice, day), day, day.addDays(dice.between(14, 60)), author.lp, author.name, subject,
                       employee.name, employee.lp, client.lp, client.name, offerStatus(dice, day.daysTo(today)),
                       demo::offerDescription(dice, subject)});
    }
}

} // namespace

void fillDemo(const QString& path, const QDate& today)
{
    data::SqliteDatabase file(path, data::SqliteDatabase::Mode::Existing);
    Dice dice(20240917u);
    data::SqliteTransaction transaction(file);
    insertDictionaries(file, today.addYears(-5));
    const QList<PartyRef> staff = insertStaff(file);
    // The same index is used in demo::staff() and in the list from insertStaff(), so the two must
    // agree in order. The account reference joins the number from addAccount() with the name from
    // the staff list.
    const demo::StaffMember& holder = demo::staff()[kAccountHolder];
    const PartyRef account{addAccount(file, QString::fromLatin1(kDemoUser), QString::fromLatin1(kDemoPassword),
                                      holder.surname, holder.firstName),
                           staff[kAccountHolder].name};
    // The range given for clients ends two years back, which is at least 730 days, so it does not
    // reach past the earliest day drawn for tasks and offers.
    const QList<PartyRef> clients = insertClients(file, dice, kDemoClients, today.addYears(-5), today.addYears(-2));

    TaskFiller tasks(file, dice, staff, clients);
    for (const QDate& day : sortedDays(dice, today.addDays(-730), today, kDemoTasks))
        tasks.add(day, today);
    addOffers(file, dice, account, staff, clients, today);
    transaction.commit();
}

} // namespace tarn::storetool
