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

QPointer<To06> o06;

namespace {
const Font kX{u"Tahoma"_s, 10, true};
const Font kAction{u"Arial Narrow"_s, 10, true};
} // namespace

To06::To06(QWidget* parent) : RecordWindow(u"Rejestr zleceń"_s, {1000, 461}, QFont(u"Tahoma"_s, 8), parent)
{
    setHistoryRecords(&ADODataSet1);
    o06 = this;
    setObjectName(u"To06"_s);
    ADODataSet1.setConnection(&ADOConnection1);
    ADODataSet2.setConnection(&ADOConnection1);
    ADODataSet2.setCommandText(u"select * from Klienci"_s);
    DataSource1.setDataSet(&ADODataSet1);
    DataSource2.setDataSet(&ADODataSet2);
    auto* ds = &DataSource1;
    const QColor blue = colors::blue;
    const QColor tip = colors::infoBackground();

    // clang-format off
    form().build({
        {.name = u"Label1"_s, .kind = Kind::Label, .at = {2, 1, 40, 13}, .caption = u"Od"_s, .textColor = blue},
        {.name = u"DateTimePicker1"_s, .kind = Kind::DatePicker, .at = {2, 15, 96, 21}},
        {.name = u"Label2"_s, .kind = Kind::Label, .at = {104, 1, 40, 13}, .caption = u"Do"_s, .textColor = blue},
        {.name = u"DateTimePicker2"_s, .kind = Kind::DatePicker, .at = {104, 16, 96, 21}},
        {.name = u"SpeedButton7"_s, .kind = Kind::SpeedButton, .at = {206, 14, 23, 22}, .caption = u"X"_s, .textColor = colors::red, .font = kX},
        {.name = u"Label3"_s, .kind = Kind::Label, .at = {235, 1, 145, 13}, .caption = u"Szukaj wg"_s, .textColor = blue},
        {.name = u"ComboBox1"_s, .kind = Kind::FilterComboBox, .at = {235, 15, 145, 21}},
        {.name = u"Label4"_s, .kind = Kind::Label, .at = {386, 1, 175, 13}, .caption = u"Szuakny ciąg znaków "_s, .textColor = blue},
        {.name = u"Edit1"_s, .kind = Kind::SearchEdit, .at = {386, 15, 175, 21}},
        {.name = u"SpeedButton8"_s, .kind = Kind::SpeedButton, .at = {567, 14, 23, 22}, .caption = u"X"_s, .textColor = colors::red, .font = kX},
        {.name = u"DBGrid1"_s, .kind = Kind::DBGrid, .at = {2, 42, 999, 168}, .source = ds, .anchors = kAllSides},

        {.name = u"Label5"_s, .kind = Kind::Label, .at = {2, 217, 121, 14}, .caption = u"Data"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"JvDBDatePickerEdit1"_s, .kind = Kind::DBDateEdit, .at = {2, 232, 121, 21}, .field = u"Dt"_s, .source = ds, .color = colors::yellow, .anchors = kBottomLeft, .readOnly = true},
        {.name = u"Label6"_s, .kind = Kind::Label, .at = {124, 217, 121, 14}, .caption = u"Z dnia"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"JvDBDatePickerEdit2"_s, .kind = Kind::DBDateEdit, .at = {124, 232, 121, 21}, .field = u"z_dnia"_s, .source = ds, .color = colors::yellow, .tab = 4, .anchors = kBottomLeft},
        {.name = u"Label7"_s, .kind = Kind::Label, .at = {251, 217, 121, 14}, .caption = u"Termin"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"JvDBDatePickerEdit3"_s, .kind = Kind::DBDateEdit, .at = {251, 232, 121, 21}, .field = u"na_dzien"_s, .source = ds, .color = colors::yellow, .tab = 5, .anchors = kBottomLeft},
        {.name = u"Label8"_s, .kind = Kind::Label, .at = {378, 217, 231, 14}, .caption = u"Odpowiedzialny"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBComboBox1"_s, .kind = Kind::DBComboBox, .at = {378, 232, 231, 21}, .field = u"odpowiedzialny"_s, .source = ds, .tab = 0, .anchors = kBottomLeft},
        {.name = u"Label9"_s, .kind = Kind::Label, .at = {700, 217, 289, 14}, .caption = u"Klient"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit4"_s, .kind = Kind::DBEdit, .at = {700, 232, 289, 21}, .field = u"nazwa_klienta"_s, .source = ds, .color = colors::lime, .anchors = kBottomLeft, .readOnly = true},
        {.name = u"SpeedButton6"_s, .kind = Kind::SpeedButton, .at = {800, 254, 49, 22}, .caption = u"Klient"_s, .textColor = blue, .font = {u"Tahoma"_s, 10, true, true}, .anchors = kBottomLeft},
        {.name = u"Label10"_s, .kind = Kind::Label, .at = {8, 258, 687, 14}, .caption = u"Temat"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit3"_s, .kind = Kind::DBEdit, .at = {8, 273, 687, 21}, .field = u"temat"_s, .source = ds, .tab = 1, .anchors = kBottomLeft},
        {.name = u"Label11"_s, .kind = Kind::Label, .at = {2, 298, 693, 14}, .caption = u"Opis zlecenia"_s, .color = tip, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBRichEdit1"_s, .kind = Kind::DBRichEdit, .at = {2, 313, 693, 120}, .field = u"notatka"_s, .source = ds, .font = {u"Tahoma"_s, 8}, .tab = 2, .anchors = kBottomLeft},

        {.name = u"Shape1"_s, .kind = Kind::Shape, .at = {3, 439, 22, 22}, .anchors = kBottomLeft},
        {.name = u"SpeedButton1"_s, .kind = Kind::SpeedButton, .at = {28, 439, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton2"_s, .kind = Kind::SpeedButton, .at = {111, 439, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton3"_s, .kind = Kind::SpeedButton, .at = {194, 439, 77, 22}, .caption = u"Anuluj"_s, .textColor = colors::olive, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton4"_s, .kind = Kind::SpeedButton, .at = {277, 439, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton9"_s, .kind = Kind::SpeedButton, .at = {373, 439, 89, 22}, .caption = u"Drukuj"_s, .textColor = colors::fuchsia, .font = {u"Tahoma"_s, 9, true}, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .kind = Kind::DBText, .at = {470, 441, 60, 17}, .field = u"lp"_s, .source = ds, .anchors = kBottomLeft, .visible = false},
    });
    // clang-format on
    DateTimePicker1 = form().get<DatePicker>(u"DateTimePicker1"_s);
    DateTimePicker2 = form().get<DatePicker>(u"DateTimePicker2"_s);
    SpeedButton7 = form().get<SpeedButton>(u"SpeedButton7"_s);
    ComboBox1 = form().get<FilterComboBox>(u"ComboBox1"_s);
    Edit1 = form().get<SearchEdit>(u"Edit1"_s);
    SpeedButton8 = form().get<SpeedButton>(u"SpeedButton8"_s);
    DBGrid1 = form().get<widgets::DBGrid>(u"DBGrid1"_s);
    JvDBDatePickerEdit1 = form().get<widgets::DBDateEdit>(u"JvDBDatePickerEdit1"_s);
    JvDBDatePickerEdit2 = form().get<widgets::DBDateEdit>(u"JvDBDatePickerEdit2"_s);
    JvDBDatePickerEdit3 = form().get<widgets::DBDateEdit>(u"JvDBDatePickerEdit3"_s);
    DBComboBox1 = form().get<widgets::DBComboBox>(u"DBComboBox1"_s);
    DBEdit4 = form().get<widgets::DBEdit>(u"DBEdit4"_s);
    SpeedButton6 = form().get<SpeedButton>(u"SpeedButton6"_s);
    DBEdit3 = form().get<widgets::DBEdit>(u"DBEdit3"_s);
    DBRichEdit1 = form().get<widgets::DBRichEdit>(u"DBRichEdit1"_s);
    Shape1 = form().get<widgets::Shape>(u"Shape1"_s);
    SpeedButton1 = form().get<SpeedButton>(u"SpeedButton1"_s);
    SpeedButton2 = form().get<SpeedButton>(u"SpeedButton2"_s);
    SpeedButton3 = form().get<SpeedButton>(u"SpeedButton3"_s);
    SpeedButton4 = form().get<SpeedButton>(u"SpeedButton4"_s);
    SpeedButton9 = form().get<SpeedButton>(u"SpeedButton9"_s);
    DBText1 = form().get<widgets::DBText>(u"DBText1"_s);

    ComboBox1->makeEditable();
    ComboBox1->addItems({u"Lp"_s, u"Klient"_s, u"Temat"_s});
    JvDBDatePickerEdit1->setFocusPolicy(Qt::NoFocus);
    DBEdit4->setFocusPolicy(Qt::ClickFocus);

    const GridColumn base{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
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
    DBGrid1->setTitleFont(u"Tahoma"_s, 8);
    DBGrid1->setColumns({column(u"lp"_s, {}, -1), column(u"status"_s, u"Status"_s, -1),
                         column(u"Dt"_s, u"data"_s, 101, colors::yellow, Qt::AlignCenter),
                         column(u"z_dnia"_s, u"Z dnia"_s, 101, colors::yellow, Qt::AlignCenter),
                         column(u"na_dzien"_s, u"Termin"_s, 101, colors::yellow, Qt::AlignCenter),
                         column(u"odpowiedzialny"_s, u"Odpowiedzialny"_s, 145, colors::lime),
                         column(u"temat"_s, u"Temat"_s, 401, colors::aqua),
                         column(u"id_klienta"_s, u"Id klienta"_s, -1)});

    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = Shape1,
                                                                    .records = &ADODataSet1,
                                                                    .keyLabel = DBText1,
                                                                    .entry = DBComboBox1,
                                                                    .grid = DBGrid1,
                                                                    .search = Edit1,
                                                                    .connection = &ADOConnection1},
                                                ProtocolSteps{.add = ProtocolSteps::Add::GreenFocusAppend,
                                                              .edit = ProtocolSteps::Edit::GreenFocusEdit,
                                                              .refresh = ProtocolSteps::Refresh::Reconnect});
    m_protocol->cancel = [this] { c_(); };
    m_protocol->initialValues = [this] {
        ADODataSet1.setFieldValue(u"dt"_s, QDateTime::currentDateTime());
        ADODataSet1.setFieldValue(u"status"_s, u"Oczekujące"_s);
    };

    m_bar = std::make_unique<FilterBar>(FilterBar::Parts{.from = DateTimePicker1,
                                                         .to = DateTimePicker2,
                                                         .currentMonth = SpeedButton7,
                                                         .searchBy = ComboBox1,
                                                         .search = Edit1,
                                                         .clearSearch = SpeedButton8,
                                                         .grid = DBGrid1,
                                                         .keyLabel = DBText1},
                                        *m_protocol, FilterBar::SearchKeys::OnEnter);
    m_bar->periodTexts = [this] { data_(); };
    m_bar->filterRun = [this] { filtr0601_(); };

    connect(SpeedButton1, &QAbstractButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QAbstractButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QAbstractButton::clicked, this, guarded([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QAbstractButton::clicked, this, guarded([this] { SpeedButton4Click(); }));
    connect(SpeedButton6, &QAbstractButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(SpeedButton9, &QAbstractButton::clicked, this, guarded([this] { SpeedButton9Click(); }));
    connect(DBGrid1, &widgets::DBGrid::keyDown, this, &To06::DBGrid1KeyDown);
    for (auto* routed : {JvDBDatePickerEdit1, JvDBDatePickerEdit2, JvDBDatePickerEdit3})
        connect(routed, &widgets::DBEdit::keyDown, this, &To06::DBGrid1KeyDown);
    connect(DBEdit3, &widgets::DBEdit::keyDown, this, &To06::DBGrid1KeyDown);
    connect(DBEdit4, &widgets::DBEdit::keyDown, this, &To06::DBGrid1KeyDown);
    connect(DBComboBox1, &widgets::DBComboBox::keyDown, this, &To06::DBGrid1KeyDown);
    // Deleting drops a pending row; the indicator must say so.
    connect(DBGrid1, &widgets::DBGrid::recordDeleted, this, guarded([this] { m_protocol->cancelIfEditing(); }));
}

To06::~To06()
{
    destroyControls();
}

void To06::FormShow()
{
    o06->move(0, 0);
    m_bar->currentMonthAction();
    ComboBox1->setCurrentIndexQuietly(0);
    ADOConnection1.close();
    ADOConnection1.setConnectionString(session::adocon);
    ADOConnection1.open();
    ADODataSet1.close();
    ADODataSet1.setCommandText(u"select * from lista_zadan"_s);
    ADODataSet1.open();
    ADODataSet2.close();
    ADODataSet2.setCommandText(u"select * from pracownicy"_s);
    ADODataSet2.open();
    ADODataSet2.first();
    while (!ADODataSet2.eof()) {
        // An employee without a display name is listed as an empty line, not an error.
        DBComboBox1->addItem(ADODataSet2.fieldText(u"pracownik"_s));
        ADODataSet2.next();
    }
    DBGrid1->setFocus();
}

void To06::FormClose()
{
    session::ok06 = 0;
}

void To06::data_()
{
    zow1_ = periodText(DateTimePicker1->date());
    zow2_ = periodText(DateTimePicker2->date());
}

void To06::filtr0601_()
{
    // Compose first: a refused search text leaves the list as it was.
    const auto statement = taskRegisterStatement(ComboBox1->currentText(), Edit1->text(), zow1_, zow2_);
    m_protocol->rerun(statement);
}

void To06::c_()
{
    m_protocol->cancelRoutine();
}

void To06::SpeedButton1Click()
{
    m_protocol->add();
}

void To06::SpeedButton2Click()
{
    m_protocol->edit();
}

void To06::SpeedButton3Click()
{
    m_protocol->cancelControl();
}

void To06::SpeedButton4Click()
{
    m_protocol->confirm();
}

void To06::SpeedButton6Click()
{
    if (!m_protocol->isGreen())
        return;
    session::clientPick::request(*this);
    session::registry::openOrRaise(session::registry::kClients);
}

void To06::SpeedButton9Click()
{
    reports::printTaskRegister(ADODataSet1);
}

bool To06::canReceiveClient() const
{
    return m_protocol->isGreen();
}

void To06::receiveClient(const session::PickedClient& client)
{
    // Only into the pending row: the user confirms or cancels it here.
    ADODataSet1.setFieldValue(u"id_klienta"_s, client.number);
    ADODataSet1.setFieldValue(u"nazwa_klienta"_s, client.fullName);
    activateWith(DBComboBox1);
}

void To06::DBGrid1KeyDown(QKeyEvent* event)
{
    m_protocol->keyDown(event);
}

} // namespace tarn::windows
