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
const QSize kPage{900, 432};
const QString kFinished = u"Zakończone"_s;
} // namespace

To07::To07(QWidget* parent) : RecordWindow(u"Realizacja"_s, {906, 556}, QFont(u"MS Sans Serif"_s, 8), parent)
{
    setHistoryRecords(&ADODataSet1);
    setObjectName(u"To07"_s);
    for (auto* rs : {&ADODataSet1, &ADODataSet2, &ADODataSet3})
        rs->setConnection(&ADOConnection1);
    DataSource1.setDataSet(&ADODataSet1);
    DataSource2.setDataSet(&ADODataSet2);
    DataSource4.setDataSet(&ADODataSet3);
    auto* tasks = &DataSource1;
    auto* real = &DataSource2;
    const QColor blue = colors::blue;
    const QFont windowFont(u"MS Sans Serif"_s, 8);

    form().build(
        {{.name = u"PageControl1"_s, .kind = Kind::PageControl, .at = {0, 0, 908, 461}, .anchors = kAllSides}});
    PageControl1 = form().get<QTabWidget>(u"PageControl1"_s);
    auto* waiting = new QWidget;
    waiting->setObjectName(u"TabSheet1"_s);
    auto* work = new QWidget;
    work->setObjectName(u"TabSheet2"_s);
    auto* waitingForm = new FormLayout(waiting, kPage, windowFont);
    auto* workForm = new FormLayout(work, kPage, windowFont);

    // clang-format off
    waitingForm->build({
        {.name = u"DBGrid1"_s, .kind = Kind::DBGrid, .at = {0, 50, 897, 184}, .source = tasks, .anchors = kAllSides, .readOnly = true},
        {.name = u"StaticText1"_s, .kind = Kind::Label, .at = {0, 240, 185, 14}, .caption = u"Odpowiedzialny"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBText5"_s, .kind = Kind::DBText, .at = {0, 255, 185, 17}, .field = u"odpowiedzialny"_s, .source = tasks, .color = colors::aqua, .anchors = kBottomLeft},
        {.name = u"Notatka"_s, .kind = Kind::Label, .at = {194, 240, 100, 14}, .caption = u"Notatka"_s, .textColor = blue, .anchors = kBottomLeft},
        {.name = u"DBRichEdit1"_s, .kind = Kind::DBRichEdit, .at = {194, 255, 699, 167}, .field = u"notatka"_s, .source = tasks, .anchors = Left | Right | Bottom, .readOnly = true},
    });
    QList<Control> workTable;
    const int xs[] = {3, 210, 416};
    const int listWidths[] = {190, 197, 201};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        const int x = xs[i];
        workTable.append({
            {.name = u"Label"_s + n, .kind = Kind::Label, .at = {x, 0, 190, 13}, .caption = u"Realizator - "_s + n, .textColor = blue},
            {.name = u"DBComboBox"_s + n, .kind = Kind::DBComboBox, .at = {x, 13, listWidths[i], 21}, .field = u"pracownik_"_s + n, .source = real, .tab = i},
            {.name = u"LabelOd"_s + n, .kind = Kind::Label, .at = {x, 40, 121, 13}, .caption = u"Od"_s},
            {.name = u"JvDBDatePickerEdit"_s + n, .kind = Kind::DBDateEdit, .at = {x, 53, 121, 21}, .field = u"dt_"_s + n + u"_s"_s, .source = real, .tab = 3 + i},
            {.name = u"LabelDo"_s + n, .kind = Kind::Label, .at = {x, 80, 121, 13}, .caption = u"Do"_s},
            {.name = u"JvDBDatePickerEdit"_s + QString::number(i + 4), .kind = Kind::DBDateEdit, .at = {x, 93, 121, 21}, .field = u"dt_"_s + n + u"_e"_s, .source = real, .tab = 6 + i},
            {.name = u"LabelOcena"_s + n, .kind = Kind::Label, .at = {x, 116, 70, 13}, .caption = u"Ocena"_s},
            {.name = u"DBComboBox"_s + QString::number(i + 4), .kind = Kind::DBComboBox, .at = {x, 129, 70, 21}, .field = u"ocena_"_s + n, .source = real, .tab = 9 + i},
        });
    }
    workTable.append({
        {.name = u"Label7"_s, .kind = Kind::Label, .at = {3, 156, 200, 13}, .caption = u"Opis realizacji"_s},
        {.name = u"DBRichEdit2"_s, .kind = Kind::DBRichEdit, .at = {3, 168, 650, 165}, .field = u"realizacja"_s, .source = tasks, .tab = 12},
        {.name = u"Shape1"_s, .kind = Kind::Shape, .at = {3, 408, 22, 22}, .anchors = kBottomLeft},
        {.name = u"SpeedButton12"_s, .kind = Kind::SpeedButton, .at = {31, 408, 77, 22}, .caption = u"Dodaj"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton11"_s, .kind = Kind::SpeedButton, .at = {111, 408, 77, 22}, .caption = u"Edycja"_s, .textColor = colors::green, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton8"_s, .kind = Kind::SpeedButton, .at = {194, 408, 77, 22}, .caption = u"Anuluj"_s, .textColor = colors::olive, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton7"_s, .kind = Kind::SpeedButton, .at = {277, 408, 77, 22}, .caption = u"Zatwierdź"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
        {.name = u"SpeedButton9"_s, .kind = Kind::SpeedButton, .at = {373, 408, 89, 22}, .caption = u"Drukuj"_s, .textColor = colors::fuchsia, .font = {u"Tahoma"_s, 9, true}, .anchors = kBottomLeft},
        {.name = u"SpeedButton13"_s, .kind = Kind::SpeedButton, .at = {480, 409, 77, 22}, .caption = u"Zakończone"_s, .textColor = colors::red, .font = kAction, .anchors = kBottomLeft},
        {.name = u"DBText1"_s, .kind = Kind::DBText, .at = {570, 410, 60, 17}, .field = u"lp"_s, .source = tasks, .anchors = kBottomLeft, .visible = false},
        {.name = u"DBText2"_s, .kind = Kind::DBText, .at = {640, 410, 60, 17}, .field = u"lp"_s, .source = real, .anchors = kBottomLeft, .visible = false},
    });
    // clang-format on
    workForm->build(workTable);
    PageControl1->addTab(waiting, u"Oczekujące"_s);
    PageControl1->addTab(work, u"Realizacja"_s);

    DBGrid1 = waitingForm->get<widgets::DBGrid>(u"DBGrid1"_s);
    DBText5 = waitingForm->get<widgets::DBText>(u"DBText5"_s);
    DBRichEdit1 = waitingForm->get<widgets::DBRichEdit>(u"DBRichEdit1"_s);
    auto list = [&](int n) { return workForm->get<widgets::DBComboBox>(u"DBComboBox%1"_s.arg(n)); };
    auto date = [&](int n) { return workForm->get<widgets::DBDateEdit>(u"JvDBDatePickerEdit%1"_s.arg(n)); };
    DBComboBox1 = list(1);
    DBComboBox2 = list(2);
    DBComboBox3 = list(3);
    DBComboBox4 = list(4);
    DBComboBox5 = list(5);
    DBComboBox6 = list(6);
    JvDBDatePickerEdit1 = date(1);
    JvDBDatePickerEdit2 = date(2);
    JvDBDatePickerEdit3 = date(3);
    JvDBDatePickerEdit4 = date(4);
    JvDBDatePickerEdit5 = date(5);
    JvDBDatePickerEdit6 = date(6);
    DBRichEdit2 = workForm->get<widgets::DBRichEdit>(u"DBRichEdit2"_s);
    Shape1 = workForm->get<widgets::Shape>(u"Shape1"_s);
    SpeedButton12 = workForm->get<SpeedButton>(u"SpeedButton12"_s);
    SpeedButton11 = workForm->get<SpeedButton>(u"SpeedButton11"_s);
    SpeedButton8 = workForm->get<SpeedButton>(u"SpeedButton8"_s);
    SpeedButton7 = workForm->get<SpeedButton>(u"SpeedButton7"_s);
    SpeedButton9 = workForm->get<SpeedButton>(u"SpeedButton9"_s);
    SpeedButton13 = workForm->get<SpeedButton>(u"SpeedButton13"_s);
    DBText1 = workForm->get<widgets::DBText>(u"DBText1"_s);
    DBText2 = workForm->get<widgets::DBText>(u"DBText2"_s);
    akcje = new localstore::AkcjeControls(PageControl1->parentWidget(),
                                          [this] { return localstore::storedRowsOf(ADODataSet1); });
    SpeedButton9->setCursor(Qt::ArrowCursor);

    const QStringList ratings{u"0"_s,  u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"50"_s,
                              u"60"_s, u"70"_s, u"80"_s, u"90"_s, u"100"_s};
    for (auto* rating : {DBComboBox4, DBComboBox5, DBComboBox6})
        rating->addItems(ratings);

    const GridColumn base{.titleColor = blue, .titleAlignment = Qt::AlignCenter};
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
    DBGrid1->setColumns({column(u"lp"_s, u"Lp"_s, 45, colors::infoBackground(), black),
                         column(u"Dt"_s, u"Data"_s, 121, colors::yellow, black),
                         column(u"temat"_s, u"Temat"_s, 201, colors::lime),
                         column(u"nazwa_klienta"_s, u"Klient"_s, 201, colors::lime),
                         column(u"odpowiedzialny"_s, u"Odpowiedzialny"_s, 201, colors::aqua, black),
                         column(u"status"_s, u"Status"_s, 101, colors::fuchsia, black)});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Only the indicator is shared: this window's steps work on two record sets and are its own.
    m_protocol = std::make_unique<EditProtocol>(
        EditProtocol::Parts{
            .indicator = Shape1, .records = &ADODataSet2, .keyLabel = DBText2, .entry = DBComboBox1, .grid = DBGrid1},
        ProtocolSteps{});

    connect(PageControl1, &QTabWidget::currentChanged, this, guarded([this] { PageControl1Change(); }));
    connect(SpeedButton12, &QAbstractButton::clicked, this, guarded([this] { SpeedButton12Click(); }));
    connect(SpeedButton11, &QAbstractButton::clicked, this, guarded([this] { SpeedButton11Click(); }));
    connect(SpeedButton8, &QAbstractButton::clicked, this, guarded([this] { SpeedButton8Click(); }));
    connect(SpeedButton7, &QAbstractButton::clicked, this, guarded([this] { SpeedButton7Click(); }));
    connect(SpeedButton13, &QAbstractButton::clicked, this, guarded([this] { SpeedButton13Click(); }));
    connect(SpeedButton9, &QAbstractButton::clicked, this, guarded([this] { SpeedButton9Click(); }));
}

To07::~To07()
{
    destroyControls();
}

void To07::FormShow()
{
    move(0, 0);
    PageControl1->setCurrentIndex(0);
    ADOConnection1.close();
    ADOConnection1.setConnectionString(session::current().storeConnection);
    ADOConnection1.open();
    ADODataSet1.close();
    ADODataSet1.setCommandText(u"select * from lista_zadan"_s);
    ADODataSet1.open();
    ADODataSet2.close();
    ADODataSet2.setCommandText(u"select * from realizacje"_s);
    ADODataSet2.open();
    ADODataSet3.close();
    ADODataSet3.setCommandText(u"select * from pracownicy"_s);
    ADODataSet3.open();
    ADODataSet3.first();
    while (!ADODataSet3.eof()) {
        const QString name = ADODataSet3.fieldText(u"pracownik"_s);
        for (auto* worker : {DBComboBox1, DBComboBox2, DBComboBox3})
            worker->addItem(name);
        ADODataSet3.next();
    }
    DBGrid1->setFocus();
}

void To07::FormClose()
{
    C_();
    session::registry::windowClosed(session::registry::kRealisation);
}

void To07::loadRealisation()
{
    if (ADODataSet2.isEditing())
        return;
    // Without a task nothing of another task may show: the statement then finds no record.
    const QString lp = DBText1->text().isEmpty() ? u"0"_s : DBText1->text();
    ADODataSet2.close();
    ADODataSet2.setCommandText(u"select * from realizacje where (id_zlec ="_s + lp + u") "_s);
    ADODataSet2.open();
}

void To07::PageControl1Change()
{
    if (PageControl1->currentIndex() == 1)
        loadRealisation();
}

void To07::C_()
{
    ADODataSet1.cancel();
    ADODataSet2.cancel();
    m_protocol->setGreen(false);
}

void To07::SpeedButton12Click()
{
    if (ADODataSet1.fieldText(u"status"_s) == kFinished)
        return;
    if (DBText1->text().isEmpty())
        return;
    // The record shown must be the current task's, read afresh, or the task could get a second one.
    if (!m_protocol->isGreen())
        loadRealisation();
    if (!DBText2->text().isEmpty())
        return;
    if (m_protocol->isGreen())
        return;
    m_protocol->setGreen(true);
    ADODataSet2.append();
    ADODataSet2.setFieldValue(u"dt"_s, QDateTime::currentDateTime());
    ADODataSet2.setFieldValue(u"id_zlec"_s, DBText1->text());
    for (const QString& rating : {u"ocena_1"_s, u"ocena_2"_s, u"ocena_3"_s})
        ADODataSet2.setFieldValue(rating, u"0"_s);
    // The status is stored at once; the task then stays in editing for its description.
    ADODataSet1.edit();
    ADODataSet1.setFieldValue(u"status"_s, u"W realizacji"_s);
    ADODataSet1.post();
    ADODataSet1.edit();
    DBComboBox1->setFocus();
}

void To07::SpeedButton11Click()
{
    if (m_protocol->isGreen())
        return;
    if (!DBText1->text().isEmpty())
        loadRealisation();
    if (DBText2->text().isEmpty())
        return;
    m_protocol->setGreen(true);
    ADODataSet1.edit();
    ADODataSet2.edit();
    DBComboBox1->setFocus();
}

void To07::SpeedButton8Click()
{
    C_();
    loadRealisation();
}

void To07::SpeedButton7Click()
{
    if (!m_protocol->isGreen())
        return;
    ADODataSet2.post();
    // "Zakończone" or a move in the task grid may have stored the task already.
    if (ADODataSet1.isActive() && ADODataSet1.isEditing())
        ADODataSet1.post();
    m_protocol->setGreen(false);
    loadRealisation();
}

void To07::SpeedButton13Click()
{
    if (DBText1->text().isEmpty())
        return;
    ADODataSet1.edit();
    ADODataSet1.setFieldValue(u"status"_s, kFinished);
    ADODataSet1.post();
}

void To07::SpeedButton9Click()
{
    reports::printRealisation(ADODataSet2, ADODataSet1);
}

} // namespace tarn::windows
