/*
 * Checks how the setting store/folder moves the process to the store's folder, and what the user
 * is told when no store is there. The window tests call enterStoreFolder() first and then show a
 * TF1 while a PromptDouble records its messages. Settings, working folder and current session
 * belong to the whole process, so init() resets them before each test function and data row.
 */
#include "main_window.h"
#include "prompt_double.h"
#include "session.h"
#include "store_folder.h"
#include "temp_store.h"
#include "window_numbers.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using tarn::testsupport::PromptDouble;
using tarn::testsupport::TempStore;

/// A program started from the desktop menu works in the home folder; the setting `store/folder`
/// points it at the office's store.
class TestStoreFolder : public QObject
{
    Q_OBJECT

    QString m_startCwd;
    // Stands in for the home folder; init() makes a new, empty one each time, and the old one is
    // deleted with its contents.
    std::unique_ptr<QTemporaryDir> m_home;

    QStringList hints(const PromptDouble& prompt) const
    {
        QStringList texts;
        for (const auto& call : prompt.calls(PromptDouble::Kind::Information))
            texts << call.message;
        return texts;
    }

private slots:
    void initTestCase()
    {
        // These names give QSettings a place of its own, so the clear() calls in init() and
        // cleanup() leave the program's real settings alone. They must be set before the first
        // QSettings is made.
        QCoreApplication::setOrganizationName(u"TarnTests"_s);
        QCoreApplication::setApplicationName(u"TarnStoreFolderTest"_s);
        tarn::app::registerWindowFactories();
        m_startCwd = QDir::currentPath();
    }

    void init()
    {
        QSettings().clear();
        m_home = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_home->path());
        // A blank session makes sure that an employee name found later was put there by the window
        // under test.
        s::setCurrent({});
    }

    void cleanup()
    {
        QSettings().clear();
        // Steps out of the temporary home before init() replaces it, so the process is not left
        // standing in a deleted folder.
        QDir::setCurrent(m_startCwd);
    }

    void configuredFolderHoldsTheStore()
    {
        TempStore store; // a folder of its own, like ~/office
        // The name expected below is nazwisko followed by imie: "Nowak" and "Adam" give "Nowak
        // Adam".
        store.insert(u"uprawnienia"_s, {{u"uzytkownik"_s, u"tulip"_s},
                                       {u"haslo"_s, u"tulip"_s},
                                       {u"nazwisko"_s, u"Nowak"_s},
                                       {u"imie"_s, u"Adam"_s}});
        QSettings().setValue(u"store/folder"_s, store.directory());

        QVERIFY(tarn::app::enterStoreFolder());
        // The working folder reads back with symbolic links resolved, so the store's path is
        // resolved as well before comparing.
        QCOMPARE(QDir::currentPath(), QDir(store.directory()).canonicalPath());

        // Created before the window, so that messages raised while it is being shown are recorded.
        PromptDouble prompt;
        tarn::app::TF1 w;
        w.show();
        QCOMPARE(prompt.errors(), QStringList());
        QVERIFY(hints(prompt).isEmpty());
        QCOMPARE(s::current().employeeName, u"Nowak Adam"_s);
    }

    void emptySettingKeepsTheWorkingFolder()
    {
        // Having no setting counts as success: the call returns true and the process stays where
        // it was.
        QVERIFY(tarn::app::enterStoreFolder());
        QCOMPARE(QDir::currentPath(), m_home->path());
        QCOMPARE(tarn::app::storeFolder(), QDir::cleanPath(m_home->path()));
    }

    void missingStoreIsFollowedByAHint_data()
    {
        QTest::addColumn<QString>("setting"); // relative to the temporary home; "-" for none
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QString>("says");
        QTest::newRow("no setting, no store") << u"-"_s << true << u"nie ma bazy danych „baza_access.mdb”"_s;
        QTest::newRow("folder without a store") << u"biuro"_s << true << u"nie ma bazy danych"_s;
        QTest::newRow("missing folder") << u"nie ma/biuro"_s << false << u"nie istnieje"_s;
    }
    void missingStoreIsFollowedByAHint()
    {
        QFETCH(QString, setting);
        QFETCH(bool, entered);
        QFETCH(QString, says);
        QString folder = m_home->path();
        if (setting != u"-"_s) {
            folder = QDir(m_home->path()).filePath(setting);
            // The flag entered is both the expected result and the choice whether to create the
            // folder. "biuro" is made, so entering succeeds; "nie ma/biuro" is left out, so it
            // fails.
            if (entered)
                QVERIFY(QDir().mkpath(folder));
            QSettings().setValue(u"store/folder"_s, folder);
        }
        QCOMPARE(tarn::app::enterStoreFolder(), entered);

        PromptDouble prompt;
        tarn::app::TF1 w;
        w.show();
        QCOMPARE(prompt.errors().size(), 1); // the store's own error comes first
        const QStringList shown = hints(prompt);
        QCOMPARE(shown.size(), 1);
        const QString hint = shown.first();
        QVERIFY2(hint.contains(says), qPrintable(hint));
        // The hint has to name the folder that was meant: the home itself without a setting,
        // otherwise the configured path, even when that folder does not exist.
        QVERIFY2(hint.contains(QDir::toNativeSeparators(QDir::cleanPath(folder))), qPrintable(hint));
        QVERIFY2(hint.contains(u"tarn-store create"_s), qPrintable(hint));
        QVERIFY2(hint.contains(u"tarn-store import"_s), qPrintable(hint));
        // The counts above say nothing about order; the first recorded call being an error shows
        // that the hint came after it.
        QCOMPARE(prompt.calls().first().kind, PromptDouble::Kind::Error);
    }
};

QTEST_MAIN(TestStoreFolder)
#include "tst_store_folder.moc"
