/*
 * Runs the life cycle of an MDI child window whose content its derived classes supply. The
 * constructor makes the client widget with its layout and gives the connection a string without
 * opening it. Show and close events then call firstShow() and closing() under session::guard, and
 * the outcome of closing() decides whether the window may go. All windows share one history
 * opener, which showHistory() calls with the table name and `lp` of the current row in the
 * registered record set.
 */
#include "record_window.h"

#include "guard.h"
#include "prompt.h"
#include "record_set.h"
#include "session.h"
#include "window_registry.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>

using namespace Qt::StringLiterals;

namespace tarn::framework {

RecordWindow::RecordWindow(const QString& caption, QSize designSize, const QFont& font, QWidget* parent)
    : QMdiSubWindow(parent)
{
    setWindowTitle(caption);
    auto* client = new QWidget(this);
    m_form = new FormLayout(client, designSize, font);
    setWidget(client);
    m_connection.setConnectionString(presetConnectionString());
}

namespace {
RecordWindow::HistoryOpener& historyOpener()
{
    static RecordWindow::HistoryOpener opener;
    return opener;
}
} // namespace

void RecordWindow::setHistoryOpener(HistoryOpener opener)
{
    historyOpener() = std::move(opener);
}

void RecordWindow::setHistoryRecords(data::RecordSet* records)
{
    m_historyRecords = records;
    auto* show = new QAction(this);
    show->setShortcut(QKeySequence(kHistoryKey));
    // Only while this window (or a control in it) has the focus: each window shows its own row.
    show->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(show);
    connect(show, &QAction::triggered, this, session::guarded([this] { showHistory(); }));
}

void RecordWindow::showHistory()
{
    if (!historyOpener() || !m_historyRecords)
        return;
    // The field is read only when the set is open and stands on a row. Otherwise the key stays
    // null and takes the same path as a new row that has no `lp` yet.
    const QVariant key =
        m_historyRecords->isActive() && m_historyRecords->recNo() > 0 ? m_historyRecords->fieldValue(u"lp"_s) : QVariant();
    if (key.isNull()) {
        // A new row not yet confirmed has no history yet, nor has an empty list.
        session::prompt().information(u"Historia zmian"_s,
                                      u"Historię zmian pokazuje się dla zapisanego wiersza. Wybierz wiersz z listy."_s);
        return;
    }
    historyOpener()(m_historyRecords->tableName(), key.toLongLong());
}

void RecordWindow::reconnectToSessionStore()
{
    // The string is changed while the connection is closed. Unlike the constructor, this has no
    // fallback to the built-in string: the session's store is used as it stands.
    m_connection.close();
    m_connection.setConnectionString(session::current().storeConnection);
    m_connection.open();
}

void RecordWindow::reopen(data::RecordSet& records, const QString& statement)
{
    records.close();
    records.setCommandText(statement);
    records.open();
}

QString RecordWindow::presetConnectionString()
{
    const QString& store = session::current().storeConnection;
    return store.isEmpty() ? QString::fromLatin1(session::kStoreConnectionString) : store;
}

void RecordWindow::activateWith(QWidget* control)
{
    if (auto* area = session::registry::mdiArea())
        area->setActiveSubWindow(this);
    control->setFocus(Qt::OtherFocusReason);
}

void RecordWindow::destroyControls()
{
    // Deleting the client widget frees its child controls too. After this form() must not be
    // called, as it dereferences the pointer cleared here.
    delete widget();
    m_form = nullptr;
}

void RecordWindow::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    if (!m_shown) {
        // Set before the call, so a firstShow() that fails, or that causes another show event, is
        // not run a second time.
        m_shown = true;
        session::guard([this] { firstShow(); });
    }
}

void RecordWindow::closeEvent(QCloseEvent* event)
{
    // A close handling stopped by an error leaves the window open, as it was.
    bool closed = false;
    session::guard([&] {
        closing();
        closed = true;
    });
    if (!closed) {
        event->ignore();
        return;
    }
    // Set only after closing() has succeeded, so a window that refused to close is not marked for
    // deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow::closeEvent(event);
}

} // namespace tarn::framework
