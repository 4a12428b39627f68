#include "db_rich_edit.h"

#include "rtf.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTextCharFormat>

namespace tarn::widgets {

DBRichEdit::DBRichEdit(QWidget* parent) : QTextEdit(parent)
{
    connect(&m_link, &FieldLink::changed, this, &DBRichEdit::refresh);
    connect(this, &QTextEdit::textChanged, this, &DBRichEdit::onTextChanged);
    m_link.setPendingWriter([this] { writePending(); });
    refresh();
}

void DBRichEdit::setDataSource(data::DataSource* source)
{
    m_link.setDataSource(source);
}
data::DataSource* DBRichEdit::dataSource() const
{
    return m_link.dataSource();
}
void DBRichEdit::setDataField(const QString& field)
{
    m_link.setField(field);
}
QString DBRichEdit::dataField() const
{
    return m_link.field();
}

void DBRichEdit::setDataReadOnly(bool readOnly)
{
    m_link.setReadOnly(readOnly);
}

bool DBRichEdit::isDataReadOnly() const
{
    return m_link.isReadOnly();
}
bool DBRichEdit::canWrite() const
{
    return m_link.canWrite();
}

void DBRichEdit::clearField()
{
    m_link.write(QVariant());
    showField(true);
}

void DBRichEdit::refresh()
{
    showField(false);
}

void DBRichEdit::showField(bool always)
{
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    setReadOnly(!canWrite());
    if (isReadOnly())
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const QVariant value = m_link.value();
    const QString text = value.toString();
    // Re-reading the markup would reset the caret and undo history on every state change. Changes not
    // yet written stay while the row is being edited; once it is not, they were cancelled.
    if (!always && value.isNull() == m_shownNull && text == m_shown && (canWrite() || !document()->isModified())) {
        if (document()->isModified())
            m_link.markPending(); // still to be written, though the link was told to show the field again
        return;
    }
    m_shown = text;
    m_shownNull = value.isNull();
    richtext::setDocumentValue(document(), text);
    document()->clearUndoRedoStacks();
    document()->setModified(false);
}

void DBRichEdit::onTextChanged()
{
    if (m_refreshing)
        return;
    if (!canWrite()) {
        // Nothing but the field may fill a browsing editor.
        showField(true);
        return;
    }
    // Markup is made once, when the row is written: encoding it on every key would be slow.
    m_link.markPending();
}

void DBRichEdit::writePending()
{
    // An edit undone to what was stored is no change: the markup stays byte for byte.
    if (!document()->isModified())
        return;
    const QString rtf = richtext::writeRtf(*document());
    m_link.write(rtf);
    m_shown = rtf;
    m_shownNull = false;
    document()->setModified(false);
}

bool DBRichEdit::toggleFormat(int key)
{
    const QTextCharFormat current = textCursor().charFormat();
    QTextCharFormat change;
    switch (key) {
    case Qt::Key_B:
        change.setFontWeight(current.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        break;
    case Qt::Key_I:
        change.setFontItalic(!current.fontItalic());
        break;
    case Qt::Key_U:
        change.setFontUnderline(!current.fontUnderline());
        break;
    default:
        return false;
    }
    mergeCurrentCharFormat(change);
    return true;
}

void DBRichEdit::keyPressEvent(QKeyEvent* event)
{
    const bool couldWrite = canWrite();
    emit keyDown(event);
    // A key that started or ended editing (Enter, Esc, Insert in a window's handler) is not typed too:
    // Enter would otherwise put a new line into the row it has just opened or confirmed.
    if (canWrite() != couldWrite ||
        (event->modifiers() == Qt::ControlModifier && canWrite() && toggleFormat(event->key()))) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void DBRichEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    emit entered();
}

void DBRichEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    emit exited();
}

void DBRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace tarn::widgets
