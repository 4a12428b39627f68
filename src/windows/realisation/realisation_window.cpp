/*
 * Pairs the tasks of `lista_zadan` with the realisation record of the current task, on two tabs.
 * Switching to the second tab loads that record by the task's number. Adding or editing there puts
 * both record sets into editing, confirming posts both and cancelling drops both, because the
 * description lies in the task and the rest in the realisation. The protocol object only holds the
 * green state that marks a pending edit; the steps themselves are written out here. Finishing a
 * task stores its status at once, with or without a pending edit.
 */
#include "realisation_window.h"

#include "akcje_controls.h"

#include "action_controls.h"
#include "colors.h"
#include "db_combo_box.h"
#include "db_date_edit.h"
#include "db_grid.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "guard.h"
#include "print_actions.h"
#include "session.h"
#include "shape.h"
#include "window_registry.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace tarn::windows {

using namespace tarn::framework;
using session::guarded;
using widgets::GridColumn;

namespace {
const Font kAction{u"Arial Narrow"_s, 10, true};
// The size both pages are laid out against. The lowest button starts at 409 and is 22 high, ending
// at 431 of the 432.
const QSize kPage{900, 432};
// Written by finish() and compared in add(). With a different text here, tasks stored under the
// present one would no longer count as finished.
const QString kFinished = u"Zakończone"_s;
} // namespace

