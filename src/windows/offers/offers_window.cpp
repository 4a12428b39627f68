/*
 * Lists the rows of `oferty`, narrows them by period and search text, and edits one of them on two
 * tabs. A second record set, the employees, feeds the assignment list and is copied into the offer
 * before a post. The filter bar calls back to refresh the period texts and to run the filter,
 * whose statement goes to the edit protocol. That protocol also takes the editing buttons and
 * routed keys, and its green state decides whether a client can be picked for the pending row. The
 * first show opens both tables.
 */
#include "offers_window.h"

#include "action_controls.h"
#include "colors.h"
#include "db_combo_box.h"
#include "db_date_edit.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_lookup_combo_box.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "filter_controls.h"
#include "guard.h"
#include "print_actions.h"
#include "session.h"
#include "shape.h"
#include "statements.h"
#include "window_registry.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QKeyEvent>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace tarn::windows {

using namespace tarn::framework;
using session::guarded;
using widgets::GridColumn;

namespace {
const Font kX{u"Tahoma"_s, 10, true};
const Font kAction{u"Arial Narrow"_s, 10, true};
const Font kSmall{u"Tahoma"_s, 8};
// The size both tab forms are laid out against. The lowest button row starts at 351 and is 22
// high, so it ends at 373, just inside the 376.
const QSize kPage{989, 376};
} // namespace

