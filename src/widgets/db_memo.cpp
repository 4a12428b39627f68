/*
 * Shows a field as plain text and reports the user's changes to it through FieldLink. The link's
 * changed signal leads to refresh(), and edits lead through onTextChanged() to typedText().
 * QPlainTextEdit sends textChanged for text set by code as well, so m_refreshing tells the two
 * apart.
 */
#include "db_memo.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace tarn::widgets {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(&m_link, &FieldLink::changed, this, &DBMemo::refresh);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::onTextChanged);
    m_link.setPendingWriter([this] { m_link.writeText(toPlainText()); });
    // Puts an unbound memo into its proper read-only state before any signal arrives.
    refresh();
}

void DBMemo::setDataSource(data::DataSource* source)
{
    m_link.setDataSource(source);
}
data::DataSource* DBMemo::dataSource() const
{
    return m_link.dataSource();
}
void DBMemo::setDataField(const QString& field)
{
    m_link.setField(field);
}
QString DBMemo::dataField() const
{
    return m_link.field();
}

void DBMemo::setDataReadOnly(bool readOnly)
{
    m_link.setReadOnly(readOnly);
}

bool DBMemo::isDataReadOnly() const
{
    return m_link.isReadOnly();
}
bool DBMemo::canWrite() const
{
    return m_link.canWrite();
}

void DBMemo::refresh()
{
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // setReadOnly(false) also brings back the full editing flags that the branch below narrows.
    setReadOnly(!canWrite());
    if (isReadOnly())
        // Keep a caret, so the text can still be read and copied with the keyboard.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QString value = m_link.value().toString();
    // toPlainText() separates lines with "\n" alone. A stored "a\r\nb" would otherwise differ from
    // the shown "a\nb" on every refresh, and setting the text again would move the caret to the
    // start.
    value.replace(u"\r\n"_s, u"\n"_s);
    if (value != toPlainText()) {
        setPlainText(value);
        document()->clearUndoRedoStacks();
    }
}

void DBMemo::onTextChanged()
{
    if (m_refreshing)
        return;
    // Text that got in while writing is refused is replaced by asking the link to show the field
    // again.
    if (!canWrite()) {
        m_link.refresh();
        return;
    }
    m_link.typedText(toPlainText());
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    // Taken before keyDown is sent, because its receiver may change the record set's state.
    const bool couldWrite = canWrite();
    emit keyDown(event);
    // A key that started or ended editing in a window's handler is not typed too (Enter, see DBRichEdit).
    if (canWrite() != couldWrite) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    emit entered();
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit exited();
}

void DBMemo::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace tarn::widgets