// Builds the tab control first, then a separate form for each page, and connects the signals last.
// The three record sets only get their connection here; firstShow() opens them.
RealisationWindow::RealisationWindow(QWidget* parent)
    : RecordWindow(u"Realizacja"_s, {906, 556}, QFont(u"MS Sans Serif"_s, 8), parent)
{
    setHistoryRecords(&m_tasks);
    setObjectName(u"To07"_s);
    for (auto* rs : {&m_tasks, &m_realisations, &m_employees})
        rs->setConnection(&connection());
    m_tasksSource.setDataSet(&m_tasks);
    m_realisationsSource.setDataSet(&m_realisations);
    m_employeesSource.setDataSet(&m_employees);
    auto* tasks = &m_tasksSource;
    auto* real = &m_realisationsSource;
    const QColor blue = colors::blue;
    const QFont windowFont(u"MS Sans Serif"_s, 8);

    form().build({{.name = u"PageControl1"_s,
                   .bind = &m_pages,
                   .kind = Kind::PageControl,
                   .at = {0, 0, 908, 461},
                   .anchors = kAllSides}});
    // Both pages are created without a parent; addTab() passes them to the tab widget.
    auto* waiting = new QWidget;
    waiting->setObjectName(u"TabSheet1"_s);
    auto* work = new QWidget;
    work->setObjectName(u"TabSheet2"_s);
    auto* waitingForm = new FormLayout(waiting, kPage, windowFont);
    auto* workForm = new FormLayout(work, kPage, windowFont);

    // clang-format off
    waitingForm->build({
        {.name = u"DBGrid1"_s, .bind = &m_tasksGrid, .kind = Kind::DBGrid, .at = {0, 50, 897, 184}, .source = tasks, .anchors = kAllSides, .readOnly = true},
        {.name = u"StaticText1"_s, .kind = Kind::Label, .at = {0, 240, 185, 14}, .caption = u"Odpowiedzialny"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBText5"_s, .bind = &m_responsible, .kind = Kind::DBText, .at = {0, 255, 185, 17}, .field = u"odpowiedzialny"_s, .source = tasks, .color = colors::aqua, .anchors = kBottomLeft},
        {.name = u"Notatka"_s, .kind = Kind::Label, .at = {194, 240, 100, 14}, .caption = u"Notatka"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBRichEdit1"_s, .bind = &m_note, .kind = Kind::DBRichEdit, .at = {194, 255, 699, 167}, .field = u"notatka"_s, .source = tasks, .anchors = Left | Right | Bottom, .readOnly = true},
    });
    QList<Control> workTable;
    // One entry for each worker. These arrays, the tab numbers below and the three rating fields
    // in add() all count on three workers, so `kWorkers` cannot grow without changing them too.
    const int xs[] = {3, 210, 416};
    const int listWidths[] = {190, 197, 201};
    for (int i = 0; i < kWorkers; ++i) {
        const QString n = QString::number(i + 1);
        const int x = xs[i];
        // Builds one worker's column of controls, with field names made from the worker's number.
        // For i = 1 everything stands at x = 210 and is bound to `pracownik_2`, `dt_2_s`, `dt_2_e`
        // and `ocena_2`, with tabs 1, 4, 7 and 10. The second date edit and the rating box take i
        // + 4 in their names, here 5, to stay apart from the first three. Tabbing therefore goes
        // row by row across the workers, not down one column.
        workTable.append({
            {.name = u"Label"_s + n, .kind = Kind::Label, .at = {x, 0, 190, 13}, .caption = u"Realizator - "_s + n, .textColor = blue},
            {.name = u"DBComboBox"_s + n, .bind = &m_workers[i], .kind = Kind::DBComboBox, .at = {x, 13, listWidths[i], 21}, .field = u"pracownik_"_s + n, .source = real, .tab = i},
            {.name = u"LabelOd"_s + n, .kind = Kind::Label, .at = {x, 40, 121, 13}, .caption = u"Od"_s},
            {.name = u"JvDBDatePickerEdit"_s + n, .bind = &m_periodStarts[i], .kind = Kind::DBDateEdit, .at = {x, 53, 121, 21}, .field = u"dt_"_s + n + u"_s"_s, .source = real, .tab = 3 + i},
            {.name = u"LabelDo"_s + n, .kind = Kind::Label, .at = {x, 80, 121, 13}, .caption = u"Do"_s},
            {.name = u"JvDBDatePickerEdit"_s + QString::number(i + 4), .bind = &m_periodEnds[i], .kind = Kind::DBDateEdit, .at = {x, 93, 121, 21}, .field = u"dt_"_s + n + u"_e"_s, .source = real, .tab = 6 + i},
            {.name = u"LabelOcena"_s + n, .kind = Kind::Label, .at = {x, 116, 70, 13}, .caption = u"Ocena"_s},
            {.name = u"DBComboBox"_s + QString::number(i + 4), .bind = &m_ratings[i], .kind = Kind::DBComboBox, .at = {x, 129, 70, 21}, .field = u"ocena_"_s + n, .source = real, .tab = 9 + i},
        });
    }
    // The description is bound to the task, unlike the worker fields above. That is why an edit on
    // this page has to open and post `m_tasks` as well as `m_realisations`. Its tab number 12
    // follows the last rating, 9 + 2 = 11.
    workTable.append({
        {.name = u"Label7"_s, .kind = Kind::Label, .at = {3, 156, 200, 13}, .caption = u"Opis realizacji"_s},
        {.name = u"DBRichEdit2"_s, .bind = &m_description, .kind = Kind::DBRichEdit, .at = {3, 168, 650, 165}, .field = u"realizacja"_s, .source = tasks, .tab = 12},
        {.name = u"Shape1"_s, .bind = &m_indicator, .kind = Kind::Shape, .at = {3, 408, 22, 22}, .anchors = kBottomLeft},
        {.name = u"SpeedButton12"_s, .bind = &m_addButton, .kind = Kind::SpeedButton, .at = {31, 408, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton11"_s, .bind = &m_editButton, .kind = Kind::SpeedButton, .at = {111, 408, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton8"_s, .bind = &m_cancelButton, .kind = Kind::SpeedButton, .at = {194, 408, 77, 22}, .caption = u"Anuluj"_s, .textColor = colors::olive, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton7"_s, .bind = &m_confirmButton, .kind = Kind::SpeedButton, .at = {277, 408, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton9"_s, .bind = &m_printButton, .kind = Kind::SpeedButton, .at = {373, 408, 89, 22}, .caption = u"Drukuj"_s, .textColor = colors::fuchsia, .font = {u"Tahoma"_s, 9, true}, .anchors = kBottomLeft},
        {.name = u"SpeedButton13"_s, .bind = &m_finishButton, .kind = Kind::SpeedButton, .at = {480, 409, 77, 22}, .caption = u"Zakończone"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .bind = &m_taskKey, .kind = Kind::DBText, .at = {570, 410, 60, 17}, .field = u"lp"_s, .source = tasks, .anchors = kBottomLeft, .visible = false},
        {.name = u"DBText2"_s, .bind = &m_realisationKey, .kind = Kind::DBText, .at = {640, 410, 60, 17}, .field = u"lp"_s, .source = real, .anchors = kBottomLeft, .visible = false},
    });
    // clang-format on
    workForm->build(workTable);
    m_pages->addTab(waiting, u"Oczekujące"_s);
    m_pages->addTab(work, u"Realizacja"_s);

    // The rows are handed over as a callback, so they are taken from the tasks as they stand when
    // it is called, not as they are now, before anything is open.
    m_akcje =
        new localstore::AkcjeControls(m_pages->parentWidget(), [this] { return localstore::storedRowsOf(m_tasks); });
    m_printButton->setCursor(Qt::ArrowCursor);

    // add() starts each rating at "0", which has to remain one of these items.
    const QStringList ratings{u"0"_s,  u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"50"_s,
                              u"60"_s, u"70"_s, u"80"_s, u"90"_s, u"100"_s};
    for (auto* rating : m_ratings)
        rating->addItems(ratings);

    const GridColumn base{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    // Fills a copy of the shared title settings; a column that names no title background gets an
    // empty colour.
    auto column = [&](const QString& field, const QString& title, int width, const QColor& color,
                      const QColor& titleBackground = {}) {
        GridColumn c = base;
        c.field = field;
        c.title = title;
        c.width = width;
        c.color = color;
        c.titleBackground = titleBackground;
        return c;
    };
    const QColor black(0, 0, 0);
    m_tasksGrid->setColumns({column(u"lp"_s, u"Lp"_s, 45, colors::infoBackground(), black),
                             column(u"Dt"_s, u"Data"_s, 121, colors::yellow, black),
                             column(u"temat"_s, u"Temat"_s, 201, colors::lime),
                             column(u"nazwa_klienta"_s, u"Klient"_s, 201, colors::lime),
                             column(u"odpowiedzialny"_s, u"Odpowiedzialny"_s, 201, colors::aqua, black),
                             column(u"status"_s, u"Status"_s, 101, colors::fuchsia, black)});
    m_tasksGrid->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Only the indicator is shared: this window's steps work on two record sets and are its own.
    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = m_indicator,
                                                                    .records = &m_realisations,
                                                                    .keyLabel = m_realisationKey,
                                                                    .entry = m_workers[0],
                                                                    .grid = m_tasksGrid},
                                                ProtocolSteps{});

    connect(m_pages, &QTabWidget::currentChanged, this, guarded([this] { pageChanged(); }));
    connect(m_addButton, &QAbstractButton::clicked, this, guarded([this] { add(); }));
    connect(m_editButton, &QAbstractButton::clicked, this, guarded([this] { edit(); }));
    connect(m_cancelButton, &QAbstractButton::clicked, this, guarded([this] { cancel(); }));
    connect(m_confirmButton, &QAbstractButton::clicked, this, guarded([this] { confirm(); }));
    connect(m_finishButton, &QAbstractButton::clicked, this, guarded([this] { finish(); }));
    connect(m_printButton, &QAbstractButton::clicked, this, guarded([this] { print(); }));
}

RealisationWindow::~RealisationWindow()
{
    // The controls go while the record sets and sources still exist, since members are destroyed
    // only after this body.
    destroyControls();
}

void RealisationWindow::firstShow()
{
    move(0, 0);
    m_pages->setCurrentIndex(0);
    reconnectToSessionStore();
    reopen(m_tasks, u"select * from lista_zadan"_s);
    // Opened on every row for now. The first loadRealisation() replaces this with the record of
    // one task.
    reopen(m_realisations, u"select * from realizacje"_s);
    reopen(m_employees, u"select * from pracownicy"_s);
    m_employees.first();
    while (!m_employees.eof()) {
        const QString name = m_employees.fieldText(u"pracownik"_s);
        // Each name goes into all three worker lists, which then hold the same items in the same
        // order. They are filled once, so an employee added later is missing here until they are
        // filled again.
        for (auto* worker : m_workers)
            worker->addItem(name);
        m_employees.next();
    }
    m_tasksGrid->setFocus();
}

void RealisationWindow::closing()
{
    // Drops what is pending in both sets before the registry is told that the window has closed.
    cancelEditing();
    session::registry::windowClosed(session::registry::kRealisation);
}

// Brings `m_realisations` in line with the current task. While a row is being edited it returns at
// once, since reopening the set would lose that row; callers that want a reload must post or
// cancel first.
void RealisationWindow::loadRealisation()
{
    if (m_realisations.isEditing())
        return;
    // Without a task nothing of another task may show: the statement then finds no record.
    const QString lp = m_taskKey->text().isEmpty() ? u"0"_s : m_taskKey->text();
    // For task 17 the condition reads `id_zlec =17`. The number comes from the hidden label bound
    // to the tasks, so it follows the row selected in the task grid.
    reopen(m_realisations, u"select * from realizacje where (id_zlec ="_s + lp + u") "_s);
}

void RealisationWindow::pageChanged()
{
    // Index 1 is the "Realizacja" page, added second. Going back to the list does nothing, so a
    // pending edit survives it, and on return loadRealisation() leaves that edit alone.
    if (m_pages->currentIndex() == 1)
        loadRealisation();
}

// Drops only what has not been posted: the status that add() has already stored stays. It does not
// reload, which cancel() does afterwards and closing() has no use for.
void RealisationWindow::cancelEditing()
{
    m_tasks.cancel();
    m_realisations.cancel();
    m_protocol->setGreen(false);
}

// Creates the realisation record of the current task, at most one for each. It refuses a finished
// task, a missing task, a task that already has a record and a window with an edit still pending,
// and changes nothing in those cases.
void RealisationWindow::add()
{
    if (m_tasks.fieldText(u"status"_s) == kFinished)
        return;
    if (m_taskKey->text().isEmpty())
        return;
    // The record shown must be the current task's, read afresh, or the task could get a second one.
    if (!m_protocol->isGreen())
        loadRealisation();
    // After the fresh read a key means the task already has its record, which edit() is there for.
    if (!m_realisationKey->text().isEmpty())
        return;
    // Catches a new row not yet stored: its key can still be empty, so the check above lets it
    // through.
    if (m_protocol->isGreen())
        return;
    m_protocol->setGreen(true);
    m_realisations.append();
    m_realisations.setFieldValue(u"dt"_s, QDateTime::currentDateTime());
    // The link that loadRealisation() searches by. Without it the stored record would not be found
    // again for this task.
    m_realisations.setFieldValue(u"id_zlec"_s, m_taskKey->text());
    for (const QString& rating : {u"ocena_1"_s, u"ocena_2"_s, u"ocena_3"_s})
        m_realisations.setFieldValue(rating, u"0"_s);
    // The status is stored at once; the task then stays in editing for its description.
    m_tasks.edit();
    m_tasks.setFieldValue(u"status"_s, u"W realizacji"_s);
    m_tasks.post();
    m_tasks.edit();
    m_workers[0]->setFocus();
}

// Unlike add(), it needs an existing realisation record and does not look at the status, so the
// record of a finished task can be opened too. The record is read afresh before its key is tested,
// because the task selected may have changed since the last load.
void RealisationWindow::edit()
{
    if (m_protocol->isGreen())
        return;
    if (!m_taskKey->text().isEmpty())
        loadRealisation();
    if (m_realisationKey->text().isEmpty())
        return;
    m_protocol->setGreen(true);
    // Both sets go into editing together, as the fields on this page are divided between them.
    m_tasks.edit();
    m_realisations.edit();
    m_workers[0]->setFocus();
}

void RealisationWindow::cancel()
{
    // Has to come first: loadRealisation() returns without doing anything while the realisation is
    // still being edited.
    cancelEditing();
    loadRealisation();
}

// Posts the realisation first and the task second. Green is cleared only after both, so a post
// that throws leaves the indicator showing a pending edit. The reload comes last because it needs
// the realisation out of editing.
void RealisationWindow::confirm()
{
    if (!m_protocol->isGreen())
        return;
    m_realisations.post();
    // "Zakończone" or a move in the task grid may have stored the task already.
    if (m_tasks.isActive() && m_tasks.isEditing())
        m_tasks.post();
    m_protocol->setGreen(false);
    loadRealisation();
}

// Works whether or not an edit is pending. The post stores the whole task row, so a description
// typed but not yet confirmed is stored along with the status; confirm() then finds the task out
// of editing and posts only the realisation.
void RealisationWindow::finish()
{
    if (m_taskKey->text().isEmpty())
        return;
    m_tasks.edit();
    m_tasks.setFieldValue(u"status"_s, kFinished);
    m_tasks.post();
}

void RealisationWindow::print()
{
    // Both sets are passed because workers, periods and ratings are in the realisation, while
    // subject, client and description are in the task.
    reports::printRealisation(m_realisations, m_tasks);
}

} // namespace tarn::windows
