/*
 * Ties a drop-down to a field through m_link: a change reported by the link runs showField(),
 * which sets up the edit and lets the subclass display the value. Each way of changing the choice
 * asks canWrite() first, and a change that still gets through is undone by showing the field
 * again.
 */
#include "bound_combo_box.h"

#include "combo_keys.h"
#include "whole_number_validator.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace tarn::widgets {

BoundComboBox::BoundComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(&m_link, &FieldLink::changed, this, &BoundComboBox::showField);
    // Should any other path change the choice (a style's own keys, accessibility), a list that may
    // not write shows the field again.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // The index also moves while the field is being displayed; m_refreshing keeps that from
        // starting another refresh.
        if (!m_refreshing && !canWrite())
            refresh();
    });
}

void BoundComboBox::setDataSource(data::DataSource* source)
{
    m_link.setDataSource(source);
}
data::DataSource* BoundComboBox::dataSource() const
{
    return m_link.dataSource();
}
void BoundComboBox::setDataField(const QString& field)
{
    m_link.setField(field);
}
QString BoundComboBox::dataField() const
{
    return m_link.field();
}

void BoundComboBox::setDataReadOnly(bool readOnly)
{
    m_link.setReadOnly(readOnly);
}

bool BoundComboBox::isDataReadOnly() const
{
    return m_link.isReadOnly();
}
FieldLink& BoundComboBox::link()
{
    return m_link;
}
const FieldLink& BoundComboBox::link() const
{
    return m_link;
}
bool BoundComboBox::canWrite() const
{
    return m_link.canWrite();
}
bool BoundComboBox::isRefreshing() const
{
    return m_refreshing;
}

void BoundComboBox::refresh()
{
    m_link.refresh();
}

void BoundComboBox::showField()
{
    if (m_refreshing)
        return;
    // The flag drops nested calls, and the rollback clears it even when showValue() throws.
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    if (auto* edit = lineEdit()) {
        edit->setReadOnly(!canWrite());
        // A whole-number field takes only what can become a whole number (ratings typed into the list).
        const bool whole = WholeNumberValidator::fits(m_link.kind());
        // A validator set elsewhere is respected: the whole-number one goes in only when none is
        // present and comes out only if it is still the one installed.
        if (whole && !validator()) {
            // Built on first need, owned by the list and reused when the field's kind changes
            // back.
            if (!m_wholeNumbers)
                m_wholeNumbers = new WholeNumberValidator(this);
            setValidator(m_wholeNumbers);
        } else if (!whole && m_wholeNumbers && validator() == m_wholeNumbers) {
            setValidator(nullptr);
        }
    }
    showValue();
}

void BoundComboBox::adoptLineEdit()
{
    // Making the list editable creates a new edit, which has neither the read-only state nor the
    // event filter yet.
    if (auto* edit = lineEdit()) {
        edit->setReadOnly(!canWrite());
        edit->installEventFilter(this);
    }
}

void BoundComboBox::showPopup()
{
    if (canWrite())
        QComboBox::showPopup();
}

void BoundComboBox::keyPressEvent(QKeyEvent* event)
{
    // Receivers hear of refused keys too; the event is valid only during this call, so connections
    // must be direct.
    emit keyDown(event);
    if (!canWrite() && keyChangesChoice(*this, *event)) {
        // Accepting the refused key keeps it from travelling on to the parent widget.
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void BoundComboBox::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event passes to the parent, so a scrolling form keeps moving under the
    // pointer.
    if (canWrite())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void BoundComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    emit entered();
}

void BoundComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    emit exited();
}

void BoundComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    QComboBox::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

bool BoundComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Clicks on an editable list land in its edit.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit clicked();
    // The release is only observed here; the edit still receives it unless the base class filters
    // it.
    return QComboBox::eventFilter(watched, event);
}

} // namespace tarn::widgets
