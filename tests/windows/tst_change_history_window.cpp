// The change history viewer: F8 in a record window shows the current row's changes, newest first;
// from the main menu, every row's changes narrowed by a period and a login.
#include "change_history.h"
#include "change_history_window.h"
#include "db_grid.h"
#include "filter_controls.h"
#include "session.h"
#include "find_control.h"
#include "window_fixture.h"
#include "window_numbers.h"

#include <QMdiArea>
#include <QPlainTextEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;
using tarn::data::RecordSet;
using tarn::testsupport::findControl;

// The fixture's store writes rows without leaving history entries; only the edits posted through a
// RecordSet show up, and the expected counts rely on that. The change author is state outside this
// class, so it is set before each test and cleared after it.
class TestChangeHistoryWindow : public QObject
{
    Q_OBJECT
    WindowFixture f;

    // Works on the current row, so the caller has to locate the row first. Each call is a full
    // edit and post and makes one history entry: two calls on a row give two entries, not a merged
    // one.
    static void change(RecordSet& records, const QString& field, const QVariant& value)
    {
        records.edit();
        records.setFieldValue(field, value);
        records.post();
    }

    // Pending events run first so that a window opened by a key press has become the active one.
    // The result is null when there is no window area and also when another kind of window is
    // active, which the test of a new row relies on.
    static ChangeHistoryWindow* openedHistory()
    {
        QCoreApplication::processEvents();
        return s::registry::mdiArea() ? qobject_cast<ChangeHistoryWindow*>(s::registry::mdiArea()->activeSubWindow())
                                      : nullptr;
    }

    // Keeps the order of the entries, so comparing the result checks the sorting as well as the
    // values. The walk moves the current row.
    static QStringList column(RecordSet& entries, const QString& field)
    {
        QStringList out;
        for (entries.first(); !entries.eof(); entries.next())
            out << entries.fieldText(field);
        return out;
    }

private slots:
    // These rows are global test data: Qt Test runs the test functions again for each of them.
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init()
    {
        f.setUp();
        tarn::data::setChangeAuthor({u"anna"_s, u"Nowak Anna"_s});
    }
    void cleanup()
    {
        // Runs after a failed check too, so a login set in the middle of a test does not carry
        // over to the next one.
        tarn::data::clearChangeAuthor();
        f.tearDown();
    }

