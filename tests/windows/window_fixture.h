#pragma once

#include "find_control.h"
#include "pg_test_server.h"
#include "prompt_double.h"
#include "record_set.h"
#include "session.h"
#include "temp_store.h"

#include <QColor>
#include <QPointer>
#include <memory>

class QMdiArea;
class QWidget;

/// The rows of the store under test, on the file store or on the server, put in and read back beside
/// the windows.
class FixtureStore
{
public:
    explicit FixtureStore(tarn::testsupport::TempStore* file) : m_file(file) {}
    qint64 insert(const QString& table, const QVariantMap& values) const;
    QVariant value(const QString& table, qint64 lp, const QString& column) const;
    int count(const QString& table) const;

private:
    tarn::testsupport::TempStore* m_file; ///< null on the server
};

/// A temporary store as the session's store, an MDI area the registry opens windows in, and a prompt
/// double answering the boxes. Every test gets a fresh store; the windows it opened are closed after.
///
/// Every test function runs on both engines, as the program chooses them (the settings store/engine
/// and store/service): call addEngineRows() in initTestCase_data(). The server's cases skip, saying
/// why, when no server can be reached.
class WindowFixture
{
public:
    static void setUpOnce(); ///< start date 8 July 2023, the window factories, the MDI area
    /// Changes the session as start-up and sign-in would.
    template <typename Change>
    static void changeSession(Change change)
    {
        tarn::session::Session session = tarn::session::current();
        change(session);
        tarn::session::setCurrent(session);
    }
    static void addEngineRows();
    void setUp();
    void tearDown();
    bool onServer() const { return !m_store; }

    FixtureStore& store() { return *m_rows; }
    tarn::testsupport::PromptDouble& prompt() { return *m_prompt; }

    /// Opens a window through the registry, as the menu does, and lets it settle.
    QWidget* open(int number);
    /// Closes it as the user does.
    static void close(QWidget* window);

    /// The window's main record set.
    static tarn::data::RecordSet& records(QWidget* window);
    static QColor indicator(QWidget* window);
    static bool isGreen(QWidget* window);

    /// Clicks an action control (flat button or action text) found by name.
    static void click(QWidget* window, const QString& name);
    static void key(QWidget* window, const QString& control, Qt::Key key,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static QWidget* focused();

    static tarn::testsupport::PgTestServer& server();

private:
    std::unique_ptr<tarn::testsupport::TempStore> m_store;
    std::unique_ptr<FixtureStore> m_rows;
    std::unique_ptr<tarn::testsupport::PromptDouble> m_prompt;
};

/// A window's control by the object name its layout table gives it. A missing one fails the test.
template <typename T = QWidget>
T* control(QWidget* window, const QString& name)
{
    return tarn::testsupport::findControl<T>(window, name);
}
