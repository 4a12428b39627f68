/*
 * Runs the program's main window against prepared stores and checks what it leaves in the session,
 * the status panels, the recorded error boxes, the window registry and the store itself. Showing
 * the window signs the user in, so accounts and settings have to be in place before it is made.
 * The cases share state of the whole process: the working folder, the current session, the prompts
 * and the settings. init() resets the first three, while a case that writes settings removes them
 * itself. Two of the cases need a PostgreSQL test server; the others use an SQLite file in a
 * temporary folder or no store at all.
 */
#include "main_window.h"
#include "password_hash.h"
#include "office_login.h"
#include "pg_test_server.h"
#include "postgres_connection.h"
#include "prompt_double.h"
#include "schema.h"
#include "session.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_builder.h"
#include "window_numbers.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;

namespace {

/// The store in the working folder, with the given account rows (SQL value lists).
void makeStore(const QStringList& accounts)
{
    tarn::storetool::createStore(u"baza_access.mdb"_s);
    tarn::data::SqliteDatabase db(u"baza_access.mdb"_s, tarn::data::SqliteDatabase::Mode::Existing);
    // The number `lp` is not given, so the store counts the accounts in the order of insertion:
    // the first gets 1, the second 2. The expected ids in signIn_data() rest on this.
    for (const QString& a : accounts)
        db.exec(u"INSERT INTO uprawnienia (uzytkownik, haslo, nazwisko, imie) VALUES (%1)"_s.arg(a));
}

// Finds the label by its object name, so 1 gives "StatusPanel1". The result of the search is used
// unchecked: pass only the number of a panel that exists.
QString panel(tarn::app::TF1& w, int i)
{
    return w.findChild<QLabel*>(u"StatusPanel%1"_s.arg(i))->text();
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot ending in `_data`
// supplies the rows for the case of the same name, and init() and cleanup() run around each row,
// so no row sees the store of another.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    tarn::testsupport::PromptDouble m_prompt;

private slots:
    void initTestCase()
    {
        // The names come first because QSettings() finds its storage by them. With names of the
        // test's own, the clear() below does not touch the settings of the installed program.
        QCoreApplication::setOrganizationName(u"TarnTests"_s);
        QCoreApplication::setApplicationName(u"TarnMainWindowTest"_s);
        QSettings().clear();
        tarn::app::registerWindowFactories();
        // From here on the session's messages go to the double, which records them, so a case can
        // count the errors and no box waits for a click.
        s::setPrompt(&m_prompt);
    }
    // The double is a member of this object, so the session has to drop its pointer before the
    // object goes.
    void cleanupTestCase() { s::setPrompt(nullptr); }

    void init()
    {
        // A working folder of its own for every case: the store is found there by its bare name.
        m_oldCwd = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_dir->path());
        // The cases compare the number of errors exactly and expect an empty name after a failed
        // sign-in; leftovers of the case before would falsify both.
        m_prompt.clear();
        s::setCurrent({});
    }
    void cleanup()
    {
        // The process leaves the folder before it is deleted, since some systems refuse to remove
        // a folder that is still the working one.
        QDir::setCurrent(m_oldCwd);
        m_dir.reset();
    }

