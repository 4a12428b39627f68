/*
 * Shows change-history entries in a read-only grid, with a memo below for the current entry's
 * changes. Given a row, the window lists the entries of that row; without one it adds a period and
 * a login filter above the grid. The constructor builds the controls and columns for the chosen
 * mode, firstShow() opens the connection and runs the first query, and applyFilter() rebuilds the
 * statement and reopens the entries, also on the button or Enter in the login box.
 */
#include "change_history_window.h"

#include "action_controls.h"
#include "colors.h"
#include "db_grid.h"
#include "filter_controls.h"
#include "guard.h"
#include "session.h"
#include "sql_quoting.h"
#include "prompt.h"
#include "statements.h"
#include "window_registry.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>

using namespace Qt::StringLiterals;

namespace tarn::windows {

using namespace tarn::framework;
using widgets::GridColumn;

namespace {
QString caption(const std::optional<ChangeHistoryWindow::Row>& row)
{
    return row ? u"Historia zmian – %1, lp %2"_s.arg(row->table).arg(row->key) : u"Historia zmian"_s;
}
} // namespace

// The base class is initialised first, so the caption is made from row before row is moved into
// m_row. The body must ask m_row, since the parameter has been moved from.
ChangeHistoryWindow::ChangeHistoryWindow(std::optional<Row> row, QWidget* parent)
    : RecordWindow(caption(row), {900, 420}, QFont(u"Tahoma"_s, 8), parent), m_row(std::move(row))
{
    setObjectName(u"ChangeHistoryWindow"_s);
    // open() creates the window with new and closing it deletes it, so a pointer returned by
    // open() must not be used after the window is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    m_entries.setConnection(&connection());
    m_entriesSource.setDataSet(&m_entries);
    auto* ds = &m_entriesSource;
    const QColor blue = colors::blue;

    // clang-format off
    if (m_row) {
        // This layout binds no filter controls, so the period and login members may be used only
        // when m_row is empty.
        form().build({
            {.name = u"historyGrid"_s, .bind = &m_historyGrid, .kind = Kind::DBGrid, .at = {2, 2, 896, 306}, .source = ds, .color = colors::white, .anchors = kAllSides, .readOnly = true},
            {.name = u"changesMemo"_s, .kind = Kind::DBMemo, .at = {2, 312, 896, 106}, .field = u"zmiany"_s, .source = ds, .color = colors::white, .tab = 1, .anchors = Left | Right | Bottom, .readOnly = true},
        });
    } else {
        // The grid starts 32 lower to make room for the filter line and is 32 shorter, so it ends
        // at 308 in both layouts and the memo keeps its place.
        form().build({
            {.name = u"historyGrid"_s, .bind = &m_historyGrid, .kind = Kind::DBGrid, .at = {2, 34, 896, 274}, .source = ds, .color = colors::white, .tab = 4, .anchors = kAllSides, .readOnly = true},
            {.name = u"changesMemo"_s, .kind = Kind::DBMemo, .at = {2, 312, 896, 106}, .field = u"zmiany"_s, .source = ds, .color = colors::white, .tab = 5, .anchors = Left | Right | Bottom, .readOnly = true},
            {.name = u"fromLabel"_s, .kind = Kind::Label, .at = {8, 9, 24, 14}, .caption = u"Od"_s, .textColor = blue},
            {.name = u"fromDayPicker"_s, .bind = &m_periodFrom, .kind = Kind::DatePicker, .at = {34, 6, 110, 21}, .tab = 0},
            {.name = u"toLabel"_s, .kind = Kind::Label, .at = {152, 9, 24, 14}, .caption = u"Do"_s, .textColor = blue},
            {.name = u"toDayPicker"_s, .bind = &m_periodTo, .kind = Kind::DatePicker, .at = {178, 6, 110, 21}, .tab = 1},
            {.name = u"loginLabel"_s, .kind = Kind::Label, .at = {300, 9, 40, 14}, .caption = u"Login"_s, .textColor = blue},
            {.name = u"loginEdit"_s, .bind = &m_login, .kind = Kind::SearchEdit, .at = {342, 6, 150, 21}, .tab = 2},
            {.name = u"showButton"_s, .bind = &m_showButton, .kind = Kind::SpeedButton, .at = {500, 6, 77, 22}, .caption = u"Pokaż"_s, .textColor = colors::green, .tab = 3},
        });
    }
    // clang-format on
    m_historyGrid->setReadOnly(true);
    // An entry lists one line per field: the grid shows the first, the box below all of them, and the
    // last column takes the rest of the width so that short changes need no box at all.
    m_historyGrid->horizontalHeader()->setStretchLastSection(true);

    const GridColumn title{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    auto column = [&](const QString& field, const QString& text, int width) {
        GridColumn c = title;
        c.field = field;
        c.title = text;
        c.width = width;
        return c;
    };
    QList<GridColumn> columns{column(u"kiedy"_s, u"Kiedy"_s, 140), column(u"uzytkownik"_s, u"Login"_s, 80),
                              column(u"pracownik"_s, u"Kto"_s, 140), column(u"rodzaj"_s, u"Rodzaj"_s, 70)};
    // For a single row these two would repeat in every line what the window caption already says.
    if (!m_row)
        columns << column(u"tabela"_s, u"Tabela"_s, 80) << column(u"lp_wiersza"_s, u"Lp"_s, 50);
    // Added after the optional columns because the header stretches whichever section stands last.
    columns << column(u"zmiany"_s, u"Pole: stara wartość → nowa wartość"_s, -1);
    m_historyGrid->setColumns(columns);

    if (!m_row) {
        // The last month by default: a long history opens at its newest entries either way.
        m_periodTo->setDate(session::current().today);
        // addMonths() shortens a day that the month lacks: from 31 March the period starts on the
        // last day of February.
        m_periodFrom->setDate(session::current().today.addMonths(-1));
        // Picking a date runs no query by itself; it takes effect with the button or with Enter in
        // the login box.
        connect(m_showButton, &QAbstractButton::clicked, this, session::guarded([this] { applyFilter(); }));
        connect(m_login, &QLineEdit::returnPressed, this, session::guarded([this] { applyFilter(); }));
    }
}

ChangeHistoryWindow::~ChangeHistoryWindow()
{
    // Members are destroyed after this body, so the controls go while the record set and the data
    // source they are bound to still exist.
    destroyControls();
}

ChangeHistoryWindow* ChangeHistoryWindow::open(std::optional<Row> row)
{
    auto* window = new ChangeHistoryWindow(std::move(row));
    // Without an MDI area the window is shown on its own.
    if (QMdiArea* area = session::registry::mdiArea())
        area->addSubWindow(window);
    // Maximised like every record window: on its own in the area it would otherwise open at the
    // area's smallest child size.
    window->showMaximized();
    return window;
}

// Builds the query for the mode the window was opened in. A period from 1 to 31 March asks for
// entries at or after 1 March and before 1 April, so one written on 31 March at 17:00 is found.
QString ChangeHistoryWindow::statement() const
{
    QString sql = u"select * from historia_zmian where "_s;
    if (m_row) {
        sql += u"tabela="_s + data::quotedText(m_row->table) + u" and lp_wiersza="_s + QString::number(m_row->key);
    } else {
        // The whole last day counts: entries hold the time of day too.
        sql += u"kiedy>=#"_s + periodText(m_periodFrom->date()) + u"# and kiedy<#"_s +
               periodText(m_periodTo->date().addDays(1)) + u"#"_s;
        // An empty login, or one of spaces only, adds no condition and lists the entries of all
        // users in the period.
        const QString who = m_login->text().trimmed();
        if (!who.isEmpty())
            sql += u" and uzytkownik="_s + data::quotedText(who);
    }
    // Newest first: entries are numbered in the order they were written.
    return sql + u" order by lp desc"_s;
}

void ChangeHistoryWindow::applyFilter()
{
    // The pointer test skips the check in a window opened for one row, which has no period
    // controls. Equal dates pass and cover that one day; a reversed period returns before the
    // reopening, so the entries already listed stay.
    if (m_periodFrom && m_periodFrom->date() > m_periodTo->date()) {
        session::prompt().error(u"Początek okresu („Od”) jest późniejszy niż jego koniec („Do”)."_s);
        return;
    }
    reopen(m_entries, statement());
}

void ChangeHistoryWindow::firstShow()
{
    // The connection string is set between closing and opening, and the connection must be open
    // before applyFilter() runs its query on it.
    connection().close();
    connection().setConnectionString(presetConnectionString());
    connection().open();
    applyFilter();
    m_historyGrid->setFocus();
}

void ChangeHistoryWindow::closing()
{
    // Closes the entries while the window and its controls still exist, ahead of the destructor.
    m_entries.close();
}

} // namespace tarn::windows
