/*
 * Drives the grid and its model against a record set opened on a temporary store, checking that
 * both sides stay in step. Changes made through the record set must show up as rows, cell text and
 * the current index, while clicks and keys sent to the grid must move, cancel or delete in the
 * record set. Each test builds its own StoreFixture, so it starts from the same three offers.
 * Record numbers count from 1 and model rows from 0.
 */
#include "grid_test.h"

#include "db_grid.h"
#include "grid_model.h"
#include "store_fixture.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn::widgets;
using tarn::data::RecordSetState;

namespace {

// visualRect() answers in viewport coordinates, so the click goes to the viewport and not to the
// grid. The row must be laid out in view and column 1 must be visible, or the rectangle has no
// usable centre.
void clickRow(DBGrid& grid, int row)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

void GridTest::modelStaysConsistent()
{
    StoreFixture f;
    GridModel model;
    // Attached before the data source, so the first fill is checked too. The tester follows the
    // model's signals and reports a broken row or reset sequence as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSource(&f.offersSource);
    QCOMPARE(model.rowCount(), 3);
    f.offers.append();
    QCOMPARE(model.rowCount(), 4);
    f.offers.setFieldValue(u"temat_oferty"_s, u"Nowa"_s);
    f.offers.post();
    f.offers.setRecNo(2);
    f.offers.deleteRecord();
    QCOMPARE(model.rowCount(), 3);
    // No row has lp -1: the rows go, but the two selected columns stay.
    f.reopenOffers(u"select lp, temat_oferty from oferty where lp = -1"_s);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 2);
    f.offers.close();
    QCOMPARE(model.rowCount(), 0);

    // A long result: the grid starts with the rows read at open and grows as the rest are read.
    f.store.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                 u"INSERT INTO oferty (temat_oferty) SELECT printf('T%04d', i) FROM n"_s);
    // The pattern leaves out the other offers, so exactly 3000 rows match. Descending order puts
    // T3000 at row 0 and T0001 at row 2999.
    f.reopenOffers(u"select lp, temat_oferty from oferty where temat_oferty like 'T%' order by temat_oferty desc"_s);
    QVERIFY(model.rowCount() > 0 && model.rowCount() < 3000);
    QTRY_COMPARE(model.rowCount(), 3000);
    QCOMPARE(model.index(2999, 1).data().toString(), u"T0001"_s);
}

void GridTest::cellText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date") << u"z_dnia"_s << 0 << u"2024-03-05"_s;
    QTest::newRow("date and time") << u"dt"_s << 0 << u"2024-03-05 14:30"_s;
    QTest::newRow("rich text") << u"opis_oferty"_s << 0 << u"Pierwszy opis"_s;
    // The fixture gives the first offer no status, and null must show as empty text.
    QTest::newRow("null") << u"status"_s << 0 << u""_s;
    QTest::newRow("text of another row") << u"temat_oferty"_s << 2 << u"Drzwi"_s;
}

void GridTest::cellText()
{
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(QString, expected);
    StoreFixture f;
    GridModel model;
    model.setDataSource(&f.offersSource);
    model.setColumns({GridColumn{.field = field}});
    // trimmed() keeps a line break that the RTF text's closing \par may leave from deciding the
    // result.
    QCOMPARE(model.index(row, 0).data().toString().trimmed(), expected);
    QCOMPARE(f.offers.recNo(), 1); // reading a row never moves to it
}

void GridTest::columnListSurvivesReopen()
{
    StoreFixture f;
    DBGrid grid;
    grid.setDataSource(&f.offersSource);
    // The hidden column keeps its place, so temat_oferty stays at index 2 in the checks below.
    grid.setColumns({GridColumn{.field = u"lp"_s, .width = 45}, GridColumn{.field = u"dt"_s, .visible = false},
                     GridColumn{.field = u"temat_oferty"_s,
                                .title = u"Temat"_s,
                                .width = 201,
                                .color = QColor(0, 255, 255),
                                .alignment = Qt::AlignRight | Qt::AlignVCenter}});
    f.reopenOffers(u"select * from oferty where lp > 1"_s);

    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), u"lp"_s);
    QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), u"Temat"_s);
    QVERIFY(grid.isColumnHidden(1));
    QCOMPARE(grid.columnWidth(0), 45);
    QCOMPARE(grid.columnWidth(2), 201);
    const QModelIndex cell = grid.model()->index(0, 2);
    QCOMPARE(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 255));
    QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void GridTest::currentRowFollowsRecordSet()
{
    StoreFixture f;
    DBGrid grid;
    grid.setDataSource(&f.offersSource);
    QCOMPARE(grid.currentIndex().row(), 0);
    f.offers.setRecNo(3);
    QCOMPARE(grid.currentIndex().row(), 2);
    // An empty result has no row to stand on, so the index must turn invalid.
    f.reopenOffers(u"select * from oferty where lp = -1"_s);
    QVERIFY(!grid.currentIndex().isValid());
}