    void keyShowsTheCurrentRowsChangesNewestFirst_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::newRow("Rejestr zleceń") << int(tarn::app::kTaskRegister) << u"lista_zadan"_s << u"temat"_s;
        QTest::newRow("Pracownicy") << int(tarn::app::kEmployees) << u"pracownicy"_s << u"kod"_s;
    }
    void keyShowsTheCurrentRowsChangesNewestFirst()
    {
        QFETCH(int, window);
        QFETCH(QString, table);
        QFETCH(QString, field);
        // Tasks show in the register's period, around the session's day.
        const QVariantMap dated = table == u"lista_zadan"_s ? QVariantMap{{u"z_dnia"_s, u"2023-07-08"_s}} : QVariantMap{};
        QVariantMap a = dated, b = dated;
        a.insert(field, u"a"_s);
        b.insert(field, u"b"_s);
        const qint64 first = f.store().insert(table, a);
        const qint64 second = f.store().insert(table, b);
        QWidget* w = f.open(window);
        RecordSet& records = WindowFixture::records(w);
        // The row under test gets two changes and the other row the last one of all. A history
        // that did not keep to the current row would begin with that foreign entry.
        QVERIFY(records.locate(u"lp"_s, second));
        change(records, field, u"pierwsza"_s);
        change(records, field, u"druga"_s);
        QVERIFY(records.locate(u"lp"_s, first));
        change(records, field, u"inny wiersz"_s);
        QVERIFY(records.locate(u"lp"_s, second));

        auto* grid = w->findChild<tarn::widgets::DBGrid*>();
        grid->setFocus();
        QTest::keyClick(grid, tarn::framework::RecordWindow::kHistoryKey);
        ChangeHistoryWindow* history = openedHistory();
        QVERIFY(history);
        QCOMPARE(column(history->entries(), u"lp_wiersza"_s), QStringList(2, QString::number(second)));
        // The value goes from b to pierwsza and then to druga, so the entry with druga comes
        // first.
        QCOMPARE(column(history->entries(), u"zmiany"_s),
                 (QStringList{field + u": pierwsza → druga"_s, field + u": b → pierwsza"_s}));
        QCOMPARE(column(history->entries(), u"uzytkownik"_s), QStringList(2, u"anna"_s));
        QVERIFY(findControl<tarn::widgets::DBGrid>(history, u"historyGrid"_s)->isReadOnly());
    }

    // An appended row is not saved yet and has no changes to show: the key brings one message and
    // no history window.
    void keyOnANewRowSaysWhy()
    {
        QWidget* w = f.open(tarn::app::kEmployees);
        WindowFixture::records(w).append();
        auto* grid = w->findChild<tarn::widgets::DBGrid*>();
        grid->setFocus();
        QTest::keyClick(grid, tarn::framework::RecordWindow::kHistoryKey);
        QCOMPARE(f.prompt().calls(tarn::testsupport::PromptDouble::Kind::Information).size(), 1);
        QVERIFY(!openedHistory());
    }

    void allRowsNarrowedByPeriodAndLogin()
    {
        const qint64 lp = f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Alfa"_s}});
        {
            // The block closes and destroys the record set, and then its connection, before the
            // history window opens.
            tarn::data::Connection connection;
            connection.setConnectionString(s::current().storeConnection);
            RecordSet records;
            records.setConnection(&connection);
            records.setCommandText(u"select * from klienci"_s);
            records.open();
            change(records, u"Nip"_s, u"1"_s);
            tarn::data::setChangeAuthor({u"ewa"_s, u"Lis Ewa"_s});
            change(records, u"Nip"_s, u"2"_s);
            records.close();
        }
        ChangeHistoryWindow* history = ChangeHistoryWindow::open(std::nullopt);
        QCoreApplication::processEvents();
        // The default period is the last month up to the session's day; the entries are of today.
        findControl<tarn::framework::DatePicker>(history, u"fromDayPicker"_s)->setDate(QDate::currentDate());
        findControl<tarn::framework::DatePicker>(history, u"toDayPicker"_s)->setDate(QDate::currentDate());
        history->applyFilter();
        QCOMPARE(column(history->entries(), u"uzytkownik"_s), (QStringList{u"ewa"_s, u"anna"_s}));
        QCOMPARE(column(history->entries(), u"lp_wiersza"_s), QStringList(2, QString::number(lp)));
        // Opened on its own, it fills the area like every record window, and the box under the grid
        // shows the whole of the current entry.
        QVERIFY(history->isMaximized());
        auto* memo = findControl<QPlainTextEdit>(history, u"changesMemo"_s);
        QVERIFY(memo);
        QCOMPARE(memo->toPlainText(), history->entries().fieldValue(u"zmiany"_s).toString());

        // The stored login is ewa, so the capitals show that case does not matter. Return has to
        // run the filter without a call to applyFilter.
        findControl<tarn::framework::SearchEdit>(history, u"loginEdit"_s)->setText(u"EWA"_s);
        QTest::keyClick(findControl<tarn::framework::SearchEdit>(history, u"loginEdit"_s), Qt::Key_Return);
        QCOMPARE(column(history->entries(), u"pracownik"_s), QStringList{u"Lis Ewa"_s});

        // Joined into the statement as it stands, this text would widen the condition. Compared as
        // a value, it matches no login.
        findControl<tarn::framework::SearchEdit>(history, u"loginEdit"_s)->setText(u"ewa' or 'a'='a"_s);
        history->applyFilter();
        QCOMPARE(history->entries().recordCount(), 0);

        // With the login cleared only the period narrows the list: five days ago to yesterday,
        // which leaves out both of today's entries.
        findControl<tarn::framework::SearchEdit>(history, u"loginEdit"_s)->clear();
        findControl<tarn::framework::DatePicker>(history, u"toDayPicker"_s)->setDate(QDate::currentDate().addDays(-1));
        findControl<tarn::framework::DatePicker>(history, u"fromDayPicker"_s)
            ->setDate(QDate::currentDate().addDays(-5));
        history->applyFilter();
        QCOMPARE(history->entries().recordCount(), 0);

        // A period that ends before it begins is refused, and the list stays as it was.
        findControl<tarn::framework::DatePicker>(history, u"fromDayPicker"_s)->setDate(QDate::currentDate());
        history->applyFilter();
        // The count covers the whole test, so it also shows that the earlier filters raised no
        // error.
        QCOMPARE(f.prompt().errors().size(), 1);
    }
};

QTEST_MAIN(TestChangeHistoryWindow)
#include "tst_change_history_window.moc"
