/*
 * Shows the rows of one client table in a grid above a block of edits bound to the same record
 * set, so moving in the grid changes what the edits show. The constructor builds the controls and
 * wires them, and the first query runs in firstShow. Buttons and keys are handed to one
 * EditProtocol, which calls back here to drop a pending change and to fill a new row. Search input
 * goes through a FilterBar, whose callback composes a statement that the protocol then reruns. On
 * closing, pending changes are dropped first, and only then is the current client offered to the
 * windows waiting for one.
 */
#include "clients_window.h"

#include "action_controls.h"
#include "client_pick.h"
#include "colors.h"
#include "db_combo_box.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_memo.h"
#include "db_text.h"
#include "filter_controls.h"
#include "focus_moves.h"
#include "guard.h"
#include "print_actions.h"
#include "session.h"
#include "shape.h"
#include "statements.h"
#include "window_registry.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace tarn::windows {

using namespace tarn::framework;
using session::guarded;
using widgets::GridColumn;

namespace {

const Font kAction{u"MS Sans Serif"_s, 8, true};
const Font kX{u"MS Sans Serif"_s, 10, true};

/// One edit of the detail block: its caption, field, where it stands and its tab stop.
struct Detail
{
    // Does more than label the control: its prefix decides which kind of control is built, and the
    // full name is the key by which the control is fetched again to connect its keys.
    QString name;
    QString caption;
    QString field;
    QRect at;
    QColor color;
    // Follows the order of data entry, not the order of the array. The account number sits after
    // "Lokal" in the array but has stop 6, right after the two combo boxes with 4 and 5. The
    // values 0 to 21 are each used once, and the notes memo takes 22, so a new field means
    // renumbering.
    int tab;
    // Left empty for the edits the window has no member for, such as the address and phone fields;
    // those are reached by name only.
    Binding bind{};
};

} // namespace

