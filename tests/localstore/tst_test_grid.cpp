/*
 * Drives TestGrid, which edits the test table of a local SQLite file, through its buttons and
 * keys. Add and Edit open a transaction and turn the circle green; Confirm commits, and Abandon
 * rolls back and leaves the edit state. The tests compare what the grid shows with what a second
 * connection can read, so uncommitted rows are told apart from stored ones. init builds a new
 * file, prompt, host and grid for every test, and links go to a recording function instead of
 * being opened.
 */
#include "action_controls.h"
#include "colors.h"
#include "document_opener.h"
#include "employees_window.h"
#include "local_fixture.h"
#include "prompt_double.h"
#include "shape.h"
#include "test_grid.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tarn::localstore;
using localtest::Other;
namespace colors = tarn::framework::colors;

class TestTestGrid : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<tarn::testsupport::PromptDouble> m_prompt;
    TestGrid* m_grid = nullptr;
    // The targets passed to the document opener since init, in order.
    QStringList m_opened;

    // A failed check in here returns only from this helper; the test is marked as failed but runs
    // on.
    void click(const QString& name)
    {
        auto* b = m_host->findChild<QAbstractButton*>(name);
        QVERIFY2(b, qPrintable(name));
        b->click();
    }

    // Calls the handler directly, because the grid is hidden and would not get key presses from
    // the window system.
    void key(Qt::Key k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        m_grid->DBGrid1KeyDown(&press);
    }

    // The circle's colour is the visible sign of the edit state, so the tests use it to tell
    // editing from browsing.
    bool green() const { return m_grid->Shape2->brushColor() == colors::green; }

    // Counts through a separate connection, so only committed rows are seen. It is closed on
    // return and cannot hold up the grid's next write.
    qint64 storedRows()
    {
        Other other(m_path);
        return other.scalar(u"select count(*) from test"_s).toLongLong();
    }

