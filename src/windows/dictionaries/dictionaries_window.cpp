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
const Font kTimes{u"Times New Roman"_s, 12};
const Font kAction{u"Tahoma"_s, 10};
} // namespace

To02::To02(QWidget* parent) : RecordWindow(u"Słowniki"_s, {1000, 411}, QFont(u"Tahoma"_s, 8), parent)
{
    setHistoryRecords(&ADODataSet1);
    setObjectName(u"To02"_s);
    ADODataSet1.setConnection(&ADOConnection1);
    ADODataSet2.setConnection(&ADOConnection1);
    DataSource1.setDataSet(&ADODataSet1);
    auto* ds = &DataSource1;
    const QColor blue = colors::blue;

    // clang-format off
    form().build({
        {.name = u"Label1"_s, .kind = Kind::Label, .at = {8, 4, 60, 14}, .caption = u"Grupa"_s, .textColor = blue},
        {.name = u"ComboBox1"_s, .kind = Kind::FilterComboBox, .at = {8, 19, 201, 21}},
        {.name = u"DBGrid1"_s, .kind = Kind::DBGrid, .at = {2, 46, 996, 210}, .source = ds, .color = colors::buttonFace(), .anchors = kAllSides, .readOnly = true},
        {.name = u"Label2"_s, .kind = Kind::Label, .at = {8, 262, 60, 14}, .caption = u"Grupa"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit1"_s, .kind = Kind::DBEdit, .at = {8, 278, 201, 26}, .field = u"Grupa"_s, .source = ds, .color = colors::aqua, .tab = 2, .anchors = kBottomLeft, .readOnly = true},
        {.name = u"Label3"_s, .kind = Kind::Label, .at = {216, 262, 60, 14}, .caption = u"Nazwa"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit2"_s, .kind = Kind::DBEdit, .at = {216, 278, 380, 26}, .field = u"Nazwa"_s, .source = ds, .color = colors::lime, .font = kTimes, .tab = 3, .anchors = kBottomLeft},
        {.name = u"DBRichEdit1"_s, .kind = Kind::DBRichEdit, .at = {620, 262, 376, 86}, .field = u"nazwa_utf"_s, .source = ds, .font = kTimes, .tab = 4, .anchors = kBottomLeft},
        {.name = u"Label4"_s, .kind = Kind::Label, .at = {8, 310, 60, 14}, .caption = u"Aktywna"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBComboBox1"_s, .kind = Kind::DBComboBox, .at = {8, 326, 70, 21}, .field = u"aktywna"_s, .source = ds, .tab = 5, .anchors = kBottomLeft},
        {.name = u"Label5"_s, .kind = Kind::Label, .at = {84, 310, 80, 14}, .caption = u"Krótki opis"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBEdit3"_s, .kind = Kind::DBEdit, .at = {84, 326, 526, 21}, .field = u"krotki_opis"_s, .source = ds, .color = colors::lime, .tab = 10, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .kind = Kind::DBText, .at = {620, 384, 60, 17}, .field = u"LP"_s, .source = ds, .anchors = kBottomLeft, .visible = false},
        {.name = u"Shape1"_s, .kind = Kind::Shape, .at = {3, 382, 22, 22}, .anchors = kBottomLeft},
        {.name = u"StaticText2"_s, .kind = Kind::StaticText, .at = {28, 382, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText3"_s, .kind = Kind::StaticText, .at = {111, 382, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText4"_s, .kind = Kind::StaticText, .at = {194, 382, 77, 22}, .caption = u"Cofnij"_s, .textColor = colors::olive, .font = kAction, .anchors = kBottomLeft},
        {.name = u"StaticText5"_s, .kind = Kind::StaticText, .at = {277, 382, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
    });
    // clang-format on
    ComboBox1 = form().get<FilterComboBox>(u"ComboBox1"_s);
    DBGrid1 = form().get<widgets::DBGrid>(u"DBGrid1"_s);
    DBEdit1 = form().get<widgets::DBEdit>(u"DBEdit1"_s);
    DBEdit2 = form().get<widgets::DBEdit>(u"DBEdit2"_s);
    DBRichEdit1 = form().get<widgets::DBRichEdit>(u"DBRichEdit1"_s);
    DBComboBox1 = form().get<widgets::DBComboBox>(u"DBComboBox1"_s);
    DBEdit3 = form().get<widgets::DBEdit>(u"DBEdit3"_s);
    DBText1 = form().get<widgets::DBText>(u"DBText1"_s);
    Shape1 = form().get<widgets::Shape>(u"Shape1"_s);
    StaticText2 = form().get<StaticText>(u"StaticText2"_s);
    StaticText3 = form().get<StaticText>(u"StaticText3"_s);
    StaticText4 = form().get<StaticText>(u"StaticText4"_s);
    StaticText5 = form().get<StaticText>(u"StaticText5"_s);

    ComboBox1->addItems({u"Jm"_s, u"Komórka zakładowa"_s}); // sorted
    DBComboBox1->addItems({u"Tak"_s, u"Nie"_s});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    const GridColumn title{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
    auto column = [&](const QString& field, const QColor& color, int width, bool visible = true,
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        GridColumn c = title;
        c.field = field;
        c.color = color;
        c.width = width;
        c.visible = visible;
        c.alignment = align;
        return c;
    };
    DBGrid1->setColumns({column(u"Grupa"_s, colors::aqua, 121), column(u"Nazwa"_s, colors::lime, 401),
                         column(u"aktywna"_s, {}, 65, true, Qt::AlignCenter), column(u"dt"_s, {}, -1, false),
                         column(u"LP"_s, {}, -1, false), column(u"Nr"_s, {}, -1, false),
                         column(u"Blokada"_s, {}, -1, false), column(u"Id_okna"_s, {}, -1, false),
                         column(u"Id_uzytkownika"_s, {}, -1, false), column(u"symbol"_s, {}, -1, false)});

    m_protocol = std::make_unique<EditProtocol>(EditProtocol::Parts{.indicator = Shape1,
                                                                    .records = &ADODataSet1,
                                                                    .keyLabel = DBText1,
                                                                    .entry = DBEdit2,
                                                                    .grid = DBGrid1,
                                                                    .search = nullptr,
                                                                    .connection = &ADOConnection1},
                                                ProtocolSteps{.add = ProtocolSteps::Add::FocusGreenAppend,
                                                              .edit = ProtocolSteps::Edit::GreenEditFocus,
                                                              .refresh = ProtocolSteps::Refresh::None,
                                                              .applyBatch = true});
    m_protocol->cancel = [this] { c_(); };
    m_protocol->initialValues = [this] {
        ADODataSet1.setFieldValue(u"grupa"_s, ComboBox1->currentText());
        ADODataSet1.setFieldValue(u"aktywna"_s, u"Tak"_s);
    };
    m_protocol->beforePost = [this] { return nameIsFree(); };

    connect(StaticText2, &StaticText::clicked, this, guarded([this] { StaticText2Click(); }));
    connect(StaticText3, &StaticText::clicked, this, guarded([this] { StaticText3Click(); }));
    connect(StaticText4, &StaticText::clicked, this, guarded([this] { StaticText4Click(); }));
    connect(StaticText5, &StaticText::clicked, this, guarded([this] { StaticText5Click(); }));
    connect(ComboBox1, &FilterComboBox::closedUp, this, guarded([this] { ComboBox1CloseUp(); }));
    connect(ComboBox1, &FilterComboBox::keyUp, this, guarded([this] { ComboBox1KeyUp(); }));
    connect(DBGrid1, &widgets::DBGrid::cellClicked, this, guarded([this] { DBGrid1CellClick(); }));
    connect(FocusMoves::watch(DBGrid1), &FocusMoves::entered, this, guarded([this] { DBGrid1Enter(); }));
    for (auto* routed : {DBEdit1, DBEdit2, DBEdit3})
        connect(routed, &widgets::DBEdit::keyDown, this, &To02::DBGrid1KeyDown);
    connect(DBGrid1, &widgets::DBGrid::keyDown, this, &To02::DBGrid1KeyDown);
    connect(DBRichEdit1, &widgets::DBRichEdit::keyDown, this, &To02::DBGrid1KeyDown);
    connect(DBComboBox1, &widgets::DBComboBox::keyDown, this, &To02::DBGrid1KeyDown);
}

To02::~To02()
{
    destroyControls();
}

void To02::FormShow()
{
    move(0, 0);
    ComboBox1->setCurrentIndexQuietly(0);
    ADOConnection1.close();
    ADOConnection1.setConnectionString(session::current().storeConnection);
    ADOConnection1.open();
    ADODataSet1.close();
    ADODataSet1.setCommandText(dictionaryStatement(ComboBox1->currentText()));
    ADODataSet1.open();
    DBGrid1->setFocus();
}

void To02::FormClose()
{
    session::registry::windowClosed(session::registry::kDictionaries);
}

void To02::filtr_0101()
{
    m_protocol->rerun(dictionaryStatement(ComboBox1->currentText()));
}

void To02::c_()
{
    m_protocol->cancelRoutine();
}

void To02::StaticText2Click()
{
    m_protocol->add();
}

void To02::StaticText3Click()
{
    m_protocol->edit();
}

void To02::StaticText4Click()
{
    m_protocol->cancelControl();
}

void To02::StaticText5Click()
{
    m_protocol->confirm();
}

void To02::ComboBox1CloseUp()
{
    filtr_0101();
    DBGrid1->setFocus();
}

void To02::ComboBox1KeyUp()
{
    filtr_0101();
}

void To02::DBGrid1CellClick()
{
    c_();
}

void To02::DBGrid1Enter()
{
    c_();
}

void To02::DBGrid1KeyDown(QKeyEvent* event)
{
    m_protocol->keyDown(event);
}

bool To02::nameIsFree()
{
    const QString name = DBEdit2->text();
    ADODataSet2.close();
    ADODataSet2.setCommandText(dictionaryStatement(ComboBox1->currentText()));
    ADODataSet2.open();
    ADODataSet2.first();
    while (!ADODataSet2.eof()) {
        const QVariant stored = ADODataSet2.fieldValue(u"Nazwa"_s);
        // Ordinal and case-sensitive, nothing trimmed; an absent name never matches.
        if (!stored.isNull() && stored.toString() == name) {
            const QString lp = ADODataSet2.fieldText(u"lp"_s);
            if (lp != DBText1->text()) {
                session::prompt().information(u"Tarn"_s, u"Wprowadzona \"Nazwa\" już istnieje !!!"_s);
                c_();
                ADODataSet1.locate(u"lp"_s, lp);
                return false;
            }
        }
        ADODataSet2.next();
    }
    return true;
}

} // namespace tarn::windows
