/*
 * Shows one field of the current row in a label: the link announces that the field must be shown
 * again, refresh() copies its text into the label, and a left click is passed on as a signal.
 */
#include "db_text.h"

#include <QMouseEvent>

namespace tarn::widgets {

DBText::DBText(QWidget* parent) : QLabel(parent)
{
    // Under QLabel's automatic format detection a value such as "<b>x</b>" would be rendered as
    // markup instead of being shown as typed.
    setTextFormat(Qt::PlainText);
    connect(&m_link, &FieldLink::changed, this, &DBText::refresh);
}

void DBText::setDataSource(data::DataSource* source)
{
    m_link.setDataSource(source);
}
data::DataSource* DBText::dataSource() const
{
    return m_link.dataSource();
}
void DBText::setDataField(const QString& field)
{
    m_link.setField(field);
}
QString DBText::dataField() const
{
    return m_link.field();
}

void DBText::refresh()
{
    const QString t = m_link.text();
    if (t != text())
        setText(t);
}

void DBText::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing the button after dragging off the label is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace tarn::widgets
