/*
 * Keeps a line edit and a field in step through FieldLink. The link's changed signal leads to
 * refresh(), which shows the field; the user's typing goes through onTextEdited() and typed() back
 * to the link. Text that was left waiting is written by the pending writer through writeField().
 * Subclasses change the conversion by overriding the virtual methods, not the signal wiring.
 */
#include "db_edit.h"

#include "field_text.h"
#include "whole_number_validator.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tarn::widgets {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    // Typing stays refused until the first refresh() finds the field writable.
    setReadOnly(true);
    connect(&m_link, &FieldLink::changed, this, &DBEdit::refresh);
    // textEdited is not emitted for setText(), so text shown by refresh() does not come back as
    // user input.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    m_link.setPendingWriter([this] { writeField(text()); });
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
    m_link.setReadOnly(readOnly);
}

bool DBEdit::isDataReadOnly() const
{
    return m_link.isReadOnly();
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
    return m_link.canWrite();
}

void DBEdit::refresh()
{
    setReadOnly(!canWrite());
    fitValidator();
    const QString t = fieldDisplay();
    // Setting the same text would move the caret to the end while the user types.
    if (t != text())
        setText(t);
}

// Called on each refresh because the field's kind can change with the source or field name. A
// validator set by someone else, such as the date pattern in DBDateEdit, is neither replaced nor
// removed: one is installed only where none is set, and only m_wholeNumbers is taken away.
void DBEdit::fitValidator()
{
    const bool whole = WholeNumberValidator::fits(m_link.kind());
    if (whole && !validator()) {
        if (!m_wholeNumbers)
            m_wholeNumbers = new WholeNumberValidator(this);
        setValidator(m_wholeNumbers);
    } else if (!whole && m_wholeNumbers && validator() == m_wholeNumbers) {
        setValidator(nullptr);
    }
}

QString DBEdit::fieldDisplay() const
{
    return m_link.text();
}

std::optional<QVariant> DBEdit::valueOfText(const QString& text) const
{
    return valueFromText(m_link.kind(), text);
}

void DBEdit::writeField(const QString& text)
{
    m_link.writeText(text);
}

// Text that is not a value yet is still reported, as an empty optional, so the link knows that
// something is waiting.
void DBEdit::typed(const QString& text)
{
    m_link.typed(valueOfText(text));
}

void DBEdit::onTextEdited(const QString& text)
{
    if (!canWrite()) {
        m_link.refresh();
        return;
    }
    typed(text);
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
    // Releasing the button outside the edit, after dragging a selection out of it for example, is
    // not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace tarn::widgets
