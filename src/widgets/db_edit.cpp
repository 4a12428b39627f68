#include "db_edit.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tarn::widgets {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    connect(&m_link, &FieldLink::changed, this, &DBEdit::refresh);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::onEditingFinished);
}

void DBEdit::setDataSource(data::DataSource* source)
{
    m_link.setDataSource(source);
}
data::DataSource* DBEdit::dataSource() const
{
    return m_link.dataSource();
}
void DBEdit::setDataField(const QString& field)
{
    m_link.setField(field);
}
QString DBEdit::dataField() const
{
    return m_link.field();
}

void DBEdit::setDataReadOnly(bool readOnly)
{
    m_dataReadOnly = readOnly;
    refresh();
}

bool DBEdit::isDataReadOnly() const
{
    return m_dataReadOnly;
}

FieldLink& DBEdit::link()
{
    return m_link;
}
const FieldLink& DBEdit::link() const
{
    return m_link;
}

bool DBEdit::canWrite() const
{
    return !m_dataReadOnly && m_link.isEditing();
}

void DBEdit::refresh()
{
    setReadOnly(!canWrite());
    m_pending = false;
    const QString t = fieldDisplay();
    // Setting the same text would move the caret to the end while the user types.
    if (t != text())
        setText(t);
}

QString DBEdit::fieldDisplay() const
{
    return m_link.text();
}

bool DBEdit::commitText(const QString& text, bool finished)
{
    return m_link.writeText(text, finished);
}

void DBEdit::onTextEdited(const QString& text)
{
    if (!canWrite()) {
        refresh();
        return;
    }
    m_pending = !commitText(text, false);
}

void DBEdit::onEditingFinished()
{
    if (m_pending && canWrite()) {
        m_pending = false;
        commitText(text(), true);
    }
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event);
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit entered();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit exited();
}

void DBEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace tarn::widgets