    void signIn_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("error");
        const QString hashed = tarn::data::hashPassword(u"tulip"_s);
        // The wanted account is the second, so its number is 2 and taking simply the first row
        // would show. The expected name is the surname followed by the first name.
        QTest::newRow("plain password") << QStringList{u"'adam','x','Nowak','Adam'"_s,
                                                       u"'tulip','tulip','Kowalska','Żaneta'"_s}
                                        << u"Kowalska Żaneta"_s << 2 << false;
        QTest::newRow("hashed password") << QStringList{u"'tulip','%1','Wiśniewski','Jan'"_s.arg(hashed)}
                                         << u"Wiśniewski Jan"_s << 1 << false;
        // Here the number of rounds is given, while the row above takes the default. Whether such
        // a hash has to be replaced is asked of needsNewPasswordHash() in signIn(), not fixed
        // here.
        QTest::newRow("hash of 100,000 rounds")
            << QStringList{u"'tulip','%1','Wiśniewski','Jan'"_s.arg(tarn::data::hashPassword(u"tulip"_s, 100000))}
            << u"Wiśniewski Jan"_s << 1 << false;
        QTest::newRow("wrong password") << QStringList{u"'tulip','other','Nowak','Adam'"_s} << QString() << 0 << true;
        // The store is made but holds no account, which is a different failure from having no
        // store; missingStoreShowsOneErrorAndTheWindowWorks() covers that one.
        QTest::newRow("no account") << QStringList{} << QString() << 0 << true;
        // The password matches, yet the missing first name makes the sign-in fail: no name, number
        // 0 and one error.
        QTest::newRow("first name null") << QStringList{u"'tulip','tulip','Nowak',NULL"_s} << QString() << 0 << true;
    }
    void signIn()
    {
        QFETCH(QStringList, accounts);
        QFETCH(QString, employee);
        QFETCH(int, id);
        QFETCH(bool, error);
        makeStore(accounts);
        tarn::app::TF1 w;
        w.show();
        QCOMPARE(m_prompt.errors().size(), error ? 1 : 0);
        QCOMPARE(s::current().employeeName, employee);
        QCOMPARE(s::current().employeeId, id);
        QTRY_COMPARE_WITH_TIMEOUT(panel(w, 1), employee, 2500); // a failed sign-in leaves it to the clock
        QVERIFY(!panel(w, 2).isEmpty());
        // These two hold for the failing rows as well: the session has its connection string and
        // its date whether or not anybody signed in.
        QCOMPARE(s::current().storeConnection, QString::fromLatin1(s::kStoreConnectionString));
        QCOMPARE(s::current().today, QDate::currentDate());

        // After a sign-in the account holds a hash of today's rounds: a plain password or an older
        // hash is replaced, a current hash is kept as it was; other accounts are left alone.
        tarn::data::SqliteDatabase db(u"baza_access.mdb"_s, tarn::data::SqliteDatabase::Mode::Existing);
        // Sorted by `lp`, the rows come in the order of `accounts`, so a plain counter finds the
        // entry that belongs to a row.
        tarn::data::SqliteStatement read(db, u"SELECT lp, haslo FROM uprawnienia ORDER BY lp"_s);
        int row = 0;
        while (read.step()) {
            const QString stored = read.column(1).toString();
            // Takes the password back out of the SQL value list. From 'adam','x','Nowak','Adam'
            // section() gives 'x' with its quotes, chopped(1) drops the last quote and mid(1) the
            // first, which leaves x. A password with a comma in it would be cut short.
            const QString before = accounts.at(row++).section(u',', 1, 1).chopped(1).mid(1);
            // Only the account that signed in may have changed. In the failing rows `error` is
            // true, so all their accounts go to the comparison in the else branch.
            if (!error && read.column(0).toInt() == id) {
                QVERIFY2(tarn::data::verifyPassword(u"tulip"_s, stored), qPrintable(stored));
                QVERIFY2(!tarn::data::needsNewPasswordHash(stored), qPrintable(stored));
                // A hash that was already current must be the very same text afterwards; verifying
                // the password alone would not notice that it had been written anew.
                if (!tarn::data::needsNewPasswordHash(before))
                    QCOMPARE(stored, before);
            } else {
                QCOMPARE(stored, before);
            }
        }
    }

    // The settings point the program at a server: the same connection string signs in there, and a
    // server it cannot reach is said so in the error box.
    void signInOnServer_data()
    {
        QTest::addColumn<QString>("service"); // empty: the test server's
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("olderStore"); // made before the server had its sign-in functions
        QTest::newRow("signed in") << QString() << u"Nowak Adam"_s << QString() << false;
        // The last text is only a part of the expected message, looked for with contains(). An
        // empty one means that no error may appear.
        QTest::newRow("server down") << u"down"_s << QString() << u"nie odpowiada"_s << false;
        QTest::newRow("store without sign-in functions") << QString() << u"Nowak Adam"_s << QString() << true;
    }
    void signInOnServer()
    {
        QFETCH(QString, service);
        QFETCH(QString, employee);
        QFETCH(QString, error);
        QFETCH(bool, olderStore);
        tarn::testsupport::PgTestServer server;
        TARN_REQUIRE_PG_SERVER(server);
        // Taking the functions away leaves a store as it was before they were added. The row still
        // expects the sign-in to succeed, so the program must manage without them.
        if (olderStore)
            server.exec(u"DROP FUNCTION tarn_hasla_konta(text), tarn_sprawdz_haslo(bigint, text), "
                        "tarn_zmien_skrot_hasla(bigint, text, text)"_s);
        // Port 1 normally has no listener, so the connection is refused at once. The service is
        // defined for all rows, but only "server down" uses it.
        server.defineService(u"down"_s, u"host=127.0.0.1\nport=1\ndbname=x\n"_s);
        server.insert(u"uprawnienia"_s, {{u"uzytkownik"_s, u"tulip"_s},
                                         {u"haslo"_s, tarn::data::hashPassword(u"tulip"_s)},
                                         {u"nazwisko"_s, u"Nowak"_s},
                                         {u"imie"_s, u"Adam"_s}});
        // The other cases run on the file store again, whatever happens here.
        struct RestoreSettings
        {
            // Removing the group `store` drops both the engine and the service. It is done in a
            // destructor because a failing QCOMPARE returns from the function at once and would
            // skip a line at its end.
            ~RestoreSettings() { QSettings().remove(u"store"_s); }
        } restore;
        QSettings().setValue(u"store/engine"_s, u"postgresql"_s);
        QSettings().setValue(u"store/service"_s, service.isEmpty() ? server.service() : service);
        {
            tarn::app::TF1 w;
            w.show();
            QCOMPARE(s::current().employeeName, employee);
            QCOMPARE(m_prompt.errors().size(), error.isEmpty() ? 0 : 1);
            if (!error.isEmpty())
                QVERIFY2(m_prompt.errors().first().contains(error), qPrintable(m_prompt.errors().first()));
        }
    }

    // A login of the office's role cannot read the password hashes and still signs in: the server
    // checks the key the program derives. Its plain password is replaced by a hash on the way.
    void signInOnServerAsOfficeLogin()
    {
        tarn::testsupport::PgTestServer server;
        TARN_REQUIRE_PG_SERVER(server);
        tarn::testsupport::OfficeLogin officeLogin(server, u"ewa"_s);
        QVERIFY2(officeLogin.error().isEmpty(), qPrintable(officeLogin.error()));
        const QString& login = officeLogin.login();
        // This account has the same password as the next one and comes first, so a sign-in that
        // mixed up the two would show in the name and the number.
        server.insert(u"uprawnienia"_s, {{u"uzytkownik"_s, u"adam"_s},
                                         {u"haslo"_s, tarn::data::hashPassword(u"tulip"_s)},
                                         {u"nazwisko"_s, u"Nowak"_s},
                                         {u"imie"_s, u"Adam"_s}});
        const qint64 lp = server.insert(u"uprawnienia"_s, {{u"uzytkownik"_s, u"tulip"_s},
                                                           {u"haslo"_s, u"tulip"_s},
                                                           {u"nazwisko"_s, u"Kowalska"_s},
                                                           {u"imie"_s, u"Ewa"_s}});
        struct RestoreSettings
        {
            ~RestoreSettings() { QSettings().remove(u"store"_s); }
        } restore;
        QSettings().setValue(u"store/engine"_s, u"postgresql"_s);
        // The login's name serves as the name of the service, here for the window and below for
        // the direct connection, so both work with the same role.
        QSettings().setValue(u"store/service"_s, login);

        // Shows first what this role is not allowed to read, over a connection apart from the
        // window's. The sign-in that follows therefore cannot have depended on reading a hash.
        tarn::data::PostgresConnection office(login);
        for (const QString& sql : {u"SELECT haslo FROM uprawnienia"_s, u"SELECT * FROM uprawnienia"_s,
                                   u"SELECT tarn_zmien_skrot_hasla(1, 'x', 'pbkdf2-sha256$1$AAAA$AAAA')"_s}) {
            bool refused = false;
            try {
                office.exec(sql);
            } catch (const tarn::data::DataError&) {
                refused = true;
            }
            // The function answers, but a hash of one round is not taken.
            if (sql.contains(u"tarn_zmien"_s))
                QCOMPARE(office.exec(sql).value(0, 0).toInt(), 0);
            else
                QVERIFY2(refused, qPrintable(sql));
        }

        {
            tarn::app::TF1 w;
            w.show();
            // Compared with an empty list rather than counted, so that a failure prints the
            // messages themselves.
            QCOMPARE(m_prompt.errors(), QStringList());
            QCOMPARE(s::current().employeeName, u"Kowalska Ewa"_s);
            QCOMPARE(s::current().employeeId, int(lp));
        }
        // Read through the test server's object, since the office login may not read this column.
        const QString stored = server.value(u"uprawnienia"_s, lp, u"haslo"_s).toString();
        QVERIFY2(tarn::data::verifyPassword(u"tulip"_s, stored), qPrintable(stored));
        QVERIFY2(!tarn::data::needsNewPasswordHash(stored), qPrintable(stored));

        // A wrong password is refused, and changes nothing.
        QSettings().setValue(u"signin/password"_s, u"tulipan"_s);
        // Set up right after the value is written, so that the wrong password is gone for the
        // later cases even if a check below ends this one early.
        const auto restorePassword = qScopeGuard([] { QSettings().remove(u"signin/password"_s); });
        m_prompt.clear();
        // Removes the employee of the first window; otherwise an empty name could not be put down
        // to the refusal.
        s::setCurrent({});
        {
            tarn::app::TF1 w;
            w.show();
            QCOMPARE(m_prompt.errors().size(), 1);
            QVERIFY(s::current().employeeName.isEmpty());
        }
        QCOMPARE(server.value(u"uprawnienia"_s, lp, u"haslo"_s).toString(), stored);
    }

    void contactLineFitsItsPanel()
    {
        tarn::app::TF1 w;
        const auto* label = w.findChild<QLabel*>(u"StatusPanel2"_s);
        QVERIFY(label);
        // What a left-aligned framed label has for its text: inside the frame, less margin and indent.
        const QFontMetrics fm(label->font());
        // Follows QLabel's own rule: a negative indent on a label with a frame means half the
        // width of an "x", and without a frame it means none. An "x" of 7 px thus gives 7 / 2 = 3
        // px.
        const int indent =
            label->indent() >= 0 ? label->indent() : (label->frameWidth() > 0 ? fm.horizontalAdvance(u'x') / 2 : 0);
        // The margin lies on both sides of the text and is taken off twice, the indent only on the
        // side where the text begins.
        const int room = label->contentsRect().width() - 2 * label->margin() - indent;
        const QString line = tarn::app::contactLine();
        QVERIFY2(fm.horizontalAdvance(line) <= room,
                 qPrintable(u"„%1”: %2 px, room %3 px"_s.arg(line).arg(fm.horizontalAdvance(line)).arg(room)));
        QVERIFY(line.contains(u"pomoc@tarn.pl"_s));
    }

    void accountNameFromSettingsCannotWidenTheStatement()
    {
        makeStore({u"'tulip','tulip','Nowak','Adam'"_s});
        // The quote would end the text in a statement put together from strings, and the condition
        // after it is true for any row. As the password belongs to the only account, such a
        // statement would sign in; treated as a mere value, the name matches nobody.
        QSettings().setValue(u"signin/user"_s, u"x') or ('1'='1"_s);
        QSettings().setValue(u"signin/password"_s, u"tulip"_s);
        tarn::app::TF1 w;
        w.show();
        // Cleared before the checks, because a failing check returns at once and would leave this
        // name to the cases that follow.
        QSettings().clear();
        QCOMPARE(m_prompt.errors().size(), 1);
        QVERIFY(s::current().employeeName.isEmpty());
    }

    void missingStoreShowsOneErrorAndTheWindowWorks()
    {
        // No store is made here, so the folder that init() created is still empty when the window
        // looks for one.
        tarn::app::TF1 w;
        w.show();
        QCOMPARE(m_prompt.errors().size(), 1);
        QVERIFY2(m_prompt.errors().first().contains(u"baza_access.mdb"_s), qPrintable(m_prompt.errors().first()));
        QVERIFY(s::current().employeeName.isEmpty());
        QCOMPARE(w.windowTitle(), u"TARN"_s);
        // Panel 0 has to get past both the empty text and "1", which takes a running event loop:
        // the window keeps working after the error.
        QTRY_VERIFY_WITH_TIMEOUT(!panel(w, 0).isEmpty() && panel(w, 0) != u"1"_s, 2000);
        QVERIFY(panel(w, 1).isEmpty());
    }

    // Ties the object name of a menu action to the caption of the window it opens and to that
    // window's number in the registry.
    void menuOpensEachWindowOnce_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("number");
        QTest::newRow("Słowniki") << u"N1"_s << u"Słowniki"_s << 2;
        QTest::newRow("Oferty") << u"Oferty1"_s << u"Oferty"_s << 3;
        QTest::newRow("Klienci") << u"Klienci2"_s << u"Stałe (Klienci)"_s << 4;
        QTest::newRow("Pracownicy") << u"XXXXX1"_s << u"Pracownicy"_s << 5;
        QTest::newRow("Rejestr zadań") << u"Ofertowanie1"_s << u"Rejestr zleceń"_s << 6;
        QTest::newRow("Realizacje") << u"XXXXX2"_s << u"Realizacja"_s << 7;
        QTest::newRow("XXXXX") << u"XXXXX3"_s << u"08"_s << 8;
    }
    void menuOpensEachWindowOnce()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(int, number);
        const auto isOpen = [number] { return s::registry::isOpen(number); };
        makeStore({u"'tulip','tulip','Nowak','Adam'"_s});
        tarn::app::TF1 w;
        w.show();
        QAction* action = w.findChild<QAction*>(item);
        QVERIFY(action);
        QCOMPARE(isOpen(), false);

        action->trigger();
        QCOMPARE(isOpen(), true);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow* first = w.mdiArea()->subWindowList().first();
        QCOMPARE(first->windowTitle(), caption);
        QVERIFY(first->isMaximized());

        first->showMinimized();
        action->trigger(); // brings the same window back, maximised
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(w.mdiArea()->subWindowList().first(), first);
        QVERIFY(first->isMaximized());

        // Closing deletes the sub-window only once the event loop runs, so the deletion is awaited
        // through a QPointer, which turns null by itself. `first` must not be used after this.
        QPointer<QMdiSubWindow> guard(first);
        first->close();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(isOpen(), false);

        action->trigger(); // a fresh window
        QCOMPARE(isOpen(), true);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        // The new window is identified through the registry and not by comparison with `first`,
        // whose memory is free and may have been given to the new one.
        QCOMPARE(s::registry::subWindowOf(s::registry::openWindow(number)), w.mdiArea()->subWindowList().first());
        // The window is closed and the registry empty before `w` goes, so the next row starts with
        // nothing open.
        w.mdiArea()->closeAllSubWindows();
        QTRY_COMPARE(isOpen(), false);
    }

    void exitClosesTheProgramWindow()
    {
        makeStore({u"'tulip','tulip','Nowak','Adam'"_s});
        // On the heap, because WA_DeleteOnClose makes the window delete itself; a window on the
        // stack would then be destroyed twice.
        auto* w = new tarn::app::TF1;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<tarn::app::TF1> guard(w);
        w->show();
        w->findChild<QAction*>(u"Ofertowanie1"_s)->trigger();
        // The shortcut is read before the action is triggered, since `w` may be gone afterwards.
        QCOMPARE(w->findChild<QAction*>(u"Exit1"_s)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
        w->findChild<QAction*>(u"Exit1"_s)->trigger();
        QTRY_VERIFY(guard.isNull());
        // The child window was still open at the exit, so this shows that closing the program
        // releases its number as well.
        QCOMPARE(s::registry::isOpen(tarn::app::kTaskRegister), false);
    }

    void closeKeysCloseTheActiveWindow_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("Ctrl+F4") << QKeySequence(Qt::CTRL | Qt::Key_F4);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void closeKeysCloseTheActiveWindow()
    {
        QFETCH(QKeySequence, key);
        makeStore({u"'tulip','tulip','Nowak','Adam'"_s});
        tarn::app::TF1 w;
        w.show();
        // Only an active window has a focus widget, and the key below is sent to that widget.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The clients come first and the register second, which leaves the register active. With
        // two windows open the case can tell closing the active one from closing both.
        w.findChild<QAction*>(u"Klienci2"_s)->trigger();
        w.findChild<QAction*>(u"Ofertowanie1"_s)->trigger();
        QCOMPARE(s::registry::isOpen(tarn::app::kTaskRegister), true);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keySequence(focus, key);
        QTRY_COMPARE(s::registry::isOpen(tarn::app::kTaskRegister), false); // the active one, the Task register
        QCOMPARE(s::registry::isOpen(tarn::app::kClients), true);
        w.mdiArea()->closeAllSubWindows();
        QTRY_COMPARE(s::registry::isOpen(tarn::app::kClients), false);
    }

    void screenShotIgnoresEmptySize()
    {
        tarn::app::TF1 w;
        // A pixmap of 3 by 3 can be told both from an empty one and from one of the size asked
        // for. Zero width and zero height are tried separately, so testing only one of them in
        // ScreenShot() would not pass.
        QPixmap bm(3, 3);
        w.ScreenShot(0, 0, 0, 10, bm);
        QCOMPARE(bm.size(), QSize(3, 3));
        w.ScreenShot(0, 0, 10, 0, bm);
        QCOMPARE(bm.size(), QSize(3, 3));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file, so its moc output has to be
// compiled along with it.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
