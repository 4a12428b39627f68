/*
 * Buttons and keys lead to the same few actions on the table `test`, with ensureOpen() opening the
 * database on first use. add() and edit() begin a transaction and turn the circle green; confirm()
 * commits or cancel() rolls back, and both turn it red again. refresh() rereads the whole table
 * and ends in setCurrentRow(), which keeps m_current, the key label and the grid's current cell in
 * step. m_addedKey marks the row inserted in the open transaction until that transaction ends.
 */
#include "test_grid.h"

#include "action_controls.h"
#include "colors.h"
#include "data_error.h"
#include "document_opener.h"
#include "guard.h"
#include "hidden_controls.h"
#include "shape.h"
#include "sqlite_statement.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::localstore {

namespace colors = framework::colors;

TestGrid::TestGrid(QWidget* host, QString path) : QObject(host), m_store(std::move(path))
{
    setObjectName(u"FDConnection1"_s);
    m_testRows = new LocalRowsModel({}, this);

    using Kind = HiddenControl::Kind;
    // clang-format off
    buildHidden(host, {
        {.name = u"DBGrid1"_s, .bind = &m_testsGrid, .kind = Kind::Grid, .at = {1124, 508, 77, 81}},
        {.name = u"DBText2"_s, .bind = &m_currentKey, .kind = Kind::Text, .at = {1124, 592, 77, 17}},
        {.name = u"Shape2"_s, .bind = &m_indicator, .kind = Kind::Circle, .at = {1124, 612, 22, 22}},
        {.name = u"SpeedButton1"_s, .bind = &m_addButton, .kind = Kind::Button, .at = {592, 743, 82, 22}, .caption = u"Dodaj"_s},
        {.name = u"SpeedButton2"_s, .bind = &m_editButton, .kind = Kind::Button, .at = {508, 743, 82, 22}, .caption = u"Edycja"_s},
        {.name = u"SpeedButton3"_s, .bind = &m_cancelButton, .kind = Kind::Button, .at = {424, 743, 82, 22}, .caption = u"Cofnij"_s},
        {.name = u"SpeedButton4"_s, .bind = &m_confirmButton, .kind = Kind::Button, .at = {340, 743, 82, 22}, .caption = u"Zatwierdź"_s},
        {.name = u"SpeedButton5"_s, .bind = &m_linkButton, .kind = Kind::Button, .at = {592, 688, 44, 44}, .caption = u"?"_s},
    });
    // clang-format on
    m_testsGrid->setModel(m_testRows);
    m_testsGrid->setFont(QFont(u"Arial"_s, 8));
    m_testsGrid->setStyleSheet(u"QTableView { background-color: %1; }"_s.arg(colors::cream.name()));
    m_indicator->setBrushColor(colors::red);
    QFont big(u"Arial"_s, 20);
    big.setBold(true);
    m_linkButton->setFont(big);

    using session::guarded;
    connect(m_addButton, &QAbstractButton::clicked, this, guarded([this] { add(); }));
    connect(m_editButton, &QAbstractButton::clicked, this, guarded([this] { edit(); }));
    connect(m_cancelButton, &QAbstractButton::clicked, this, guarded([this] { cancel(); }));
    connect(m_confirmButton, &QAbstractButton::clicked, this, guarded([this] { confirm(); }));
    connect(m_linkButton, &QAbstractButton::clicked, this, guarded([this] { openLink(); }));
    m_testsGrid->installEventFilter(this);
    // Has to come after setModel(), which gives the view a new selection model; a connection made
    // to an earlier one would miss the changes.
    connect(m_testsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // setCurrentRow() stores m_current before it moves the grid, so the signal its own
                // move causes ends here instead of calling it again.
                if (now.isValid() && now.row() != m_current)
                    setCurrentRow(now.row());
            });
}

bool TestGrid::editing() const
{
    // The circle's colour is the edit state itself, with no separate flag behind it. Painting it
    // in another place would change what the actions do.
    return m_indicator->brushColor() == colors::green;
}

void TestGrid::setEditing(bool on)
{
    m_indicator->setBrushColor(on ? colors::green : colors::red);
}

void TestGrid::setCurrentRow(int row)
{
    const int count = m_testRows->rowCount();
    // Out-of-range rows are accepted: with 4 rows, 10 becomes 3 and -5 becomes 0. An empty table
    // gives -1, for which value() returns null and the key label is cleared.
    m_current = count == 0 ? -1 : std::clamp(row, 0, count - 1);
    const QVariant lp = m_testRows->value(m_current, u"lp"_s);
    m_currentKey->setText(lp.isNull() ? QString() : lp.toString());
    if (m_current >= 0)
        m_testsGrid->setCurrentIndex(m_testRows->index(m_current, 0));
}

