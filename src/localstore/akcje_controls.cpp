/*
 * Connects four hidden buttons to the local `akcje` store: one recreates the table, one appends
 * the current tasks, and two run a sorted query that fills both grids. The constructor makes the
 * row models first, lets buildHidden() fill the control pointers, and only then attaches models
 * and click handlers. Building the controls does not open the store; the first button press that
 * needs it does. Copying tasks leaves the grids as they were until a sort button is pressed.
 */
#include "akcje_controls.h"

#include "action_controls.h"
#include "guard.h"
#include "hidden_controls.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarn::localstore {

AkcjeControls::AkcjeControls(QWidget* host, std::function<QList<QVariantMap>()> tasks, QString path)
    : QObject(host), m_tasks(std::move(tasks)), m_store(std::move(path))
{
    setObjectName(u"FDConnection1"_s);
    // `a`, `b` and `r` are no columns of `akcje`: their cells stay empty.
    m_actions = new LocalRowsModel(
        {u"lp"_s, u"nazwisko"_s, u"imie"_s, u"a"_s, u"b"_s, u"r"_s, u"adres"_s, u"seria_a"_s, u"seria_b"_s, u"razem"_s},
        this);
    m_datedActions = new LocalRowsModel(
        {u"lp"_s, u"dt"_s, u"nazwisko"_s, u"imie"_s, u"seria_a"_s, u"seria_b"_s, u"razem"_s, u"adres"_s}, this);

    using Kind = HiddenControl::Kind;
    // clang-format off
    buildHidden(host, {
        {.name = u"SpeedButton4"_s, .bind = &m_createButton, .kind = Kind::Button, .at = {1079, 323, 23, 22}},
        {.name = u"SpeedButton5"_s, .bind = &m_copyTasksButton, .kind = Kind::Button, .at = {1108, 323, 23, 22}},
        {.name = u"SpeedButton6"_s, .bind = &m_byNameButton, .kind = Kind::Button, .at = {1079, 295, 23, 22}},
        {.name = u"SpeedButton10"_s, .bind = &m_byTotalButton, .kind = Kind::Button, .at = {320, 503, 23, 22}},
        {.name = u"DBGrid2"_s, .bind = &m_actionsGrid, .kind = Kind::Grid, .at = {1108, 10, 73, 120}},
        {.name = u"DBGrid3"_s, .bind = &m_datedActionsGrid, .kind = Kind::Grid, .at = {1108, 136, 93, 120}},
    });
    // clang-format on
    for (auto [grid, rows] : {std::pair{m_actionsGrid, m_actions}, std::pair{m_datedActionsGrid, m_datedActions}}) {
        // This loop has to follow buildHidden(): the pairs copy the grid pointers, which are null
        // until then.
        grid->setModel(rows);
        grid->setFocusPolicy(Qt::NoFocus);
        grid->horizontalHeader()->setDefaultSectionSize(85);
    }

    using session::guarded;
    // Passing `this` as the context ends the connection with this object, so no click can run a
    // handler on a destroyed one.
    connect(m_createButton, &QAbstractButton::clicked, this, guarded([this] { createTable(); }));
    connect(m_copyTasksButton, &QAbstractButton::clicked, this, guarded([this] { copyTasks(); }));
    connect(m_byNameButton, &QAbstractButton::clicked, this, guarded([this] { showByName(); }));
    connect(m_byTotalButton, &QAbstractButton::clicked, this, guarded([this] { showByTotal(); }));
}

void AkcjeControls::createTable()
{
    // On a new file this has to run before a copy or a query, as nothing else here creates the
    // table.
    m_store.create();
}

void AkcjeControls::copyTasks()
{
    // The task source is asked at each press, so the copy holds the tasks of that moment; without
    // a source, nothing is inserted. A second press appends the same tasks again under new `lp`
    // numbers.
    m_store.copyTasks(m_tasks ? m_tasks() : QList<QVariantMap>{});
}

void AkcjeControls::showByName()
{
    showSorted(QString::fromLatin1(kAkcjeByName));
}

void AkcjeControls::showByTotal()
{
    showSorted(QString::fromLatin1(kAkcjeByTotal));
}

void AkcjeControls::showSorted(const QString& statement)
{
    // Both grids show the one query, so both follow the statement last run.
    LocalRows rows = m_store.query(statement);
    // The first model gets the rows while `rows` is still whole. The second call may take them
    // over, so it must stay last.
    m_actions->setRows(rows);
    m_datedActions->setRows(std::move(rows));
}

} // namespace tarn::localstore
