/*
 * Turns the events of the filter controls into calls of the window's period routine and filter
 * run, in a fixed order: settle the dates or the text, refresh the period texts, run the filter,
 * then move the focus. Events that start a new search cancel a pending edit through the protocol
 * first. The window must set filterRun before an event arrives, and periodTexts too when the bar
 * has a period.
 */
#include "filter_bar.h"

#include "db_text.h"
#include "edit_protocol.h"
#include "filter_controls.h"
#include "guard.h"
#include "session.h"
#include "statements.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace tarn::framework {

using session::guarded;

FilterBar::FilterBar(const Parts& parts, EditProtocol& protocol, SearchKeys keys, QObject* parent)
    : QObject(parent), m(parts), m_protocol(protocol), m_keys(keys)
{
    if (m.from && m.to) {
        connect(m.from, &DatePicker::userChanged, this, guarded([this] { fromChanged(); }));
        connect(m.to, &DatePicker::userChanged, this, guarded([this] { toChanged(); }));
    }
    if (m.currentMonth)
        connect(m.currentMonth, &QAbstractButton::clicked, this, guarded([this] { currentMonthAction(); }));
    if (m.clearSearch)
        connect(m.clearSearch, &QAbstractButton::clicked, this, guarded([this] { clearSearchAction(); }));

    auto cancelIfEditing = guarded([this] { m_protocol.cancelIfEditing(); });
    connect(m.searchBy, &FilterComboBox::userChanged, this, guarded([this] { searchByChanged(); }));
    connect(m.searchBy, &FilterComboBox::closedUp, this, guarded([this] { searchByChanged(); }));
    connect(m.searchBy, &FilterComboBox::clicked, this, cancelIfEditing);
    connect(m.searchBy, &FilterComboBox::entered, this, cancelIfEditing);
    // Entering the list in the edit state cancels, so it is left green only by Add or Edit moving the
    // focus to their entry edit: re-running then would drop the row just started.
    connect(m.searchBy, &FilterComboBox::exited, this, guarded([this] {
                if (!m_protocol.isGreen())
                    filterRun();
            }));

    // textChanged also reports changes made by the program, so clearing the text reaches this
    // handler as well; by then the edit is already cancelled and the call does nothing.
    if (m_keys == SearchKeys::OnEnter) {
        connect(m.search, &SearchEdit::textChanged, this, cancelIfEditing);
        connect(m.search, &SearchEdit::clicked, this, cancelIfEditing);
        connect(m.search, &SearchEdit::entered, this, cancelIfEditing);
    }
    connect(m.search, &SearchEdit::keyDown, this, [this](QKeyEvent* e) { session::guard([&] { searchKeyDown(e); }); });
    if (m_keys == SearchKeys::EveryKey) {
        // The list follows the text as it stands after each key; keys that leave it alone re-run nothing.
        connect(m.search, &SearchEdit::textEdited, this, guarded([this] {
                    if (periodTexts)
                        periodTexts();
                    filterRun();
                }));
    }
}

void FilterBar::focusGrid()
{
    if (m.grid)
        m.grid->setFocus(Qt::OtherFocusReason);
}

void FilterBar::currentMonthAction()
{
    showCurrentMonth();
    filterRun();
}

void FilterBar::showCurrentMonth()
{
    // Needs both pickers. They are set quietly, so fromChanged() and toChanged() stay out of it
    // and the period texts are built once, from the finished pair of dates.
    const Month month = monthOf(session::current().yearText(), session::current().monthText());
    m.from->setDateQuietly(month.first);
    m.to->setDateQuietly(month.last);
    periodTexts();
}

void FilterBar::clearSearchAction()
{
    m_protocol.cancelIfEditing();
    m.search->clear();
    if (m_keys == SearchKeys::EveryKey && periodTexts)
        periodTexts();
    // clear() does not send textEdited, so even in EveryKey mode the filter has to be run here.
    filterRun();
    focusGrid();
}

void FilterBar::fromChanged()
{
    // The end just changed wins: with 10 May to 20 May, picking 25 May as the start moves the end
    // to 25 May, a one-day period. The quiet set keeps the filter to one run.
    if (m.from->date() > m.to->date())
        m.to->setDateQuietly(m.from->date());
    periodTexts();
    filterRun();
    focusGrid();
}

void FilterBar::toChanged()
{
    if (m.from->date() > m.to->date())
        m.from->setDateQuietly(m.to->date());
    periodTexts();
    filterRun();
    focusGrid();
}

void FilterBar::searchByChanged()
{
    // Cancel and clear come before the focus move: if the list had the focus, leaving it runs the
    // filter, which must find the browse state and the emptied text.
    m_protocol.cancelIfEditing();
    m.search->clear();
    m.search->setFocus(Qt::OtherFocusReason);
}

void FilterBar::searchKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        clearSearchAction();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        filterRun();
        // The key label is read after the run. With no search text or an empty label the focus
        // stays in the search edit.
        if (!m.search->text().isEmpty() && m.keyLabel && !m.keyLabel->text().isEmpty())
            focusGrid();
    }
}

} // namespace tarn::framework
