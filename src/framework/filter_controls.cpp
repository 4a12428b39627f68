#include "filter_controls.h"

#include "focus_moves.h"

#include <QKeyEvent>
#include <QAbstractItemView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace tarn::framework {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(u"yyyy-MM-dd"_s);
    connect(this, &QDateEdit::dateChanged, this, &DatePicker::userChanged);
}

void DatePicker::setDateQuietly(const QDate& date)
{
    const QSignalBlocker quiet(this);
    setDate(date);
}

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent)
{
    auto* moves = FocusMoves::watch(this);
    connect(moves, &FocusMoves::entered, this, &FilterComboBox::entered);
    connect(moves, &FocusMoves::left, this, &FilterComboBox::exited);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_quiet)
            emit userChanged();
    });
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_quiet)
            emit userChanged();
    });
}

void FilterComboBox::makeEditable()
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert); // typed text is a search key, not a new item
    lineEdit()->installEventFilter(this);
}

void FilterComboBox::setCurrentIndexQuietly(int index)
{
    QScopedValueRollback<bool> quiet(m_quiet, true);
    setCurrentIndex(index);
}

void FilterComboBox::hidePopup()
{
    // Qt also calls this when the window hides or loses activation; only a list that was open closes up.
    const bool wasOpen = view() && view()->isVisible();
    QComboBox::hidePopup();
    // Qt commits a choice made with the mouse after closing the list: report once it is in place.
    if (wasOpen)
        QMetaObject::invokeMethod(
            this, [this] { emit closedUp(); }, Qt::QueuedConnection);
}

void FilterComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    QComboBox::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void FilterComboBox::keyReleaseEvent(QKeyEvent* event)
{
    QComboBox::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit keyUp(event);
}

bool FilterComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Clicks on an editable list land in its edit.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit clicked();
    return QComboBox::eventFilter(watched, event);
}

SearchEdit::SearchEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(FocusMoves::watch(this), &FocusMoves::entered, this, &SearchEdit::entered);
}

void SearchEdit::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event);
    QLineEdit::keyPressEvent(event);
}

void SearchEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace tarn::framework