// The control pointers have no initial value in the header; they are filled by form().build.
// Everything that uses one, including the protocol and the filter bar that receive them, therefore
// has to stay below that call.
ClientsWindow::ClientsWindow(QWidget* parent) : RecordWindow(u"Stałe (Klienci)"_s, {1000, 550}, QFont(u"MS Sans Serif"_s, 8), parent)
{
    setHistoryRecords(&m_clients);
    setObjectName(u"To04"_s);
    m_clients.setConnection(&connection());
    // Only sets the text; nothing is read until firstShow opens the set. The first list is
    // therefore the whole table, without any search condition.
    m_clients.setCommandText(u"select * from klienci"_s);
    m_clientsSource.setDataSet(&m_clients);
    auto* ds = &m_clientsSource;
    const QColor blue = colors::blue;
    const QColor tip = colors::infoBackground();

    // clang-format off
    QList<Control> table{
        {.name = u"Label1"_s, .kind = Kind::Label, .at = {2, 1, 138, 13}, .caption = u"Szukaj wg"_s, .textColor = blue},
        {.name = u"ComboBox1"_s, .bind = &m_searchBy, .kind = Kind::FilterComboBox, .at = {2, 15, 138, 21}, .color = colors::lime},
        {.name = u"Label2"_s, .kind = Kind::Label, .at = {146, 1, 145, 13}, .caption = u"Szukany ciąg znaków"_s, .textColor = blue},
        {.name = u"Edit1"_s, .bind = &m_searchText, .kind = Kind::SearchEdit, .at = {146, 15, 145, 21}, .color = colors::lime},
        {.name = u"SpeedButton1"_s, .bind = &m_clearSearchButton, .kind = Kind::SpeedButton, .at = {297, 14, 23, 22}, .caption = u"X"_s, .textColor = colors::red, .font = kX},
        {.name = u"DBGrid1"_s, .bind = &m_clientsGrid, .kind = Kind::DBGrid, .at = {2, 42, 996, 170}, .source = ds, .color = colors::buttonFace(), .anchors = kAllSides, .readOnly = true},
    };
    // Each entry becomes two controls, a caption and a bound input. The same array is walked again
    // further down to connect the keys, so an edit added here gets its key handling without
    // another change.
    const Detail details[] = {
        {u"DBEdit1"_s, u"Pełna nazwa Klienta"_s, u"Pelna_nazwa"_s, {2, 230, 381, 21}, colors::lime, 0, &m_fullName},
        {u"DBEdit2"_s, u"Skrócona nazwa"_s, u"Skrocona_nazwa"_s, {389, 230, 200, 21}, colors::lime, 1, &m_shortName},
        {u"DBEdit3"_s, u"NIP"_s, u"Nip"_s, {595, 230, 110, 21}, tip, 2, &m_taxNumber},
        {u"DBEdit4"_s, u"Regon"_s, u"Regon"_s, {711, 230, 110, 21}, tip, 3, &m_regon},
        {u"DBComboBox1"_s, u"Dostawca"_s, u"Dostawca"_s, {827, 230, 80, 21}, tip, 4, &m_supplier},
        {u"DBComboBox2"_s, u"Odbiorca"_s, u"Odbiorca"_s, {913, 230, 80, 21}, tip, 5, &m_recipient},
        {u"DBEdit11"_s, u"Państwo"_s, u"Panstwo"_s, {2, 268, 200, 21}, tip, 7},
        {u"DBEdit12"_s, u"Województwo"_s, u"Wojewodztwo"_s, {208, 268, 200, 21}, tip, 8},
        {u"DBEdit13"_s, u"Powiat"_s, u"Powiat"_s, {414, 268, 200, 21}, tip, 18},
        {u"DBEdit14"_s, u"Gmina"_s, u"Gmina"_s, {620, 268, 200, 21}, tip, 21},
        {u"DBEdit15"_s, u"Kod"_s, u"Kod"_s, {2, 306, 70, 21}, tip, 9},
        {u"DBEdit16"_s, u"Miejscowość"_s, u"Miejscowosc"_s, {78, 306, 200, 21}, tip, 10},
        {u"DBEdit17"_s, u"Ulica"_s, u"Ulica"_s, {284, 306, 220, 21}, tip, 11},
        {u"DBEdit18"_s, u"Nr domu"_s, u"dom"_s, {510, 306, 50, 21}, tip, 12},
        {u"DBEdit19"_s, u"Lokal"_s, u"lokal"_s, {574, 306, 50, 21}, tip, 13},
        {u"DBEdit10"_s, u"Nr konta rozliczeń"_s, u"Nr_konta"_s, {630, 306, 300, 21}, colors::moneyGreen, 6},
        {u"DBEdit20"_s, u"Tel. 1"_s, u"Tel_1"_s, {2, 344, 145, 21}, tip, 14},
        {u"DBEdit21"_s, u"Tel. 2"_s, u"Tel_2"_s, {153, 344, 145, 21}, tip, 15},
        {u"DBEdit22"_s, u"Fax"_s, u"Fax"_s, {304, 344, 145, 21}, tip, 16},
        {u"DBEdit23"_s, u"XXXXX"_s, u"XXXXX"_s, {455, 344, 200, 21}, tip, 17},
        {u"DBEdit24"_s, u"www"_s, u"Www"_s, {2, 382, 300, 21}, tip, 19},
        {u"DBEdit25"_s, u"e-mail"_s, u"E_mail"_s, {308, 382, 300, 21}, tip, 20},
    };
    // clang-format on
    for (const Detail& d : details) {
        // The name prefix is the only sign that an entry is a list: "DBComboBox1" becomes a
        // DBComboBox, while "DBEdit3" becomes a DBEdit. A new entry named otherwise is built as a
        // plain edit.
        const bool list = d.name.startsWith(u"DBComboBox"_s);
        // The caption stands 14 above its input and is 13 high, which leaves a gap of one. For an
        // input at top 230 the caption starts at 216 and ends before 229. Rows of inputs need room
        // for this: those at 230 are 21 high and end at 251, and the captions of the row at 268
        // start at 254.
        table.append({.name = u"Label_"_s + d.name,
                      .kind = Kind::Label,
                      .at = {d.at.left(), d.at.top() - 14, d.at.width(), 13},
                      .caption = d.caption,
                      .textColor = blue,
                      .anchors = kBottomLeft});
        // Anchored to the bottom left, whereas the grid above is anchored on all sides: extra
        // window height goes to the grid and the detail block keeps its size below it.
        table.append({.name = d.name,
                      .bind = d.bind,
                      .kind = list ? Kind::DBComboBox : Kind::DBEdit,
                      .at = d.at,
                      .field = d.field,
                      .source = ds,
                      .color = d.color,
                      .tab = d.tab,
                      .anchors = kBottomLeft});
    }
    // clang-format off
    table.append({
        {.name = u"Label3"_s, .kind = Kind::Label, .at = {562, 306, 10, 21}, .caption = u"/"_s, .font = {u"MS Sans Serif"_s, 10, true}, .anchors = kBottomLeft},
        {.name = u"Label4"_s, .kind = Kind::Label, .at = {2, 406, 100, 13}, .caption = u"Uwagi:"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBMemo1"_s, .bind = &m_notes, .kind = Kind::DBMemo, .at = {2, 420, 773, 91}, .field = u"uwagi"_s, .source = ds, .tab = 22, .anchors = kBottomLeft},
        {.name = u"Shape1"_s, .bind = &m_indicator, .kind = Kind::Shape, .at = {3, 523, 20, 20}, .anchors = kBottomLeft},
        {.name = u"StaticText1"_s, .bind = &m_addAction, .kind = Kind::StaticText, .at = {28, 522, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText2"_s, .bind = &m_editAction, .kind = Kind::StaticText, .at = {111, 522, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText3"_s, .bind = &m_cancelAction, .kind = Kind::StaticText, .at = {194, 522, 77, 22}, .caption = u"Cofnij"_s, .textColor = colors::olive, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText4"_s, .bind = &m_confirmAction, .kind = Kind::StaticText, .at = {277, 522, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton9"_s, .bind = &m_printButton, .kind = Kind::SpeedButton, .at = {373, 522, 89, 22}, .caption = u"Drukuj"_s, .textColor = colors::fuchsia, .font = {u"Tahoma"_s, 9, true}, .anchors = kBottomLeft},
        {.name = u"DBText2"_s, .bind = &m_keyLabel, .kind = Kind::DBText, .at = {470, 524, 60, 17}, .field = u"LP"_s, .source = ds, .anchors = kBottomLeft, .visible = false},
    });
    // clang-format on
    form().build(table);

    // The text of the chosen item, not its index, is passed to clientsStatement, so rewording an
    // item changes what that function receives.
    m_searchBy->addItems({u"Pełna nazwa"_s, u"NIP"_s, u"Lp"_s});
    m_supplier->addItems({u"Tak"_s, u"Nie"_s});
    m_recipient->addItems({u"Nie"_s, u"Tak"_s});
    m_supplier->setFixedList(true);
    m_recipient->setFixedList(true);
    m_clientsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);

    const GridColumn base{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    auto column = [&](const QString& field, const QString& title, int width, const QColor& color,
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        // Works on a copy of the shared title style, so settings made for one column don't leak
        // into the next.
        GridColumn c = base;
        c.field = field;
        c.title = title;
        c.width = width;
        c.color = color;
        c.alignment = align;
        return c;
    };
    // Kept in its own variable because the helper has no parameter for a title background, which
    // this column alone sets.
    GridColumn lp = column(u"LP"_s, {}, 40, colors::white, Qt::AlignRight | Qt::AlignVCenter);
    lp.titleBackground = colors::fuchsia;
    const QColor tipCells = colors::infoBackground();
    m_clientsGrid->setColumns({lp, column(u"Pelna_nazwa"_s, u"Pełna nazwa firmy"_s, 301, colors::lime),
                         column(u"Skrocona_nazwa"_s, u"Skrócona nazwa"_s, 186, colors::lime),
                         column(u"Kod"_s, {}, -1, tipCells), column(u"Miejscowosc"_s, u"Miejscowość"_s, 165, tipCells),
                         column(u"Ulica"_s, {}, 179, tipCells),
                         column(u"dom"_s, {}, -1, tipCells, Qt::AlignRight | Qt::AlignVCenter),
                         column(u"lokal"_s, {}, -1, tipCells, Qt::AlignRight | Qt::AlignVCenter),
                         column(u"Tel_1"_s, u"Tel. 1"_s, 145, tipCells)});

    // Takes the current values of the control pointers, so it has to be created after the form is
    // built. Reconnect is the refresh step chosen here, and the search edit is passed along
    // because this window has one.
    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = m_indicator,
                                                                    .records = &m_clients,
                                                                    .keyLabel = m_keyLabel,
                                                                    .entry = m_fullName,
                                                                    .grid = m_clientsGrid,
                                                                    .search = m_searchText,
                                                                    .connection = &connection()},
                                                ProtocolSteps{.add = ProtocolSteps::Add::GreenFocusAppend,
                                                              .edit = ProtocolSteps::Edit::GreenFocusEdit,
                                                              .refresh = ProtocolSteps::Refresh::Reconnect,
                                                              .applyBatch = true,
                                                              .redAfterRefresh = true});
    // The protocol uses the same routine for giving up a change as closing() does, so both leave
    // the record set and the indicator in the same state.
    m_protocol->cancel = [this] { cancelPending(); };
    // Fills a newly added row. "Nie" matches an item of both combo boxes. The fields dt, Rabat and
    // Kara have no control in this window, so their starting values are set here and can't be
    // corrected on screen before the row is confirmed.
    m_protocol->initialValues = [this] {
        m_clients.setFieldValue(u"dt"_s, QDateTime::currentDateTime());
        m_clients.setFieldValue(u"Dostawca"_s, u"Nie"_s);
        m_clients.setFieldValue(u"Odbiorca"_s, u"Nie"_s);
        m_clients.setFieldValue(u"Rabat"_s, u"0"_s);
        m_clients.setFieldValue(u"Kara"_s, u"0"_s);
    };

    // Receives the protocol by reference, so the protocol must exist first and outlive the bar.
    // The member order in the header ensures this: m_bar is declared after m_protocol and is
    // therefore destroyed before it.
    m_bar = std::make_unique<FilterBar>(
        FilterBar::Parts{
            .searchBy = m_searchBy, .search = m_searchText, .clearSearch = m_clearSearchButton, .grid = m_clientsGrid, .keyLabel = m_keyLabel},
        *m_protocol, FilterBar::SearchKeys::OnEnter);
    m_bar->filterRun = [this] { applyFilter(); };

    connect(m_addAction, &StaticText::clicked, this, guarded([this] { add(); }));
    connect(m_editAction, &StaticText::clicked, this, guarded([this] { edit(); }));
    connect(m_cancelAction, &StaticText::clicked, this, guarded([this] { cancel(); }));
    connect(m_confirmAction, &StaticText::clicked, this, guarded([this] { confirm(); }));
    connect(m_printButton, &QAbstractButton::clicked, this, guarded([this] { print(); }));
    connect(m_clientsGrid, &widgets::DBGrid::keyDown, this, &ClientsWindow::keyDown);
    for (const Detail& d : details) {
        // The test passes over the entries that are not a DBEdit; the two combo boxes are
        // connected in the next loop.
        if (auto* edit = form().get<widgets::DBEdit>(d.name))
            connect(edit, &widgets::DBEdit::keyDown, this, &ClientsWindow::keyDown);
    }
    for (auto* list : {m_supplier, m_recipient})
        connect(list, &widgets::DBComboBox::keyDown, this, &ClientsWindow::keyDown);
    // Leaving the detail block for the grid gives up the pending change.
    auto cancelIfEditing = guarded([this] { m_protocol->cancelIfEditing(); });
    // Three signals share one handler because they cover different moves: focus arriving from
    // another control, and a change of column or a click while the grid already has the focus.
    connect(FocusMoves::watch(m_clientsGrid), &FocusMoves::entered, this, cancelIfEditing);
    connect(m_clientsGrid, &widgets::DBGrid::columnEntered, this, cancelIfEditing);
    connect(m_clientsGrid, &widgets::DBGrid::cellClicked, this, cancelIfEditing);
}