private slots:
    void init()
    {
        static int n = 0;
        m_path = m_dir.filePath(u"BAZA_sqlite%1.db"_s.arg(++n));
        {
            // Two rows, one with a link and one with an empty link. The connection closes at the
            // end of the block, before the grid is made.
            Other setup(m_path);
            setup.db.exec(u"CREATE TABLE test (lp INTEGER PRIMARY KEY AUTOINCREMENT, dt TEXT, link TEXT);"
                          u"INSERT INTO test (dt, link) VALUES ('2024-01-01 10:00:00', 'https://example.com/a'),"
                          u"('2024-01-02 10:00:00', '')"_s);
        }
        m_prompt = std::make_unique<tarn::testsupport::PromptDouble>();
        m_host = std::make_unique<QWidget>();
        m_grid = new TestGrid(m_host.get(), m_path);
        m_opened.clear();
        // Replaces the real opener, so that no browser starts and the target can be compared.
        setDocumentOpener([this](const QString& target) { m_opened.append(target); });
    }

    void cleanup()
    {
        // The opener installed by init captures this object, so it is taken out again after every
        // test.
        setDocumentOpener({});
        // The host goes before the prompt, in reverse order of making, so the prompt is still
        // there while the controls are destroyed.
        m_host.reset();
        m_prompt.reset();
    }

    void opensOnFirstActionOnly()
    {
        QVERIFY(!m_grid->store().isOpen());
        // The first action of any kind opens the file, and the row text then shows the lp of the
        // first row.
        click(u"SpeedButton2"_s);
        QVERIFY(m_grid->store().isOpen());
        QCOMPARE(m_grid->rows().rowCount(), 2);
        QCOMPARE(m_grid->DBText2->text(), u"1"_s);
    }

    void missingFileIsNotCreated()
    {
        QWidget host;
        const QString path = m_dir.filePath(u"brak.db"_s);
        // Unlike AkcjeStore, which makes its file on first use, the grid reports a missing file
        // and leaves the disk as it was.
        TestGrid grid(&host, path);
        grid.SpeedButton1->click();
        QCOMPARE(m_prompt->errors().size(), 1);
        QVERIFY(!QFile::exists(path));
        QVERIFY(grid.Shape2->brushColor() == colors::red);
    }

    void addThenConfirmCommits()
    {
        click(u"SpeedButton1"_s);
        QVERIFY(green());
        // The grid reads through the connection that holds the transaction, so it sees its own new
        // row at once, as the third, with index 2.
        QCOMPARE(m_grid->rows().rowCount(), 3);
        QCOMPARE(m_grid->currentRow(), 2);
        QVERIFY(!m_grid->rows().value(2, u"dt"_s).toString().isEmpty());
        QVERIFY(m_grid->store().inTransaction());
        // Others do not see the row before the commit.
        QCOMPARE(storedRows(), 2);

        click(u"SpeedButton4"_s);
        QVERIFY(!green());
        QVERIFY(!m_grid->store().inTransaction());
        QCOMPARE(storedRows(), 3);
        // A new row has no row number of its own yet, so the last row is current again.
        QCOMPARE(m_grid->b, -1);
        QCOMPARE(m_grid->currentRow(), 2);
        QCOMPARE(m_grid->DBText2->text(), u"3"_s);
        QVERIFY(m_prompt->errors().isEmpty());
    }

    void addThenAbandonRollsBack()
    {
        click(u"SpeedButton1"_s);
        // The rollback removes the new row from the grid as well as from the transaction, so both
        // counts are back at 2.
        click(u"SpeedButton3"_s);
        QVERIFY(!green());
        QVERIFY(!m_grid->store().inTransaction());
        QCOMPARE(m_grid->rows().rowCount(), 2);
        QCOMPARE(storedRows(), 2);
        QVERIFY(m_prompt->errors().isEmpty());
    }

    void addWhileEditingOnlyRefreshes()
    {
        click(u"SpeedButton1"_s);
        // A second insert would make 4 rows, and a second BEGIN would bring an engine error;
        // neither may happen.
        click(u"SpeedButton1"_s);
        QVERIFY(green());
        QCOMPARE(m_grid->rows().rowCount(), 3);
        QVERIFY(m_prompt->errors().isEmpty());
    }

    void editThenConfirmKeepsTheRow()
    {
        click(u"SpeedButton2"_s); // opens on the first row
        // Edit has already opened a transaction on the first row, so it is abandoned before
        // another row is chosen and edited.
        click(u"SpeedButton3"_s);
        m_grid->setCurrentRow(1);
        click(u"SpeedButton2"_s);
        QVERIFY(green());
        QCOMPARE(m_grid->b, 2);
        // A second Edit cannot start a transaction inside the first and does nothing.
        click(u"SpeedButton2"_s);
        click(u"SpeedButton4"_s);
        QVERIFY(!green());
        QCOMPARE(m_grid->b, 2);
        // Confirming reloads the rows, yet the second row must stay current and not give way to
        // the first or the last.
        QCOMPARE(m_grid->currentRow(), 1);
        QVERIFY(!m_grid->store().inTransaction());
        QVERIFY2(m_prompt->errors().isEmpty(), qPrintable(m_prompt->errors().join(u'\n')));
    }

    void refusedActions()
    {
        {
            Other other(m_path);
            // The table is emptied before the grid first opens the file, so Edit finds no current
            // row and must not start a transaction.
            other.db.exec(u"DELETE FROM test"_s);
        }
        click(u"SpeedButton2"_s); // Edit without a row
        QVERIFY(!green());
        QVERIFY(!m_grid->store().inTransaction());
        // Confirm checks the state first and stays silent when nothing is being edited, whereas
        // Abandon below goes to the engine and shows its refusal.
        click(u"SpeedButton4"_s); // Confirm while browsing
        QVERIFY(m_prompt->errors().isEmpty());
        // Abandon with no transaction: the engine's error, the circle red.
        click(u"SpeedButton3"_s);
        QCOMPARE(m_prompt->errors().size(), 1);
        QVERIFY2(m_prompt->errors().first().contains(u"no transaction is active"_s),
                 qPrintable(m_prompt->errors().first()));
        QVERIFY(!green());
    }

    void keys()
    {
        key(Qt::Key_Insert);
        QVERIFY(green());
        // Return and the keypad's Enter depend on the state: they confirm while editing and start
        // an edit while browsing.
        key(Qt::Key_Return); // confirms in the edit state
        QVERIFY(!green());
        QCOMPARE(storedRows(), 3);
        key(Qt::Key_Enter); // edits in the browse state
        QVERIFY(green());
        // Escape abandons the edit, so no transaction may be left open.
        key(Qt::Key_Escape);
        QVERIFY(!green());
        QVERIFY(!m_grid->store().inTransaction());
        QVERIFY(m_prompt->errors().isEmpty());
    }

    void questionMarkOpensTheLinkWithoutATransaction()
    {
        // The first press also opens the file, which makes the first row, the one with a link,
        // current.
        click(u"SpeedButton5"_s);
        QCOMPARE(m_opened, QStringList{u"https://example.com/a"_s});
        QVERIFY(!m_grid->store().inTransaction());
        // An empty link opens nothing; Add still works afterwards.
        m_grid->setCurrentRow(1);
        click(u"SpeedButton5"_s);
        QCOMPARE(m_opened.size(), 1);
        // A transaction left open by the link button would make this Add fail.
        click(u"SpeedButton1"_s);
        QVERIFY(green());
        QVERIFY(m_prompt->errors().isEmpty());
    }

    void controlsAreHiddenAndPlaced()
    {
        m_host->resize(1000, 450);
        // Shown first, because children of a hidden host count as invisible whatever their own
        // setting.
        m_host->show();
        const QList<std::tuple<QString, QRect, QString>> expected{
            {u"SpeedButton1"_s, {592, 743, 82, 22}, u"Dodaj"_s},
            {u"SpeedButton2"_s, {508, 743, 82, 22}, u"Edycja"_s},
            {u"SpeedButton3"_s, {424, 743, 82, 22}, u"Cofnij"_s},
            {u"SpeedButton4"_s, {340, 743, 82, 22}, u"Zatwierdź"_s},
            {u"SpeedButton5"_s, {592, 688, 44, 44}, u"?"_s}};
        for (const auto& [name, rect, caption] : expected) {
            auto* b = m_host->findChild<QAbstractButton*>(name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->geometry(), rect);
            QCOMPARE(b->text(), caption);
            QVERIFY(!b->isVisible());
        }
        auto* grid = m_host->findChild<QTableView*>(u"DBGrid1"_s);
        QVERIFY(grid);
        QCOMPARE(grid->geometry(), QRect(1124, 508, 77, 81));
        QVERIFY(!grid->isVisible());
        QVERIFY(!m_host->findChild<QWidget*>(u"Shape2"_s)->isVisible());
        QVERIFY(!m_host->findChild<QLabel*>(u"DBText2"_s)->isVisible());
    }

    void employeesWindowCarriesTheGrid()
    {
        tarn::windows::EmployeesWindow window;
        for (const char* name : {"DBGrid1", "DBText2", "Shape2", "SpeedButton1", "SpeedButton2", "SpeedButton3",
                                 "SpeedButton4", "SpeedButton5"}) {
            auto* w = window.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w, name);
            // The window is never shown here, so isVisible would be false for everything;
            // isVisibleTo tells whether the control would appear along with the window.
            QVERIFY2(!w->isVisibleTo(&window), name);
        }
        // Creating the window must not open the file; that waits for the first action in the grid.
        QVERIFY(!window.testGrid().store().isOpen());
    }
};

QTEST_MAIN(TestTestGrid)
#include "tst_test_grid.moc"
