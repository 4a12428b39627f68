#include "test_grid.h"

#include "action_controls.h"
#include "colors.h"
#include "data_error.h"
#include "document_opener.h"
#include "guard.h"
#include "shape.h"
#include "sqlite_statement.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::localstore {

namespace colors = framework::colors;

namespace {

framework::SpeedButton* button(QWidget* host, const QString& name, const QString& caption, const QRect& at)
{
    auto* b = new framework::SpeedButton(host);
    b->setObjectName(name);
    b->setText(caption);
    b->setGeometry(at);
    b->setVisible(false);
    return b;
}

} // namespace

TestGrid::TestGrid(QWidget* host, QString path) : QObject(host), m_store(std::move(path))
{
    setObjectName(u"FDConnection1"_s);
    m_model = new LocalRowsModel({}, this);

    DBGrid1 = new QTableView(host);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setGeometry(1124, 508, 77, 81);
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setFont(QFont(u"Arial"_s, 8));
    DBGrid1->setStyleSheet(u"QTableView { background-color: %1; }"_s.arg(colors::cream.name()));
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setVisible(false);

    DBText2 = new QLabel(host);
    DBText2->setObjectName(u"DBText2"_s);
    DBText2->setGeometry(1124, 592, 77, 17);
    DBText2->setVisible(false);

    Shape2 = new widgets::Shape(host);
    Shape2->setObjectName(u"Shape2"_s);
    Shape2->setGeometry(1124, 612, 22, 22);
    Shape2->setBrushColor(colors::red);
    Shape2->setVisible(false);

    SpeedButton1 = button(host, u"SpeedButton1"_s, u"Dodaj"_s, {592, 743, 82, 22});
    SpeedButton2 = button(host, u"SpeedButton2"_s, u"Edycja"_s, {508, 743, 82, 22});
    SpeedButton3 = button(host, u"SpeedButton3"_s, u"Cofnij"_s, {424, 743, 82, 22});
    SpeedButton4 = button(host, u"SpeedButton4"_s, u"Zatwierdź"_s, {340, 743, 82, 22});
    SpeedButton5 = button(host, u"SpeedButton5"_s, u"?"_s, {592, 688, 44, 44});
    QFont big(u"Arial"_s, 20);
    big.setBold(true);
    SpeedButton5->setFont(big);

    using session::guarded;
    connect(SpeedButton1, &QAbstractButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QAbstractButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QAbstractButton::clicked, this, guarded([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QAbstractButton::clicked, this, guarded([this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QAbstractButton::clicked, this, guarded([this] { SpeedButton5Click(); }));
    DBGrid1->installEventFilter(this);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (now.isValid() && now.row() != m_current)
            setCurrentRow(now.row());
    });
}

bool TestGrid::editing() const
{
    return Shape2->brushColor() == colors::green;
}

void TestGrid::setEditing(bool on)
{
    Shape2->setBrushColor(on ? colors::green : colors::red);
}

void TestGrid::setCurrentRow(int row)
{
    const int count = m_model->rowCount();
    m_current = count == 0 ? -1 : std::clamp(row, 0, count - 1);
    const QVariant lp = m_model->value(m_current, u"lp"_s);
    DBText2->setText(lp.isNull() ? QString() : lp.toString());
    if (m_current >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_current, 0));
}

void TestGrid::ensureOpen()
{
    if (m_opened)
        return;
    m_store.database();
    m_opened = true;
    refresh();
    setCurrentRow(0);
}

void TestGrid::refresh()
{
    const QVariant lp = m_model->value(m_current, u"lp"_s);
    LocalRows rows = readRows(m_store.database(), u"select * from test"_s);
    // The record set's index order.
    const int key = rows.columnIndex(u"lp"_s);
    if (key >= 0)
        std::stable_sort(rows.rows.begin(), rows.rows.end(), [key](const QVariantList& l, const QVariantList& r) {
            return l.at(key).toLongLong() < r.at(key).toLongLong();
        });
    m_model->setRows(std::move(rows));
    // Stay on the same row where it still exists.
    int row = m_current;
    for (int i = 0; !lp.isNull() && i < m_model->rowCount(); ++i)
        if (m_model->value(i, u"lp"_s) == lp)
            row = i;
    setCurrentRow(row);
}

int TestGrid::rowNumber() const
{
    if (m_current < 0)
        return 0;
    if (m_addedKey >= 0 && m_model->value(m_current, u"lp"_s).toLongLong() == m_addedKey)
        return -1;
    return m_current + 1;
}

void TestGrid::SpeedButton1Click()
{
    ensureOpen();
    if (m_current >= 0)
        b = int(m_model->value(m_current, u"lp"_s).toLongLong() + 1);
    refresh();
    if (editing())
        return;
    data::SqliteDatabase& db = m_store.database();
    db.begin();
    try {
        data::SqliteStatement insert(db, u"INSERT INTO test (dt) VALUES (?)"_s);
        insert.bind(1, localNowText());
        insert.run();
        m_addedKey = db.lastInsertId();
    } catch (...) {
        // A failed insert must not leave a transaction that the next action trips over.
        db.rollback();
        throw;
    }
    refresh();
    setCurrentRow(m_model->rowCount() - 1);
    setEditing(true);
}

void TestGrid::SpeedButton2Click()
{
    ensureOpen();
    // A second transaction cannot be started inside the first.
    if (m_current < 0 || editing())
        return;
    b = int(m_model->value(m_current, u"lp"_s).toLongLong());
    m_store.database().begin();
    setEditing(true);
}

void TestGrid::SpeedButton3Click()
{
    ensureOpen();
    setEditing(false);
    m_addedKey = -1;
    m_store.database().rollback();
    refresh();
}

void TestGrid::SpeedButton4Click()
{
    if (!editing() || m_current < 0)
        return;
    b = rowNumber();
    m_store.database().commit();
    m_addedKey = -1;
    setEditing(false);
    refresh();
    if (b > 0)
        setCurrentRow(b - 1);
    else if (b < 0)
        setCurrentRow(m_model->rowCount() - 1);
}

void TestGrid::SpeedButton5Click()
{
    ensureOpen();
    if (m_current < 0)
        return;
    if (m_model->rows().columnIndex(u"link"_s) < 0)
        throw data::DataError(u"Tabela test nie ma kolumny „link”."_s);
    const QString link = m_model->value(m_current, u"link"_s).toString().trimmed();
    if (!link.isEmpty())
        openDocument(link);
}

bool TestGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress)
        DBGrid1KeyDown(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

void TestGrid::DBGrid1KeyDown(QKeyEvent* event)
{
    session::guard([&] {
        switch (event->key()) {
        case Qt::Key_Insert:
            SpeedButton1Click();
            break;
        case Qt::Key_Escape:
            SpeedButton3Click();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (editing())
                SpeedButton4Click();
            else
                SpeedButton2Click();
            break;
        default:
            break;
        }
    });
}

} // namespace tarn::localstore
