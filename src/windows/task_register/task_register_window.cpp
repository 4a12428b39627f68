/*
 * Builds the form over the rows of `lista_zadan` and connects its buttons, keys and filter
 * controls to two helpers: an EditProtocol for the steps of editing and a FilterBar for the period
 * and the search. Both helpers, the grid and the edit fields work on one record set, m_tasks. The
 * constructor only builds and connects; the tables are read in firstShow(), after the reconnect. A
 * filter run goes from the bar to applyFilter(), which composes a statement and hands it to the
 * protocol. A client comes back from the Clients window through receiveClient() and is written
 * into the pending row.
 */
#include "task_register_window.h"

#include "action_controls.h"
#include "colors.h"
#include "db_combo_box.h"
#include "db_date_edit.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "filter_controls.h"
#include "guard.h"
#include "print_actions.h"
#include "session.h"
#include "shape.h"
#include "statements.h"
#include "window_registry.h"

#include <QKeyEvent>
#include <QAbstractButton>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace tarn::windows {

using namespace tarn::framework;
using session::guarded;
using widgets::GridColumn;

namespace {
const Font kX{u"Tahoma"_s, 10, true};
const Font kAction{u"Arial Narrow"_s, 10, true};
} // namespace

// The order of the steps matters. The control pointers have no value until form().build() sets
// them through `.bind`, so nothing may touch a control before that. The protocol is made from
// those pointers, and the filter bar is given the protocol, so the bar comes after it.
TaskRegisterWindow::TaskRegisterWindow(QWidget* parent)
    : RecordWindow(u"Rejestr zleceń"_s, {1000, 461}, QFont(u"Tahoma"_s, 8), parent)
{
    setHistoryRecords(&m_tasks);
    setObjectName(u"To06"_s);
    // Both record sets, and the protocol further down, work over the window's one connection, so
    // firstShow() has a single connection to renew before it reads.
    m_tasks.setConnection(&connection());
    m_employees.setConnection(&connection());
    m_employees.setCommandText(u"select * from Klienci"_s);
    m_tasksSource.setDataSet(&m_tasks);
    m_employeesSource.setDataSet(&m_employees);
    // The grid and the bound fields below all get this same source, so they share one current
    // record: the fields show and edit the row on which the grid stands.
    auto* ds = &m_tasksSource;
    const QColor blue = colors::blue;
    const QColor tip = colors::infoBackground();

    // clang-format off
    form().build({
        {.name = u"Label1"_s, .kind = Kind::Label, .at = {2, 1, 40, 13}, .caption = u"Od"_s, .textColor = blue},
        {.name = u"DateTimePicker1"_s, .bind = &m_periodFrom, .kind = Kind::DatePicker, .at = {2, 15, 96, 21}},
        {.name = u"Label2"_s, .kind = Kind::Label, .at = {104, 1, 40, 13}, .caption = u"Do"_s, .textColor = blue},
        {.name = u"DateTimePicker2"_s, .bind = &m_periodTo, .kind = Kind::DatePicker, .at = {104, 16, 96, 21}},
        {.name = u"SpeedButton7"_s, .bind = &m_currentMonthButton, .kind = Kind::SpeedButton, .at = {206, 14, 23, 22}, .caption = u"X"_s, .textColor = colors::red, .font = kX},
        {.name = u"Label3"_s, .kind = Kind::Label, .at = {235, 1, 145, 13}, .caption = u"Szukaj wg"_s, .textColor = blue},
        {.name = u"ComboBox1"_s, .bind = &m_searchBy, .kind = Kind::FilterComboBox, .at = {235, 15, 145, 21}},
        {.name = u"Label4"_s, .kind = Kind::Label, .at = {386, 1, 175, 13}, .caption = u"Szuakny ciąg znaków "_s, .textColor = blue},
        {.name = u"Edit1"_s, .bind = &m_searchText, .kind = Kind::SearchEdit, .at = {386, 15, 175, 21}},
        {.name = u"SpeedButton8"_s, .bind = &m_clearSearchButton, .kind = Kind::SpeedButton, .at = {567, 14, 23, 22}, .caption = u"X"_s, .textColor = colors::red, .font = kX},
        {.name = u"DBGrid1"_s, .bind = &m_tasksGrid, .kind = Kind::DBGrid, .at = {2, 42, 999, 168}, .source = ds, .anchors = kAllSides},

        {.name = u"Label5"_s, .kind = Kind::Label, .at = {2, 217, 121, 14}, .caption = u"Data"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"JvDBDatePickerEdit1"_s, .bind = &m_registeredAt, .kind = Kind::DBDateEdit, .at = {2, 232, 121, 21}, .field = u"Dt"_s, .source = ds, .color = colors::yellow, .anchors = kBottomLeft, .readOnly = true},
        {.name = u"Label6"_s, .kind = Kind::Label, .at = {124, 217, 121, 14}, .caption = u"Z dnia"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"JvDBDatePickerEdit2"_s, .bind = &m_orderDate, .kind = Kind::DBDateEdit, .at = {124, 232, 121, 21}, .field = u"z_dnia"_s, .source = ds, .color = colors::yellow, .tab = 4, .anchors = kBottomLeft},
        {.name = u"Label7"_s, .kind = Kind::Label, .at = {251, 217, 121, 14}, .caption = u"Termin"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"JvDBDatePickerEdit3"_s, .bind = &m_dueDate, .kind = Kind::DBDateEdit, .at = {251, 232, 121, 21}, .field = u"na_dzien"_s, .source = ds, .color = colors::yellow, .tab = 5, .anchors = kBottomLeft},
        {.name = u"Label8"_s, .kind = Kind::Label, .at = {378, 217, 231, 14}, .caption = u"Odpowiedzialny"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBComboBox1"_s, .bind = &m_responsible, .kind = Kind::DBComboBox, .at = {378, 232, 231, 21}, .field = u"odpowiedzialny"_s, .source = ds, .tab = 0, .anchors = kBottomLeft},
        {.name = u"Label9"_s, .kind = Kind::Label, .at = {700, 217, 289, 14}, .caption = u"Klient"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit4"_s, .bind = &m_clientName, .kind = Kind::DBEdit, .at = {700, 232, 289, 21}, .field = u"nazwa_klienta"_s, .source = ds, .color = colors::lime, .anchors = kBottomLeft, .readOnly = true},
        {.name = u"SpeedButton6"_s, .bind = &m_pickClientButton, .kind = Kind::SpeedButton, .at = {800, 254, 49, 22}, .caption = u"Klient"_s, .textColor = blue, .font = {u"Tahoma"_s, 10, true, true}, .anchors = kBottomLeft},
        {.name = u"Label10"_s, .kind = Kind::Label, .at = {8, 258, 687, 14}, .caption = u"Temat"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit3"_s, .bind = &m_subject, .kind = Kind::DBEdit, .at = {8, 273, 687, 21}, .field = u"temat"_s, .source = ds, .tab = 1, .anchors = kBottomLeft},
        {.name = u"Label11"_s, .kind = Kind::Label, .at = {2, 298, 693, 14}, .caption = u"Opis zlecenia"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBRichEdit1"_s, .bind = &m_description, .kind = Kind::DBRichEdit, .at = {2, 313, 693, 120}, .field = u"notatka"_s, .source = ds, .font = {u"Tahoma"_s, 8}, .tab = 2, .anchors = kBottomLeft},

        {.name = u"Shape1"_s, .bind = &m_indicator, .kind = Kind::Shape, .at = {3, 439, 22, 22}, .anchors = kBottomLeft},
        {.name = u"SpeedButton1"_s, .bind = &m_addButton, .kind = Kind::SpeedButton, .at = {28, 439, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton2"_s, .bind = &m_editButton, .kind = Kind::SpeedButton, .at = {111, 439, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton3"_s, .bind = &m_cancelButton, .kind = Kind::SpeedButton, .at = {194, 439, 77, 22}, .caption = u"Anuluj"_s, .textColor = colors::olive, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton4"_s, .bind = &m_confirmButton, .kind = Kind::SpeedButton, .at = {277, 439, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton9"_s, .bind = &m_printButton, .kind = Kind::SpeedButton, .at = {373, 439, 89, 22}, .caption = u"Drukuj"_s, .textColor = colors::fuchsia, .font = {u"Tahoma"_s, 9, true}, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .bind = &m_keyLabel, .kind = Kind::DBText, .at = {470, 441, 60, 17}, .field = u"lp"_s, .source = ds, .anchors = kBottomLeft, .visible = false},
    });
    // clang-format on

    m_searchBy->makeEditable();
    // applyFilter() passes the text of this box, not its index, to taskRegisterStatement().
    // Rewording an item therefore changes what that function receives, and since the box is
    // editable it may also receive a text that is not in the list.
    m_searchBy->addItems({u"Lp"_s, u"Klient"_s, u"Temat"_s});
    // Both read-only fields stay out of the Tab order: the date takes no focus at all, the
    // client's name takes it from a mouse click only.
    m_registeredAt->setFocusPolicy(Qt::NoFocus);
    m_clientName->setFocusPolicy(Qt::ClickFocus);

    const GridColumn base{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    // A column starts as a copy of `base` and states only what differs. Where no colour is given,
    // as for `lp`, the default QColor is passed on, which is an invalid colour and so stands for
    // none.
    auto column = [&](const QString& field, const QString& caption, int width, const QColor& color = {},
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        GridColumn c = base;
        c.field = field;
        c.title = caption;
        c.width = width;
        c.color = color;
        c.alignment = align;
        return c;
    };
    m_tasksGrid->setTitleFont(u"Tahoma"_s, 8);
    m_tasksGrid->setColumns({column(u"lp"_s, {}, -1), column(u"status"_s, u"Status"_s, -1),
                             column(u"Dt"_s, u"data"_s, 101, colors::yellow, Qt::AlignCenter),
                             column(u"z_dnia"_s, u"Z dnia"_s, 101, colors::yellow, Qt::AlignCenter),
                             column(u"na_dzien"_s, u"Termin"_s, 101, colors::yellow, Qt::AlignCenter),
                             column(u"odpowiedzialny"_s, u"Odpowiedzialny"_s, 145, colors::lime),
                             column(u"temat"_s, u"Temat"_s, 401, colors::aqua),
                             column(u"id_klienta"_s, u"Id klienta"_s, -1)});

    // The parts are the controls and the record set the protocol works on; the steps pick the
    // variants of add, edit and refresh for this window. To change how adding or editing begins,
    // change the choice here, since add() and edit() only pass the call on.
    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = m_indicator,
                                                                    .records = &m_tasks,
                                                                    .keyLabel = m_keyLabel,
                                                                    .entry = m_responsible,
                                                                    .grid = m_tasksGrid,
                                                                    .search = m_searchText,
                                                                    .connection = &connection()},
                                                ProtocolSteps{.add = ProtocolSteps::Add::GreenFocusAppend,
                                                              .edit = ProtocolSteps::Edit::GreenFocusEdit,
                                                              .refresh = ProtocolSteps::Refresh::Reconnect});
    // When the protocol needs to cancel, it asks the window through this hook, and the window
    // answers with the protocol's own cancelRoutine().
    m_protocol->cancel = [this] { cancelPending(); };
    // Supplies what the user has no field to enter: the registration date is read-only on the
    // form, and the status has a grid column but no edit control. The date is stored with its time
    // of day.
    m_protocol->initialValues = [this] {
        m_tasks.setFieldValue(u"dt"_s, QDateTime::currentDateTime());
        m_tasks.setFieldValue(u"status"_s, u"Oczekujące"_s);
    };

    // The bar is declared after m_protocol in the header, so it is destroyed before the protocol
    // it was given. Keep the two members in that order.
    m_bar = std::make_unique<FilterBar>(FilterBar::Parts{.from = m_periodFrom,
                                                         .to = m_periodTo,
                                                         .currentMonth = m_currentMonthButton,
                                                         .searchBy = m_searchBy,
                                                         .search = m_searchText,
                                                         .clearSearch = m_clearSearchButton,
                                                         .grid = m_tasksGrid,
                                                         .keyLabel = m_keyLabel},
                                        *m_protocol, FilterBar::SearchKeys::OnEnter);
    // The bar finds out that the period has changed or a filter is due; these hooks say what this
    // window does then. The first refreshes the two strings that the second reads, so after a
    // change of date it has to run first, or the statement would still ask for the old period.
    m_bar->periodTexts = [this] { updatePeriodTexts(); };
    m_bar->filterRun = [this] { applyFilter(); };

    connect(m_addButton, &QAbstractButton::clicked, this, guarded([this] { add(); }));
    connect(m_editButton, &QAbstractButton::clicked, this, guarded([this] { edit(); }));
    connect(m_cancelButton, &QAbstractButton::clicked, this, guarded([this] { cancel(); }));
    connect(m_confirmButton, &QAbstractButton::clicked, this, guarded([this] { confirm(); }));
    connect(m_pickClientButton, &QAbstractButton::clicked, this, guarded([this] { pickClient(); }));
    connect(m_printButton, &QAbstractButton::clicked, this, guarded([this] { print(); }));
    // Keys from the grid and the fields connected here all end in one handler, which gives them to
    // the protocol. A new field takes part only when it is connected here too.
    connect(m_tasksGrid, &widgets::DBGrid::keyDown, this, &TaskRegisterWindow::keyDown);
    // DBDateEdit inherits this signal from DBEdit. The list in the loop needs pointers of one
    // type, so the plain DBEdit fields are connected separately below.
    for (auto* routed : {m_registeredAt, m_orderDate, m_dueDate})
        connect(routed, &widgets::DBEdit::keyDown, this, &TaskRegisterWindow::keyDown);
    connect(m_subject, &widgets::DBEdit::keyDown, this, &TaskRegisterWindow::keyDown);
    connect(m_clientName, &widgets::DBEdit::keyDown, this, &TaskRegisterWindow::keyDown);
    connect(m_responsible, &widgets::DBComboBox::keyDown, this, &TaskRegisterWindow::keyDown);
    // Deleting drops a pending row; the indicator must say so.
    connect(m_tasksGrid, &widgets::DBGrid::recordDeleted, this, guarded([this] { m_protocol->cancelIfEditing(); }));
}

TaskRegisterWindow::~TaskRegisterWindow()
{
    // The controls hold pointers to the data sources, which are members of this class. Members are
    // destroyed before the base class runs its destructor, so controls left to the base would
    // outlive the sources they point to.
    destroyControls();
}

void TaskRegisterWindow::firstShow()
{
    move(0, 0);
    // The pickers show the current month, but the window opens on every row: a filter run for the
    // month here would be read and thrown away at once.
    m_bar->showCurrentMonth();
    // Item 0 is "Lp". It is set without announcing a change, because a filter run started here
    // would come before the reconnect below.
    m_searchBy->setCurrentIndexQuietly(0);
    // Has to come before both reopen() calls, which read through this connection.
    reconnectToSessionStore();
    reopen(m_tasks, u"select * from lista_zadan"_s);
    reopen(m_employees, u"select * from pracownicy"_s);
    // The names are copied into the box's own list, so an employee added later is missing until
    // the window is created anew. With an empty table eof() is true at once and the list stays
    // empty.
    m_employees.first();
    while (!m_employees.eof()) {
        // An employee without a display name is listed as an empty line, not an error.
        m_responsible->addItem(m_employees.fieldText(u"pracownik"_s));
        m_employees.next();
    }
    m_tasksGrid->setFocus();
}

void TaskRegisterWindow::closing()
{
    // Frees the window's number in the registry, so that the next request to open it makes a new
    // window and does not try to raise this one.
    session::registry::windowClosed(session::registry::kTaskRegister);
}

// Turns the pickers' dates into the form the statement takes. The strings are a copy: they stay as
// they are until the next call, whatever the pickers show meanwhile.
void TaskRegisterWindow::updatePeriodTexts()
{
    m_periodFromText = periodText(m_periodFrom->date());
    m_periodToText = periodText(m_periodTo->date());
}

void TaskRegisterWindow::applyFilter()
{
    // Compose first: a refused search text leaves the list as it was.
    const auto statement =
        taskRegisterStatement(m_searchBy->currentText(), m_searchText->text(), m_periodFromText, m_periodToText);
    // The list is read again through the protocol and not with reopen() as in firstShow(), so the
    // object that keeps the editing state knows that the rows are being replaced.
    m_protocol->rerun(statement);
}

// This is the protocol's cancel hook. The "Anuluj" button takes the other way, through cancel()
// and cancelControl().
void TaskRegisterWindow::cancelPending()
{
    m_protocol->cancelRoutine();
}

// Like the methods around it, add() holds no condition of its own: whether a row may be started,
// edited or confirmed at this moment is left to the protocol.
void TaskRegisterWindow::add()
{
    m_protocol->add();
}

void TaskRegisterWindow::edit()
{
    m_protocol->edit();
}

void TaskRegisterWindow::cancel()
{
    m_protocol->cancelControl();
}

void TaskRegisterWindow::confirm()
{
    m_protocol->confirm();
}

void TaskRegisterWindow::pickClient()
{
    // Without a pending row there is nothing a picked client could be written into, so the click
    // does nothing.
    if (!m_protocol->isGreen())
        return;
    // The request is made before the window opens, so the Clients window already has a receiver
    // when it appears. The call does not wait for an answer; the client arrives later in
    // receiveClient().
    session::clientPick::request(*this);
    session::registry::openOrRaise(session::registry::kClients);
}

void TaskRegisterWindow::print()
{
    // The report is given the open record set and not a statement, so it gets the list as it was
    // last filtered.
    reports::printTaskRegister(m_tasks);
}

// Repeats the test of pickClient(), because the user may confirm or cancel the row between asking
// for a client and picking one.
bool TaskRegisterWindow::canReceiveClient() const
{
    return m_protocol->isGreen();
}

// Does not test the state itself: the caller has to ask canReceiveClient() first.
void TaskRegisterWindow::receiveClient(const session::PickedClient& client)
{
    // Only into the pending row: the user confirms or cancels it here.
    m_tasks.setFieldValue(u"id_klienta"_s, client.number);
    // Number and name are stored side by side in the order, so they must be set together. With
    // only one of them changed, the form would name one client while the row pointed to another.
    m_tasks.setFieldValue(u"nazwa_klienta"_s, client.fullName);
    activateWith(m_responsible);
}

void TaskRegisterWindow::keyDown(QKeyEvent* event)
{
    m_protocol->keyDown(event);
}

} // namespace tarn::windows