ClientsWindow::~ClientsWindow()
{
    // Has to run in the destructor body, while the members still exist. Child widgets left to
    // QWidget's own destructor would be deleted after m_clients and m_clientsSource, to which they
    // are bound, are gone.
    destroyControls();
}

void ClientsWindow::firstShow()
{
    move(0, 0);
    m_searchBy->setCurrentIndexQuietly(0);
    // The connection is closed before its string changes and the set is opened afterwards. The
    // store is read from the session at this moment, not when the window was constructed.
    connection().close();
    connection().setConnectionString(session::current().storeConnection);
    m_clients.open();
    m_clientsGrid->setFocus();
}

void ClientsWindow::closing()
{
    // Must precede the hand-back: with an edit still open, the name read from the record set could
    // be half-typed text rather than the stored one.
    cancelPending();
    handBackClient();
    session::registry::windowClosed(session::registry::kClients);
}

void ClientsWindow::handBackClient()
{
    namespace pick = session::clientPick;
    // The row that became current after the cancel; empty when there is none to hand back.
    const QString number = m_keyLabel->text();
    // The Task register is served first, so when both asked the focus ends in the Offers window.
    for (const int asking : {session::registry::kTaskRegister, session::registry::kOffers}) {
        // Asked, still open, and still adding or editing its row: only then is the name read.
        auto* receiver = pick::waitingReceiver(asking);
        // The null test comes first because the next one calls the receiver. The number doesn't
        // change during the loop, so when it is empty neither window gets an answer.
        if (!receiver || !receiver->canReceiveClient() || number.isEmpty())
            continue;
        // Number and name describe the same row: the label is bound to LP of the record set from
        // which the name is read.
        pick::answer(asking, *receiver, {number, m_clients.fieldValue(u"Pelna_nazwa"_s)});
    }
}

