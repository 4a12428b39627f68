/*
 * Lists the rows of `pracownicy` in a grid and edits the current one through data-bound controls
 * below it. The constructor ties the record set to one source, builds the controls on that source
 * and then hands them to an edit protocol. Buttons and routed keys end in that protocol, so the
 * methods for adding, editing, cancelling and confirming only forward to it. Two hooks bring the
 * window's own part back in: the focus after a cancel, and the display name composed before a
 * post. The first show fills the unit list and then opens the employees.
 */
#include "employees_window.h"

#include "action_controls.h"
#include "colors.h"
#include "db_combo_box.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_text.h"
#include "guard.h"
#include "session.h"
#include "shape.h"
#include "test_grid.h"
#include "window_registry.h"

#include <QKeyEvent>
#include <QAbstractButton>

using namespace Qt::StringLiterals;

namespace tarn::windows {

using namespace tarn::framework;
using session::guarded;
using widgets::GridColumn;

namespace {
const Font kAction{u"Arial Narrow"_s, 10, true};
} // namespace

// build() sets the member pointers through `.bind`, so whatever dereferences the grid, the
// indicator or a button has to come after it. No query runs here: the record sets only get their
// connection and are opened in firstShow().
EmployeesWindow::EmployeesWindow(QWidget* parent)
    : RecordWindow(u"Pracownicy"_s, {1000, 450}, QFont(u"Arial"_s, 8), parent)
{
    setHistoryRecords(&m_employees);
    setObjectName(u"To05"_s);
    m_employees.setConnection(&connection());
    m_units.setConnection(&connection());
    // The grid and the bound fields share this one source, so they work on the same record set and
    // need no copying between them.
    m_employeesSource.setDataSet(&m_employees);
    auto* ds = &m_employeesSource;
    const QColor blue = colors::blue;

    // clang-format off
    form().build({
        {.name = u"DBGrid2"_s, .bind = &m_employeesGrid, .kind = Kind::DBGrid, .at = {2, 2, 996, 330}, .source = ds, .color = colors::white, .anchors = kAllSides},
        {.name = u"Label1"_s, .kind = Kind::Label, .at = {8, 340, 80, 14}, .caption = u"Nazwisko"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit1"_s, .bind = &m_surname, .kind = Kind::DBEdit, .at = {8, 356, 201, 21}, .field = u"nazwisko"_s, .source = ds, .color = colors::lime, .tab = 1, .anchors = kBottomLeft},
        {.name = u"Label2"_s, .kind = Kind::Label, .at = {216, 340, 80, 14}, .caption = u"Imię"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit2"_s, .bind = &m_firstName, .kind = Kind::DBEdit, .at = {216, 356, 161, 21}, .field = u"imie"_s, .source = ds, .color = colors::lime, .tab = 2, .anchors = kBottomLeft},
        {.name = u"DBComboBox1"_s, .bind = &m_unit, .kind = Kind::DBComboBox, .at = {384, 356, 241, 21}, .field = u"komorka"_s, .source = ds, .tab = 3, .anchors = kBottomLeft},
        {.name = u"Label3"_s, .kind = Kind::Label, .at = {632, 340, 80, 14}, .caption = u"Pracownk"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBText3"_s, .bind = &m_displayName, .kind = Kind::DBText, .at = {632, 356, 301, 21}, .field = u"pracownik"_s, .source = ds, .color = colors::aqua, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .bind = &m_key, .kind = Kind::DBText, .at = {940, 356, 50, 17}, .field = u"lp"_s, .source = ds, .anchors = kBottomLeft, .visible = false},
        {.name = u"Shape1"_s, .bind = &m_indicator, .kind = Kind::Shape, .at = {3, 420, 22, 22}, .anchors = kBottomLeft},
        {.name = u"SpeedButton6"_s, .bind = &m_addButton, .kind = Kind::SpeedButton, .at = {28, 420, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton7"_s, .bind = &m_editButton, .kind = Kind::SpeedButton, .at = {111, 420, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton8"_s, .bind = &m_cancelButton, .kind = Kind::SpeedButton, .at = {194, 420, 77, 22}, .caption = u"Cofnij"_s, .textColor = colors::orange, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton9"_s, .bind = &m_confirmButton, .kind = Kind::SpeedButton, .at = {277, 420, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
    });
    // clang-format on
    m_indicator->setPenColor(colors::white);

    const GridColumn title{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    // Copies the shared title settings and fills in what differs per column: `lp` becomes a cream
    // column 35 wide with a blue, centred title.
    auto column = [&](const QString& field, const QString& caption, const QColor& color, int width) {
        GridColumn c = title;
        c.field = field;
        c.title = caption;
        c.color = color;
        c.width = width;
        return c;
    };
    m_employeesGrid->setColumns(
        {column(u"lp"_s, u"Lp"_s, colors::cream, 35), column(u"nazwisko"_s, u"Nazwisko"_s, colors::lime, 121),
         column(u"imie"_s, u"Imię"_s, colors::lime, 101), column(u"pracownik"_s, u"Prcownik"_s, colors::aqua, 301),
         column(u"komorka"_s, u"Komórka"_s, {}, -1)});

    // The parts are plain pointers to controls, so the protocol can only be made once build() has
    // set them. This window has no search box, hence the null `search`. The key label is the
    // hidden `lp` text, and entry starts at the surname.
    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = m_indicator,
                                                                    .records = &m_employees,
                                                                    .keyLabel = m_key,
                                                                    .entry = m_surname,
                                                                    .grid = m_employeesGrid,
                                                                    .search = nullptr,
                                                                    .connection = &connection()},
                                                ProtocolSteps{.add = ProtocolSteps::Add::GreenFocusAppend,
                                                              .edit = ProtocolSteps::Edit::GreenFocusEdit,
                                                              .refresh = ProtocolSteps::Refresh::None});
    // Whatever the protocol cancels through this hook also ends with the focus in the grid,
    // because cancelEditing() adds that step.
    m_protocol->cancel = [this] { cancelEditing(); };
    // Derives the display name from the texts in the two edits, so the stored `pracownik` follows
    // a change to either. Surname "Abc" with first name "De" gives "Abc De"; with no first name it
    // gives "Abc " with the blank at the end. The hook returns true in every case, so it adds no
    // check of its own.
    m_protocol->beforePost = [this] {
        // The blank is always there, whatever the two names hold.
        m_employees.setFieldValue(u"pracownik"_s, m_surname->text() + u' ' + m_firstName->text());
        return true;
    };

    m_testGrid = new localstore::TestGrid(m_employeesGrid->parentWidget());

    connect(m_addButton, &QAbstractButton::clicked, this, guarded([this] { add(); }));
    connect(m_editButton, &QAbstractButton::clicked, this, guarded([this] { edit(); }));
    connect(m_cancelButton, &QAbstractButton::clicked, this, guarded([this] { cancel(); }));
    connect(m_confirmButton, &QAbstractButton::clicked, this, guarded([this] { confirm(); }));
    // The grid and the three entry controls share one key handler. A new entry control needs its
    // own connection here, or its keys do not reach the protocol.
    connect(m_employeesGrid, &widgets::DBGrid::keyDown, this, &EmployeesWindow::keyDown);
    connect(m_surname, &widgets::DBEdit::keyDown, this, &EmployeesWindow::keyDown);
    connect(m_firstName, &widgets::DBEdit::keyDown, this, &EmployeesWindow::keyDown);
    connect(m_unit, &widgets::DBComboBox::keyDown, this, &EmployeesWindow::keyDown);
    // Deleting drops a pending row; the indicator must say so.
    connect(m_employeesGrid, &widgets::DBGrid::recordDeleted, this, guarded([this] { m_protocol->cancelIfEditing(); }));
}

EmployeesWindow::~EmployeesWindow()
{
    // Has to happen in this body: members are destroyed after it and the base class after them, so
    // here the record sets and the source that the controls are bound to still exist.
    destroyControls();
}

void EmployeesWindow::firstShow()
{
    move(0, 0);
    reopen(m_units, u"select * from Slowniki where grupa='Komórka zakładowa' "_s);
    m_units.first();
    // With no matching row eof() is true from the start and the combo box simply stays without
    // items.
    while (!m_units.eof()) {
        m_unit->addItem(m_units.fieldText(u"nazwa"_s));
        m_units.next();
    }
    // The unit names are already copied into the combo box, so `m_units` is not needed past this
    // point. The employees are opened only afterwards, on the connection as this call leaves it.
    reconnectToSessionStore();
    reopen(m_employees, u"select * from pracownicy"_s);
    m_employeesGrid->setFocus();
}

void EmployeesWindow::closing()
{
    session::registry::windowClosed(session::registry::kEmployees);
}

// Runs as the protocol's `cancel` hook, while the button goes through cancel() and
// cancelControl(). It must not call anything that fires the hook again, or it would call itself.
void EmployeesWindow::cancelEditing()
{
    m_protocol->cancelRoutine();
    m_employeesGrid->setFocus();
}

void EmployeesWindow::add()
{
    m_protocol->add();
}

void EmployeesWindow::edit()
{
    m_protocol->edit();
}

void EmployeesWindow::cancel()
{
    m_protocol->cancelControl();
}

void EmployeesWindow::confirm()
{
    m_protocol->confirm();
}

void EmployeesWindow::keyDown(QKeyEvent* event)
{
    m_protocol->keyDown(event);
}

} // namespace tarn::windows
