#pragma once

#include "prompt_double.h"
#include "record_set.h"
#include "temp_store.h"

#include <QColor>
#include <QPointer>
#include <memory>

class QMdiArea;
class QWidget;

/// A temporary store as the session's store, an MDI area the registry opens windows in, and a prompt
/// double answering the boxes. Every test gets a fresh store; the windows it opened are closed after.
class WindowFixture
{
public:
    static void setUpOnce(); ///< start date 8 July 2023, the window factories, the MDI area
    void setUp();
    void tearDown();

    tarn::testsupport::TempStore& store() { return *m_store; }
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

private:
    std::unique_ptr<tarn::testsupport::TempStore> m_store;
    std::unique_ptr<tarn::testsupport::PromptDouble> m_prompt;
};
