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

To05::To05(QWidget* parent) : RecordWindow(u"Pracownicy"_s, {1000, 450}, QFont(u"Arial"_s, 8), parent)
{
    setHistoryRecords(&ADODataSet1);
    setObjectName(u"To05"_s);
    ADODataSet1.setConnection(&ADOConnection1);
    ADODataSet2.setConnection(&ADOConnection1);
    DataSource1.setDataSet(&ADODataSet1);
    auto* ds = &DataSource1;
    const QColor blue = colors::blue;

    // clang-format off
    form().build({
        {.name = u"DBGrid2"_s, .kind = Kind::DBGrid, .at = {2, 2, 996, 330}, .source = ds, .color = colors::white, .anchors = kAllSides},
        {.name = u"Label1"_s, .kind = Kind::Label, .at = {8, 340, 80, 14}, .caption = u"Nazwisko"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit1"_s, .kind = Kind::DBEdit, .at = {8, 356, 201, 21}, .field = u"nazwisko"_s, .source = ds, .color = colors::lime, .tab = 1, .anchors = kBottomLeft},
        {.name = u"Label2"_s, .kind = Kind::Label, .at = {216, 340, 80, 14}, .caption = u"Imię"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit2"_s, .kind = Kind::DBEdit, .at = {216, 356, 161, 21}, .field = u"imie"_s, .source = ds, .color = colors::lime, .tab = 2, .anchors = kBottomLeft},
        {.name = u"DBComboBox1"_s, .kind = Kind::DBComboBox, .at = {384, 356, 241, 21}, .field = u"komorka"_s, .source = ds, .tab = 3, .anchors = kBottomLeft},
        {.name = u"Label3"_s, .kind = Kind::Label, .at = {632, 340, 80, 14}, .caption = u"Pracownk"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBText3"_s, .kind = Kind::DBText, .at = {632, 356, 301, 21}, .field = u"pracownik"_s, .source = ds, .color = colors::aqua, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .kind = Kind::DBText, .at = {940, 356, 50, 17}, .field = u"lp"_s, .source = ds, .anchors = kBottomLeft, .visible = false},
        {.name = u"Shape1"_s, .kind = Kind::Shape, .at = {3, 420, 22, 22}, .anchors = kBottomLeft},
        {.name = u"SpeedButton6"_s, .kind = Kind::SpeedButton, .at = {28, 420, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton7"_s, .kind = Kind::SpeedButton, .at = {111, 420, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton8"_s, .kind = Kind::SpeedButton, .at = {194, 420, 77, 22}, .caption = u"Cofnij"_s, .textColor = colors::orange, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton9"_s, .kind = Kind::SpeedButton, .at = {277, 420, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
    });
    // clang-format on
    DBGrid2 = form().get<widgets::DBGrid>(u"DBGrid2"_s);
    DBEdit1 = form().get<widgets::DBEdit>(u"DBEdit1"_s);
    DBEdit2 = form().get<widgets::DBEdit>(u"DBEdit2"_s);
    DBComboBox1 = form().get<widgets::DBComboBox>(u"DBComboBox1"_s);
    DBText3 = form().get<widgets::DBText>(u"DBText3"_s);
    DBText1 = form().get<widgets::DBText>(u"DBText1"_s);
    Shape1 = form().get<widgets::Shape>(u"Shape1"_s);
    SpeedButton6 = form().get<SpeedButton>(u"SpeedButton6"_s);
    SpeedButton7 = form().get<SpeedButton>(u"SpeedButton7"_s);
    SpeedButton8 = form().get<SpeedButton>(u"SpeedButton8"_s);
    SpeedButton9 = form().get<SpeedButton>(u"SpeedButton9"_s);
    Shape1->setPenColor(colors::white);

    const GridColumn title{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    auto column = [&](const QString& field, const QString& caption, const QColor& color, int width) {
        GridColumn c = title;
        c.field = field;
        c.title = caption;
        c.color = color;
        c.width = width;
        return c;
    };
    DBGrid2->setColumns(
        {column(u"lp"_s, u"Lp"_s, colors::cream, 35), column(u"nazwisko"_s, u"Nazwisko"_s, colors::lime, 121),
         column(u"imie"_s, u"Imię"_s, colors::lime, 101), column(u"pracownik"_s, u"Prcownik"_s, colors::aqua, 301),
         column(u"komorka"_s, u"Komórka"_s, {}, -1)});

    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = Shape1,
                                                                    .records = &ADODataSet1,
                                                                    .keyLabel = DBText1,
                                                                    .entry = DBEdit1,
                                                                    .grid = DBGrid2,
                                                                    .search = nullptr,
                                                                    .connection = &ADOConnection1},
                                                ProtocolSteps{.add = ProtocolSteps::Add::GreenFocusAppend,
                                                              .edit = ProtocolSteps::Edit::GreenFocusEdit,
                                                              .refresh = ProtocolSteps::Refresh::None});
    m_protocol->cancel = [this] { c_(); };
    m_protocol->beforePost = [this] {
        // The blank is always there, whatever the two names hold.
        ADODataSet1.setFieldValue(u"pracownik"_s, DBEdit1->text() + u' ' + DBEdit2->text());
        return true;
    };

    testGrid = new localstore::TestGrid(DBGrid2->parentWidget());

    connect(SpeedButton6, &QAbstractButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(SpeedButton7, &QAbstractButton::clicked, this, guarded([this] { SpeedButton7Click(); }));
    connect(SpeedButton8, &QAbstractButton::clicked, this, guarded([this] { SpeedButton8Click(); }));
    connect(SpeedButton9, &QAbstractButton::clicked, this, guarded([this] { SpeedButton9Click(); }));
    connect(DBGrid2, &widgets::DBGrid::keyDown, this, &To05::DBGrid2KeyDown);
    connect(DBEdit1, &widgets::DBEdit::keyDown, this, &To05::DBGrid2KeyDown);
    connect(DBEdit2, &widgets::DBEdit::keyDown, this, &To05::DBGrid2KeyDown);
    connect(DBComboBox1, &widgets::DBComboBox::keyDown, this, &To05::DBGrid2KeyDown);
    // Deleting drops a pending row; the indicator must say so.
    connect(DBGrid2, &widgets::DBGrid::recordDeleted, this, guarded([this] { m_protocol->cancelIfEditing(); }));
}

To05::~To05()
{
    destroyControls();
}

void To05::FormShow()
{
    move(0, 0);
    ADODataSet2.close();
    ADODataSet2.setCommandText(u"select * from Slowniki where grupa='Komórka zakładowa' "_s);
    ADODataSet2.open();
    ADODataSet2.first();
    while (!ADODataSet2.eof()) {
        DBComboBox1->addItem(ADODataSet2.fieldText(u"nazwa"_s));
        ADODataSet2.next();
    }
    ADOConnection1.close();
    ADOConnection1.setConnectionString(session::current().storeConnection);
    ADOConnection1.open();
    ADODataSet1.close();
    ADODataSet1.setCommandText(u"select * from pracownicy"_s);
    ADODataSet1.open();
    DBGrid2->setFocus();
}

void To05::FormClose()
{
    session::registry::windowClosed(session::registry::kEmployees);
}

void To05::c_()
{
    m_protocol->cancelRoutine();
    DBGrid2->setFocus();
}

void To05::SpeedButton6Click()
{
    m_protocol->add();
}

void To05::SpeedButton7Click()
{
    m_protocol->edit();
}

void To05::SpeedButton8Click()
{
    m_protocol->cancelControl();
}

void To05::SpeedButton9Click()
{
    m_protocol->confirm();
}

void To05::DBGrid2KeyDown(QKeyEvent* event)
{
    m_protocol->keyDown(event);
}

} // namespace tarn::windows