void GridTest::choosingRowMovesRecordSet()
{
    StoreFixture f;
    DBGrid grid;
    grid.setDataSource(&f.offersSource);
    grid.resize(600, 300);
    grid.show();
    // Rows need a real layout before clickRow() can aim at them.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    clickRow(grid, 2);
    QCOMPARE(f.offers.recNo(), 3);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(f.offers.recNo(), 2);
    QCOMPARE(grid.currentIndex().row(), 1);
}

void GridTest::ctrlEndReachesLastRowOfLongList()
{
    // Pressed before the rest of a long list is read: the last row of the list, not of the part read.
    StoreFixture f;
    f.store.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                 u"INSERT INTO oferty (temat_oferty) SELECT printf('T%04d', i) FROM n"_s);
    DBGrid grid;
    grid.setDataSource(&f.offersSource);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    f.reopenOffers(u"select lp, temat_oferty from oferty order by temat_oferty"_s);
    // Guards the premise: with all 3003 rows already read, the key press would prove nothing.
    QVERIFY(f.offers.rowsRead() < 3003);

    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    // The 3 fixture offers sort before T0001, so T3000 is record 3003, at row 3002.
    QCOMPARE(f.offers.recNo(), 3003);
    QCOMPARE(f.offers.fieldText(u"temat_oferty"_s), u"T3000"_s);
    QCOMPARE(grid.currentIndex().row(), 3002);
}

void GridTest::choosingRowDropsUnchangedNewRow()
{
    StoreFixture f;
    DBGrid grid;
    grid.setDataSource(&f.offersSource);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    f.offers.append();
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.currentIndex().row(), 3);

    // The move drops the new row, so the grid's rows change under the click.
    clickRow(grid, 1);
    QCOMPARE(f.offers.state(), RecordSetState::Browse);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(f.offers.recNo(), 2);
    // Retried, as the grid's index may settle only once events are processed.
    QTRY_COMPARE(grid.currentIndex().row(), 1);
}

void GridTest::escCancelsPendingRow()
{
    StoreFixture f;
    DBGrid grid;
    grid.setDataSource(&f.offersSource);
    grid.setReadOnly(true);
    // The edit starts in the record set, so a read-only grid must still let Esc cancel it.
    f.offers.edit();
    f.offers.setFieldValue(u"temat_oferty"_s, u"Zmieniony"_s);
    QTest::keyClick(&grid, Qt::Key_Escape);
    QCOMPARE(f.offers.state(), RecordSetState::Browse);
    QCOMPARE(f.offers.fieldValue(u"temat_oferty"_s).toString(), u"Dach"_s);
}

void GridTest::ctrlDelete_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<int>("questions");
    QTest::newRow("answered Cancel") << false << false << 3 << 1;
    QTest::newRow("answered OK") << false << true << 2 << 1;
    // The answer is OK here, so only the read-only setting can keep the row.
    QTest::newRow("read-only grid") << true << true << 3 << 0;
}

void GridTest::ctrlDelete()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, answer);
    QFETCH(int, rowsLeft);
    QFETCH(int, questions);
    StoreFixture f;
    DBGrid grid;
    grid.setDataSource(&f.offersSource);
    grid.setReadOnly(readOnly);
    f.offers.setRecNo(2);
    f.prompt.scriptConfirm(answer);

    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);

    const auto asked = f.prompt.calls(tarn::testsupport::PromptDouble::Kind::Confirm);
    // A size mismatch returns from the test here, so first() below isn't called on an empty list.
    QCOMPARE(asked.size(), questions);
    if (questions) {
        QCOMPARE(asked.first().caption, u"Confirm"_s);
        QCOMPARE(asked.first().message, u"Delete record?"_s);
    }
    QCOMPARE(f.store.count(u"oferty"_s), rowsLeft);
    QCOMPARE(grid.model()->rowCount(), rowsLeft);
    QVERIFY(f.prompt.errors().isEmpty());
}