// Works in a fixed order: record sets and sources, the tab control, the controls on each tab, then
// the protocol and the filter bar that point to those controls. The signals are connected last, so
// filling the combo boxes here cannot reach a handler of this window through them.
OffersWindow::OffersWindow(QWidget* parent) : RecordWindow(u"Oferty"_s, {1000, 500}, QFont(u"Tahoma"_s, 10), parent)
{
    setHistoryRecords(&m_offers);
    setObjectName(u"To03"_s);
    m_offers.setConnection(&connection());
    m_employees.setConnection(&connection());
    m_offersSource.setDataSet(&m_offers);
    // A source of its own for the employees lets the lookup list and the hidden number label
    // follow the employee row, independently of the offer that the other controls show.
    m_employeesSource.setDataSet(&m_employees);
    auto* ds = &m_offersSource;
    const QColor blue = colors::blue;
    const QColor tip = colors::infoBackground();

    // Only the tab control belongs to the window's own form; everything else sits on the two
    // pages, each with its own layout.
    form().build({{.name = u"PageControl1"_s,
                   .bind = &m_pages,
                   .kind = Kind::PageControl,
                   .at = {0, 0, 997, 407},
                   .anchors = kAllSides}});
    // The pages start without a parent. addTab() below hands them to the tab widget, which then
    // owns them.
    auto* list = new QWidget;
    list->setObjectName(u"TabSheet1"_s);
    auto* details = new QWidget;
    details->setObjectName(u"TabSheet2"_s);
    // Positions in these two forms count from the page's corner, not from the window's.
    auto* listForm = new FormLayout(list, kPage, QFont(u"Tahoma"_s, 10));
    auto* detailsForm = new FormLayout(details, kPage, QFont(u"Tahoma"_s, 10));

    // clang-format off
    listForm->build({
        {.name = u"Label1"_s, .kind = Kind::Label, .at = {3, 3, 40, 14}, .caption = u"Od"_s, .textColor = blue, .font = kSmall},
        {.name = u"DateTimePicker1"_s, .bind = &m_periodFrom, .kind = Kind::DatePicker, .at = {3, 18, 96, 21}},
        {.name = u"Label2"_s, .kind = Kind::Label, .at = {104, 1, 40, 14}, .caption = u"Do"_s, .textColor = blue, .font = kSmall},
        {.name = u"DateTimePicker2"_s, .bind = &m_periodTo, .kind = Kind::DatePicker, .at = {104, 15, 96, 21}},
        {.name = u"SpeedButton7"_s, .bind = &m_currentMonthButton, .kind = Kind::SpeedButton, .at = {206, 14, 23, 22}, .caption = u"X"_s, .textColor = colors::red, .font = kX},
        {.name = u"Label3"_s, .kind = Kind::Label, .at = {235, 1, 145, 14}, .caption = u"Szukaj wg"_s, .textColor = blue, .font = kSmall},
        {.name = u"ComboBox1"_s, .bind = &m_searchBy, .kind = Kind::FilterComboBox, .at = {235, 15, 145, 21}},
        {.name = u"Label4"_s, .kind = Kind::Label, .at = {386, 1, 175, 14}, .caption = u"Szuakny ciąg znaków "_s, .textColor = blue, .font = kSmall},
        {.name = u"Edit1"_s, .bind = &m_searchText, .kind = Kind::SearchEdit, .at = {386, 15, 175, 21}},
        {.name = u"SpeedButton8"_s, .bind = &m_clearSearchButton, .kind = Kind::SpeedButton, .at = {567, 14, 23, 22}, .caption = u"X"_s, .textColor = colors::red, .font = kX},
        {.name = u"DBGrid1"_s, .bind = &m_offersGrid, .kind = Kind::DBGrid, .at = {2, 42, 989, 207}, .source = ds, .anchors = kAllSides},

        {.name = u"Label5"_s, .kind = Kind::Label, .at = {2, 259, 38, 17}, .caption = u"Lp"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBText2"_s, .bind = &m_number, .kind = Kind::DBText, .at = {2, 277, 38, 17}, .field = u"lp"_s, .source = ds, .color = tip, .anchors = kBottomLeft},
        {.name = u"Label6"_s, .kind = Kind::Label, .at = {43, 262, 121, 14}, .caption = u"Z dnia"_s, .color = tip, .textColor = blue, .font = kSmall, .anchors = kBottomLeft},
        {.name = u"JvDBDatePickerEdit2"_s, .bind = &m_offerDate, .kind = Kind::DBDateEdit, .at = {43, 277, 121, 24}, .field = u"z_dnia"_s, .source = ds, .color = colors::yellow, .tab = 1, .anchors = kBottomLeft},
        {.name = u"Label7"_s, .kind = Kind::Label, .at = {174, 262, 120, 14}, .caption = u"Termin"_s, .color = tip, .textColor = blue, .font = kSmall, .anchors = kBottomLeft},
        {.name = u"JvDBDatePickerEdit3"_s, .bind = &m_dueDate, .kind = Kind::DBDateEdit, .at = {174, 277, 120, 24}, .field = u"na_dzien"_s, .source = ds, .color = colors::yellow, .tab = 2, .anchors = kBottomLeft},
        {.name = u"Label8"_s, .kind = Kind::Label, .at = {307, 259, 402, 17}, .caption = u"Klient"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit1"_s, .bind = &m_clientName, .kind = Kind::DBEdit, .at = {307, 277, 402, 24}, .field = u"nazwa_klienta"_s, .source = ds, .color = colors::lime, .tab = 3, .anchors = kBottomLeft},
        {.name = u"SpeedButton5"_s, .bind = &m_pickClientButton, .kind = Kind::SpeedButton, .at = {715, 277, 23, 22}, .caption = u"?"_s, .textColor = colors::green, .font = {u"Times New Roman"_s, 12, true}, .anchors = kBottomLeft},
        {.name = u"Label9"_s, .kind = Kind::Label, .at = {744, 259, 237, 17}, .caption = u"Przydzielony pracownik"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBLookupComboBox1"_s, .bind = &m_assignedEmployee, .kind = Kind::DBLookup, .at = {744, 277, 237, 24}, .field = u"pracownik"_s, .source = ds, .color = colors::skyBlue, .tab = 4, .anchors = kBottomLeft},
        {.name = u"Label10"_s, .kind = Kind::Label, .at = {3, 303, 741, 17}, .caption = u"Temat Oferty"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit2"_s, .bind = &m_subject, .kind = Kind::DBEdit, .at = {3, 321, 741, 24}, .field = u"temat_oferty"_s, .source = ds, .color = tip, .tab = 5, .anchors = kBottomLeft},
        {.name = u"Label11"_s, .kind = Kind::Label, .at = {756, 303, 145, 17}, .caption = u"Status"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBComboBox1"_s, .bind = &m_status, .kind = Kind::DBComboBox, .at = {756, 321, 145, 24}, .field = u"status"_s, .source = ds, .color = colors::moneyGreen, .tab = 6, .anchors = kBottomLeft},

        {.name = u"Shape1"_s, .bind = &m_indicator, .kind = Kind::Shape, .at = {3, 351, 22, 22}, .anchors = kBottomLeft},
        {.name = u"SpeedButton1"_s, .bind = &m_addButton, .kind = Kind::SpeedButton, .at = {31, 351, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton2"_s, .bind = &m_editButton, .kind = Kind::SpeedButton, .at = {111, 351, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton3"_s, .bind = &m_cancelButton, .kind = Kind::SpeedButton, .at = {194, 351, 77, 22}, .caption = u"Anuluj"_s, .textColor = colors::olive, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton4"_s, .bind = &m_confirmButton, .kind = Kind::SpeedButton, .at = {277, 351, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton9"_s, .bind = &m_printButton, .kind = Kind::SpeedButton, .at = {373, 351, 89, 22}, .caption = u"Drukuj"_s, .textColor = colors::fuchsia, .font = {u"Tahoma"_s, 9, true}, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .bind = &m_keyLabel, .kind = Kind::DBText, .at = {470, 353, 60, 17}, .field = u"lp"_s, .source = ds, .anchors = kBottomLeft, .visible = false},
        {.name = u"DBText3"_s, .bind = &m_employeeNumber, .kind = Kind::DBText, .at = {540, 353, 60, 17}, .field = u"lp"_s, .source = &m_employeesSource, .anchors = kBottomLeft, .visible = false},
    });
    // The description is bound to the same source as the list tab, so it belongs to the offer
    // current in the grid, and an edit begun on one tab carries over to the other.
    detailsForm->build({
        {.name = u"DBRichEdit1"_s, .bind = &m_description, .kind = Kind::DBRichEdit, .at = {0, 0, 989, 342}, .field = u"opis_oferty"_s, .source = ds, .color = tip, .tab = 0, .anchors = kAllSides},
        {.name = u"SpeedButton6"_s, .bind = &m_clearDescriptionButton, .kind = Kind::SpeedButton, .at = {448, 348, 81, 22}, .caption = u"Wyczysść"_s, .textColor = colors::red, .font = kX, .anchors = kBottomLeft},
    });
    // clang-format on
    m_pages->addTab(list, u"Lista ofert"_s);
    m_pages->addTab(details, u"Szczegóły"_s);

    // An editable box can hold text that is none of the items; applyFilter() passes it on as it
    // stands.
    m_searchBy->makeEditable();
    // These captions are more than labels: applyFilter() passes the current text to
    // offersStatement() to say what to search by. Changing one here means changing what that
    // function compares with.
    m_searchBy->addItems({u"Lp"_s, u"Klient"_s, u"Temat"_s});
    m_status->addItems({u"Oczekujące"_s, u"Przydzielone"_s, u"W realizacji"_s, u"Zakończone"_s});
    // Key and list field are both `pracownik`, so the lookup stores the employee's name in the
    // offer, not a number. The number is written separately by copyAssignedEmployee().
    m_assignedEmployee->setListSource(&m_employeesSource);
    m_assignedEmployee->setKeyField(u"pracownik"_s);
    m_assignedEmployee->setListField(u"pracownik"_s);
    m_number->setAlignment(Qt::AlignCenter);

    const GridColumn base{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    // Fills a copy of the shared title settings. `dt` and `id_autora` are passed with an empty
    // title and `visible` false, so they are columns of the grid without being shown.
    auto column = [&](const QString& field, const QString& title, int width, const QColor& color, bool visible = true) {
        GridColumn c = base;
        c.field = field;
        c.title = title;
        c.width = width;
        c.color = color;
        c.visible = visible;
        return c;
    };
    m_offersGrid->setTitleFont(u"Times New Roman"_s, 10);
    m_offersGrid->setColumns(
        {column(u"lp"_s, u"Lp"_s, 45, tip), column(u"dt"_s, {}, -1, {}, false),
         column(u"z_dnia"_s, u"Z dnia"_s, 77, colors::yellow), column(u"na_dzien"_s, u"Na dzien"_s, 77, colors::yellow),
         column(u"id_autora"_s, {}, -1, {}, false), column(u"autor"_s, u"Wprowadził"_s, 121, colors::lime),
         column(u"temat_oferty"_s, u"Temat"_s, 201, colors::aqua),
         column(u"pracownik"_s, u"P.Pracownik"_s, 101, colors::skyBlue),
         column(u"nazwa_klienta"_s, u"Klient"_s, 401, colors::lime),
         column(u"status"_s, u"Status"_s, 77, colors::moneyGreen)});

    // Made after both forms are built, since the parts are pointers to controls on the first tab.
    // Entry starts at the client's name. The search edit is among the parts here because this list
    // can be filtered.
    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = m_indicator,
                                                                    .records = &m_offers,
                                                                    .keyLabel = m_keyLabel,
                                                                    .entry = m_clientName,
                                                                    .grid = m_offersGrid,
                                                                    .search = m_searchText,
                                                                    .connection = &connection()},
                                                ProtocolSteps{.add = ProtocolSteps::Add::GreenAppend,
                                                              .edit = ProtocolSteps::Edit::GreenEditFocus,
                                                              .refresh = ProtocolSteps::Refresh::Reopen});
    m_protocol->cancel = [this] { cancelPending(); };
    // Stamps the row with the present time and the person logged in to the session. None of the
    // three fields has an entry control on the form, so this hook is where they get their values.
    m_protocol->initialValues = [this] {
        m_offers.setFieldValue(u"dt"_s, QDateTime::currentDateTime());
        m_offers.setFieldValue(u"autor"_s, session::current().employeeName);
        m_offers.setFieldValue(u"id_autora"_s, session::current().employeeId);
    };
    // Copying this late means the employee stored is the one the list shows at confirmation,
    // however often the choice changed before. The hook returns true in every case and so does not
    // hold back a post.
    m_protocol->beforePost = [this] {
        copyAssignedEmployee();
        return true;
    };

    // The bar is given the protocol by reference, so the protocol must exist first. The class
    // declares `m_bar` after `m_protocol`, which makes the bar go first on destruction; keep that
    // order.
    m_bar = std::make_unique<FilterBar>(FilterBar::Parts{.from = m_periodFrom,
                                                         .to = m_periodTo,
                                                         .currentMonth = m_currentMonthButton,
                                                         .searchBy = m_searchBy,
                                                         .search = m_searchText,
                                                         .clearSearch = m_clearSearchButton,
                                                         .grid = m_offersGrid,
                                                         .keyLabel = m_keyLabel},
                                        *m_protocol, FilterBar::SearchKeys::EveryKey);
    // applyFilter() reads the two stored texts and not the pickers, so a changed period counts
    // only once this hook has run.
    m_bar->periodTexts = [this] { updatePeriodTexts(); };
    m_bar->filterRun = [this] { applyFilter(); };

    connect(m_addButton, &QAbstractButton::clicked, this, guarded([this] { add(); }));
    connect(m_editButton, &QAbstractButton::clicked, this, guarded([this] { edit(); }));
    connect(m_cancelButton, &QAbstractButton::clicked, this, guarded([this] { cancel(); }));
    connect(m_confirmButton, &QAbstractButton::clicked, this, guarded([this] { confirm(); }));
    connect(m_pickClientButton, &QAbstractButton::clicked, this, guarded([this] { pickClient(); }));
    connect(m_clearDescriptionButton, &QAbstractButton::clicked, this, guarded([this] { clearDescription(); }));
    connect(m_printButton, &QAbstractButton::clicked, this, guarded([this] { print(); }));
    connect(m_offersGrid, &widgets::DBGrid::keyDown, this, &OffersWindow::keyDown);
    // Two loops because a braced list in a range-based for needs elements of one type, and the
    // date edits and plain edits have different pointer types. Both still connect through the
    // keyDown signal of DBEdit.
    for (auto* routed : {m_offerDate, m_dueDate})
        connect(routed, &widgets::DBEdit::keyDown, this, &OffersWindow::keyDown);
    for (auto* routed : {m_clientName, m_subject})
        connect(routed, &widgets::DBEdit::keyDown, this, &OffersWindow::keyDown);
    connect(m_assignedEmployee, &widgets::DBLookupComboBox::keyDown, this, &OffersWindow::keyDown);
    connect(m_status, &widgets::DBComboBox::keyDown, this, &OffersWindow::keyDown);
    // Deleting drops a pending row; the indicator must say so.
    connect(m_offersGrid, &widgets::DBGrid::recordDeleted, this, guarded([this] { m_protocol->cancelIfEditing(); }));
}

OffersWindow::~OffersWindow()
{
    // Done here and not left to the base class: the record sets and sources are members and are
    // destroyed after this body, so the controls bound to them go first.
    destroyControls();
}

// Sets up the filter controls before any table is open, then reconnects, and only then reads the
// offers and the employees.
void OffersWindow::firstShow()
{
    move(0, 0);
    m_pages->setCurrentIndex(0);
    // The pickers show the current month, but the window opens on every row: a filter run for the
    // month here would be read and thrown away at once.
    m_bar->showCurrentMonth();
    // Selects "Lp". The quiet setter is used because no filter run is wanted before the offers are
    // opened below.
    m_searchBy->setCurrentIndexQuietly(0);
    reconnectToSessionStore();
    reopen(m_offers, u"select * from oferty"_s);
    // The assignment list draws its rows from this set, and copyAssignedEmployee() does nothing
    // unless it is active.
    reopen(m_employees, u"select * from pracownicy"_s);
    m_offersGrid->setFocus();
}

void OffersWindow::closing()
{
    session::registry::windowClosed(session::registry::kOffers);
}

// Keeps the period as text in the form periodText() gives, ready for offersStatement(). Called by
// the filter bar through its `periodTexts` hook.
void OffersWindow::updatePeriodTexts()
{
    m_periodFromText = periodText(m_periodFrom->date());
    m_periodToText = periodText(m_periodTo->date());
}

void OffersWindow::applyFilter()
{
    // Compose first: a refused search text leaves the list as it was. A search-by text that is none
    // of the items keeps the statement in force, so the list is never left closed.
    const auto statement =
        offersStatement(m_searchBy->currentText(), m_searchText->text(), m_periodFromText, m_periodToText);
    // Goes through the protocol and not straight to `m_offers`, so running a filter and editing a
    // row stay under one control.
    m_protocol->rerun(statement);
}

// The protocol's `cancel` hook: its own routine first, then the focus back to the list. The cancel
// button does not come here directly but calls cancelControl().
void OffersWindow::cancelPending()
{
    m_protocol->cancelRoutine();
    m_offersGrid->setFocus();
}

// Runs before a post and writes the employee's name and number from one and the same row, so the
// two fields of the offer agree. It moves the employees' current record as a side effect.
void OffersWindow::copyAssignedEmployee()
{
    // The employee the lookup list shows for this offer; with none shown the offer keeps its own.
    const int shown = m_assignedEmployee->currentIndex();
    // The index is -1 when no item is selected. Without this check it would become record number 0
    // below.
    if (shown < 0 || !m_employees.isActive())
        return;
    // List positions count from 0 and record numbers from 1, so the first item is record 1 and the
    // item at index 4 is record 5. This holds only while the list shows the employees in the order
    // of the record set, with none left out.
    m_employees.setRecNo(shown + 1);
    m_offers.setFieldValue(u"pracownik"_s, m_employees.fieldValue(u"pracownik"_s));
    // The hidden label is bound to the employees' source, so its text is the `lp` of the row just
    // moved to. Read before setRecNo(), it could give the number of another employee.
    m_offers.setFieldValue(u"id_pracownika"_s, m_employeeNumber->text());
}

void OffersWindow::add()
{
    m_protocol->add();
}

void OffersWindow::edit()
{
    m_protocol->edit();
}

void OffersWindow::cancel()
{
    m_protocol->cancelControl();
}

void OffersWindow::confirm()
{
    m_protocol->confirm();
}

// Starts a round trip: this window registers as the receiver, the clients window comes up, and the
// choice returns through receiveClient(). Outside a pending add or edit there is no row to put a
// client into, so nothing happens.
void OffersWindow::pickClient()
{
    if (!m_protocol->isGreen())
        return;
    // The request comes before the clients window is opened or raised, so that window finds a
    // receiver waiting from the start.
    session::clientPick::request(*this);
    session::registry::openOrRaise(session::registry::kClients);
}

void OffersWindow::clearDescription()
{
    m_description->clearField();
}

// The report gets the record set the grid shows, so a filter in force narrows the printout as
// well.
void OffersWindow::print()
{
    reports::printOffers(m_offers);
}

// The same test as in pickClient(), made a second time because the row may have been confirmed or
// cancelled while the clients window was open.
bool OffersWindow::canReceiveClient() const
{
    return m_protocol->isGreen();
}

// Expects canReceiveClient() to hold and does not test it again. Number and name are written
// together so that they describe the same client; the edit on the form shows only the name.
void OffersWindow::receiveClient(const session::PickedClient& client)
{
    // Only into the pending row: the user confirms or cancels it here.
    m_offers.setFieldValue(u"id_klienta"_s, client.number);
    m_offers.setFieldValue(u"nazwa_klienta"_s, client.fullName);
    // The assigned employee follows the client in the tab order, 4 after 3, so entry goes on where
    // it would after typing the name by hand.
    activateWith(m_assignedEmployee);
}

void OffersWindow::keyDown(QKeyEvent* event)
{
    m_protocol->keyDown(event);
}

} // namespace tarn::windows
