/*
 * Shows one group of dictionary entries at a time in a grid, with edits bound to the same record
 * set. The text of the group list drives everything: it selects the rows shown, the rows searched
 * for a duplicate name and the group written into a new entry. Adding, editing and confirming run
 * through an EditProtocol, which calls back here to cancel, to fill a new row and to check the
 * name before a post. That check walks a second record set, so the row current in the grid stays
 * where it is while it searches.
 */
#include "dictionaries_window.h"

#include "action_controls.h"
#include "colors.h"
#include "db_combo_box.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "filter_controls.h"
#include "focus_moves.h"
#include "guard.h"
#include "prompt.h"
#include "session.h"
#include "shape.h"
#include "statements.h"
#include "window_registry.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace tarn::windows {

using namespace tarn::framework;
using session::guarded;
using widgets::GridColumn;

namespace {
// Shared by the plain and the formatted name, so both are shown in the same typeface and size.
const Font kTimes{u"Times New Roman"_s, 12};
const Font kAction{u"Tahoma"_s, 10};
} // namespace

DictionariesWindow::DictionariesWindow(QWidget* parent)
    : RecordWindow(u"Słowniki"_s, {1000, 411}, QFont(u"Tahoma"_s, 8), parent)
{
    setHistoryRecords(&m_entries);
    setObjectName(u"To02"_s);
    m_entries.setConnection(&connection());
    // Uses the same connection as the list but gets no data source, so walking it moves no control
    // on the screen.
    m_nameCheck.setConnection(&connection());
    m_entriesSource.setDataSet(&m_entries);
    auto* ds = &m_entriesSource;
    const QColor blue = colors::blue;

    // clang-format off
    form().build({
        {.name = u"Label1"_s, .kind = Kind::Label, .at = {8, 4, 60, 14}, .caption = u"Grupa"_s, .textColor = blue},
        {.name = u"ComboBox1"_s, .bind = &m_group, .kind = Kind::FilterComboBox, .at = {8, 19, 201, 21}},
        {.name = u"DBGrid1"_s, .bind = &m_entriesGrid, .kind = Kind::DBGrid, .at = {2, 46, 996, 210}, .source = ds, .color = colors::buttonFace(), .anchors = kAllSides, .readOnly = true},
        {.name = u"Label2"_s, .kind = Kind::Label, .at = {8, 262, 60, 14}, .caption = u"Grupa"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit1"_s, .bind = &m_groupEdit, .kind = Kind::DBEdit, .at = {8, 278, 201, 26}, .field = u"Grupa"_s, .source = ds, .color = colors::aqua, .tab = 2, .anchors = kBottomLeft, .readOnly = true},
        {.name = u"Label3"_s, .kind = Kind::Label, .at = {216, 262, 60, 14}, .caption = u"Nazwa"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit2"_s, .bind = &m_name, .kind = Kind::DBEdit, .at = {216, 278, 380, 26}, .field = u"Nazwa"_s, .source = ds, .color = colors::lime, .font = kTimes, .tab = 3, .anchors = kBottomLeft},
        {.name = u"DBRichEdit1"_s, .bind = &m_formattedName, .kind = Kind::DBRichEdit, .at = {620, 262, 376, 86}, .field = u"nazwa_utf"_s, .source = ds, .font = kTimes, .tab = 4, .anchors = kBottomLeft},
        {.name = u"Label4"_s, .kind = Kind::Label, .at = {8, 310, 60, 14}, .caption = u"Aktywna"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBComboBox1"_s, .bind = &m_active, .kind = Kind::DBComboBox, .at = {8, 326, 70, 21}, .field = u"aktywna"_s, .source = ds, .tab = 5, .anchors = kBottomLeft},
        {.name = u"Label5"_s, .kind = Kind::Label, .at = {84, 310, 80, 14}, .caption = u"Krótki opis"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit3"_s, .bind = &m_shortDescription, .kind = Kind::DBEdit, .at = {84, 326, 526, 21}, .field = u"krotki_opis"_s, .source = ds, .color = colors::lime, .tab = 10, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .bind = &m_key, .kind = Kind::DBText, .at = {620, 384, 60, 17}, .field = u"LP"_s, .source = ds, .anchors = kBottomLeft, .visible = false},
        {.name = u"Shape1"_s, .bind = &m_indicator, .kind = Kind::Shape, .at = {3, 382, 22, 22}, .anchors = kBottomLeft},
        {.name = u"StaticText2"_s, .bind = &m_addButton, .kind = Kind::StaticText, .at = {28, 382, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText3"_s, .bind = &m_editButton, .kind = Kind::StaticText, .at = {111, 382, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText4"_s, .bind = &m_cancelButton, .kind = Kind::StaticText, .at = {194, 382, 77, 22}, .caption = u"Cofnij"_s, .textColor = colors::olive, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText5"_s, .bind = &m_confirmButton, .kind = Kind::StaticText, .at = {277, 382, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
    });
    // clang-format on

    m_group->addItems({u"Jm"_s, u"Komórka zakładowa"_s}); // sorted
    m_active->addItems({u"Tak"_s, u"Nie"_s});
    m_entriesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    const GridColumn title{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    auto column = [&](const QString& field, const QColor& color, int width, bool visible = true,
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        // Starts from a copy of the common title style; the defaults of the last two parameters
        // stand for a visible, left-aligned column.
        GridColumn c = title;
        c.field = field;
        c.color = color;
        c.width = width;
        c.visible = visible;
        c.alignment = align;
        return c;
    };
    // The first three columns are visible; the other seven pass false for visibility and are
    // present in the grid without being shown.
    m_entriesGrid->setColumns({column(u"Grupa"_s, colors::aqua, 121), column(u"Nazwa"_s, colors::lime, 401),
                               column(u"aktywna"_s, {}, 65, true, Qt::AlignCenter), column(u"dt"_s, {}, -1, false),
                               column(u"LP"_s, {}, -1, false), column(u"Nr"_s, {}, -1, false),
                               column(u"Blokada"_s, {}, -1, false), column(u"Id_okna"_s, {}, -1, false),
                               column(u"Id_uzytkownika"_s, {}, -1, false), column(u"symbol"_s, {}, -1, false)});

    // There is no search edit here, so that part is null and no FilterBar is created; the group
    // list is connected to the filter directly. The control pointers are copied, which is why this
    // stands after the form is built.
    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = m_indicator,
                                                                    .records = &m_entries,
                                                                    .keyLabel = m_key,
                                                                    .entry = m_name,
                                                                    .grid = m_entriesGrid,
                                                                    .search = nullptr,
                                                                    .connection = &connection()},
                                                ProtocolSteps{.add = ProtocolSteps::Add::FocusGreenAppend,
                                                              .edit = ProtocolSteps::Edit::GreenEditFocus,
                                                              .refresh = ProtocolSteps::Refresh::None,
                                                              .applyBatch = true});
    // Leads back into the protocol through cancelRoutine. That routine must therefore not call
    // this callback, or the two would call each other without end.
    m_protocol->cancel = [this] { cancelEditing(); };
    m_protocol->initialValues = [this] {
        // The group edit is read-only, so this is where a new entry gets its group. With "Jm" in
        // the list the entry is stored under "Jm", the group that is on screen and that nameIsFree
        // searches.
        m_entries.setFieldValue(u"grupa"_s, m_group->currentText());
        m_entries.setFieldValue(u"aktywna"_s, u"Tak"_s);
    };
    // When this returns false, the entry has already been cancelled by nameIsFree, so there is
    // nothing left to post.
    m_protocol->beforePost = [this] { return nameIsFree(); };

    connect(m_addButton, &StaticText::clicked, this, guarded([this] { add(); }));
    connect(m_editButton, &StaticText::clicked, this, guarded([this] { edit(); }));
    connect(m_cancelButton, &StaticText::clicked, this, guarded([this] { cancel(); }));
    connect(m_confirmButton, &StaticText::clicked, this, guarded([this] { confirm(); }));
    // Closing the drop-down reruns the list and moves the focus to the grid. A key released in the
    // group list only reruns it, so the user can go on through the groups with the keyboard.
    connect(m_group, &FilterComboBox::closedUp, this, guarded([this] { groupChosen(); }));
    connect(m_group, &FilterComboBox::keyUp, this, guarded([this] { applyFilter(); }));
    // Clicking or entering the grid runs the cancel routine without first asking whether an edit
    // is open. The setFocus calls in firstShow and groupChosen can trigger it too, so it has to be
    // harmless when nothing is pending.
    connect(m_entriesGrid, &widgets::DBGrid::cellClicked, this, guarded([this] { cancelEditing(); }));
    connect(FocusMoves::watch(m_entriesGrid), &FocusMoves::entered, this, guarded([this] { cancelEditing(); }));
    for (auto* routed : {m_groupEdit, m_name, m_shortDescription})
        connect(routed, &widgets::DBEdit::keyDown, this, &DictionariesWindow::keyDown);
    connect(m_entriesGrid, &widgets::DBGrid::keyDown, this, &DictionariesWindow::keyDown);
    connect(m_formattedName, &widgets::DBRichEdit::keyDown, this, &DictionariesWindow::keyDown);
    connect(m_active, &widgets::DBComboBox::keyDown, this, &DictionariesWindow::keyDown);
}

DictionariesWindow::~DictionariesWindow()
{
    // Removes the controls while the record sets and the data source are still alive; as child
    // widgets they would otherwise go only in the base class destructor, after those members.
    destroyControls();
}

void DictionariesWindow::firstShow()
{
    move(0, 0);
    // Has to come before the statement is composed, because that reads the text of the chosen
    // group.
    m_group->setCurrentIndexQuietly(0);
    // The constructor gave the record sets a connection but no statement, so the store is settled
    // here before the first query runs.
    reconnectToSessionStore();
    reopen(m_entries, dictionaryStatement(m_group->currentText()));
    m_entriesGrid->setFocus();
}

void DictionariesWindow::closing()
{
    session::registry::windowClosed(session::registry::kDictionaries);
}

void DictionariesWindow::applyFilter()
{
    // Reruns through the protocol, since an edit may be under way when the group changes;
    // firstShow can reopen the set directly because none has begun.
    m_protocol->rerun(dictionaryStatement(m_group->currentText()));
}

void DictionariesWindow::cancelEditing()
{
    m_protocol->cancelRoutine();
}

void DictionariesWindow::add()
{
    m_protocol->add();
}

void DictionariesWindow::edit()
{
    m_protocol->edit();
}

void DictionariesWindow::cancel()
{
    m_protocol->cancelControl();
}

void DictionariesWindow::confirm()
{
    m_protocol->confirm();
}

void DictionariesWindow::groupChosen()
{
    // The rows are replaced before the focus moves, because entering the grid sets off the cancel
    // routine, which then meets the new list.
    applyFilter();
    m_entriesGrid->setFocus();
}

void DictionariesWindow::keyDown(QKeyEvent* event)
{
    m_protocol->keyDown(event);
}

// Queries the group again instead of searching the rows on screen. Suppose "Jm" holds "kg" under
// lp 3. Typing "kg" for another entry is refused, since its key differs from 3. Confirming entry 3
// itself with the name unchanged passes, and so does "KG", because case counts.
bool DictionariesWindow::nameIsFree()
{
    const QString name = m_name->text();
    // Uses the group from the list, like applyFilter, so the rows checked belong to the group
    // being shown. An empty group skips the loop and the name is accepted.
    reopen(m_nameCheck, dictionaryStatement(m_group->currentText()));
    m_nameCheck.first();
    while (!m_nameCheck.eof()) {
        const QVariant stored = m_nameCheck.fieldValue(u"Nazwa"_s);
        // Ordinal and case-sensitive, nothing trimmed; an absent name never matches.
        if (!stored.isNull() && stored.toString() == name) {
            const QString lp = m_nameCheck.fieldText(u"lp"_s);
            // A match with the entry's own key is no duplicate, but the walk goes on, since a
            // later row may hold the same name under another key.
            if (lp != m_key->text()) {
                session::prompt().information(u"Tarn"_s, u"Wprowadzona \"Nazwa\" już istnieje !!!"_s);
                // The edit is given up before the list is moved, so locate doesn't start from a
                // row that is still being changed. This also discards the typed name, which is why
                // the comparison and the message come first.
                cancelEditing();
                // Takes the user to the entry that already has the name. Its key was read from the
                // check set, and it can be found here because both sets are read for the same
                // group.
                m_entries.locate(u"lp"_s, lp);
                return false;
            }
        }
        m_nameCheck.next();
    }
    return true;
}

} // namespace tarn::windows