void TestGrid::ensureOpen()
{
    if (m_opened)
        return;
    // If this throws, m_opened is still false and the next action tries again.
    m_store.database();
    m_opened = true;
    refresh();
    setCurrentRow(0);
}

void TestGrid::refresh()
{
    // Taken before setRows() replaces the rows it is read from. If the key is gone afterwards, the
    // old position is kept and clamped: losing the last of 3 rows moves the current row from 2 to
    // 1.
    const QVariant lp = m_testRows->value(m_current, u"lp"_s);
    LocalRows rows = readRows(m_store.database(), u"select * from test"_s);
    // The record set's index order.
    const int key = rows.columnIndex(u"lp"_s);
    // Keys are compared as integers, so 10 comes after 9 even if they are held as text. Rows with
    // equal keys keep the order in which the query returned them.
    if (key >= 0)
        std::stable_sort(rows.rows.begin(), rows.rows.end(), [key](const QVariantList& l, const QVariantList& r) {
            return l.at(key).toLongLong() < r.at(key).toLongLong();
        });
    m_testRows->setRows(std::move(rows));
    // Stay on the same row where it still exists.
    int row = m_current;
    for (int i = 0; !lp.isNull() && i < m_testRows->rowCount(); ++i)
        if (m_testRows->value(i, u"lp"_s) == lp)
            row = i;
    setCurrentRow(row);
}

int TestGrid::rowNumber() const
{
    if (m_current < 0)
        return 0;
    if (m_addedKey >= 0 && m_testRows->value(m_current, u"lp"_s).toLongLong() == m_addedKey)
        return -1;
    return m_current + 1;
}

void TestGrid::add()
{
    ensureOpen();
    if (m_current >= 0)
        m_rememberedRow = int(m_testRows->value(m_current, u"lp"_s).toLongLong() + 1);
    // Runs before the editing check, so adding during an edit still rereads the rows but begins no
    // second transaction.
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
    // The rows are sorted by `lp`, so the last one has the highest key and is taken to be the new
    // row.
    setCurrentRow(m_testRows->rowCount() - 1);
    // Reached only once the insert has succeeded; after a failure the circle does not turn green.
    setEditing(true);
}

void TestGrid::edit()
{
    ensureOpen();
    // A second transaction cannot be started inside the first.
    if (m_current < 0 || editing())
        return;
    m_rememberedRow = int(m_testRows->value(m_current, u"lp"_s).toLongLong());
    m_store.database().begin();
    setEditing(true);
}

void TestGrid::cancel()
{
    ensureOpen();
    setEditing(false);
    m_addedKey = -1;
    m_store.database().rollback();
    // Rereads after the rollback, so an added row is no longer among the rows. If it was current
    // at 3 of rows 0 to 3, the current row becomes 2.
    refresh();
}

void TestGrid::confirm()
{
    if (!editing() || m_current < 0)
        return;
    // Read while m_addedKey is still set, since rowNumber() returns -1 for an added row only then.
    // The third row gives 3 and is selected again as index 2 below; -1 selects the last row.
    m_rememberedRow = rowNumber();
    // If the commit throws, the added key and the edit state are left as they were, so the user
    // can still confirm again or cancel.
    m_store.database().commit();
    m_addedKey = -1;
    setEditing(false);
    refresh();
    if (m_rememberedRow > 0)
        setCurrentRow(m_rememberedRow - 1);
    else if (m_rememberedRow < 0)
        setCurrentRow(m_testRows->rowCount() - 1);
}

void TestGrid::openLink()
{
    ensureOpen();
    if (m_current < 0)
        return;
    // value() returns null for a missing column and for an empty cell alike, so the missing column
    // is told apart first. An empty link is no error and opens nothing.
    if (m_testRows->rows().columnIndex(u"link"_s) < 0)
        throw data::DataError(u"Tabela test nie ma kolumny „link”."_s);
    const QString link = m_testRows->value(m_current, u"link"_s).toString().trimmed();
    if (!link.isEmpty())
        openDocument(link);
}

bool TestGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_testsGrid && event->type() == QEvent::KeyPress)
        keyDown(static_cast<QKeyEvent*>(event));
    // The key is not consumed: the base filter returns false, so the grid still handles it after
    // the action has run.
    return QObject::eventFilter(watched, event);
}

void TestGrid::keyDown(QKeyEvent* event)
{
    // Keys arrive through the event filter and not through the guarded button slots, so the same
    // actions get their guard here.
    session::guard([&] {
        switch (event->key()) {
        case Qt::Key_Insert:
            add();
            break;
        case Qt::Key_Escape:
            cancel();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (editing())
                confirm();
            else
                edit();
            break;
        default:
            break;
        }
    });
}

} // namespace tarn::localstore