void ClientsWindow::applyFilter()
{
    // Compose first: a refused search text leaves the list as it was.
    const auto statement = clientsStatement(m_searchBy->currentText(), m_searchText->text());
    // With "NIP" chosen and 123 typed, the statement was composed from exactly those two texts.
    m_protocol->rerun(statement);
}

// Callable with nothing pending, as closing() does. The record being typed is given up first, then
// the changes held back for the batch, and the indicator is switched last, once nothing is left to
// confirm.
void ClientsWindow::cancelPending()
{
    m_clients.cancel();
    m_clients.cancelUpdates();
    m_protocol->setGreen(false);
}

void ClientsWindow::add()
{
    m_protocol->add();
}

void ClientsWindow::edit()
{
    m_protocol->edit();
}

// Serves the "Cofnij" label. It is not the protocol's cancel callback, which is cancelPending.
void ClientsWindow::cancel()
{
    m_protocol->cancelControl();
}

void ClientsWindow::confirm()
{
    m_protocol->confirm();
}

void ClientsWindow::print()
{
    reports::printClients(m_clients);
}

// Receives keys from the grid, the detail edits and the two combo boxes, so a shortcut acts alike
// in all of them. The notes memo is not connected to it.
void ClientsWindow::keyDown(QKeyEvent* event)
{
    m_protocol->keyDown(event);
}

} // namespace tarn::windows
