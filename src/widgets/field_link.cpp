/*
 * Carries values between one control and one field of whatever record set the data source has at
 * the moment. Signals from the source lead to refresh(), which drops a pending change and has the
 * control read the field again; typing goes the other way, through typed() into write(). What
 * cannot be written yet stays flagged in m_pending until the record set runs the updater
 * registered here, which calls the control's writer. The updater belongs to one record set, so it
 * is registered anew when the source, its data set or the writer changes.
 */
#include "field_link.h"

#include "data_error.h"
#include "field_text.h"

#include <QScopedValueRollback>

namespace tarn::widgets {

using data::DataSource;

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

FieldLink::~FieldLink()
{
    // The updater's lambda holds this link, so it must leave the record set before the link is
    // gone.
    unregisterUpdater();
}

void FieldLink::setDataSource(DataSource* source)
{
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    unregisterUpdater();
    m_source = source;
    registerUpdater();
    if (source) {
        m_links << connect(source, &DataSource::dataSetChanged, this,
                           [this] {
                               // The source may now hold another record set, so the updater moves
                               // to it before the field is shown.
                               registerUpdater();
                               refresh();
                           })
                << connect(source, &DataSource::currentChanged, this, &FieldLink::refresh)
                << connect(source, &DataSource::rowsChanged, this, &FieldLink::refresh)
                << connect(source, &DataSource::rowChanged, this, &FieldLink::refresh)
                << connect(source, &DataSource::stateChanged, this, &FieldLink::refresh)
                << connect(source, &DataSource::fieldChanged, this, &FieldLink::onFieldChanged);
    }
    refresh();
}

DataSource* FieldLink::dataSource() const
{
    return m_source;
}

void FieldLink::setField(const QString& field)
{
    m_field = field;
    refresh();
}

const QString& FieldLink::field() const
{
    return m_field;
}

void FieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refresh();
}

bool FieldLink::isReadOnly() const
{
    return m_readOnly;
}

data::RecordSet* FieldLink::recordSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

bool FieldLink::isActive() const
{
    const auto* rs = recordSet();
    // A field name the record set does not know makes the link inactive, so value() and text()
    // come back empty without asking for the field.
    return rs && rs->isActive() && rs->fieldIndex(m_field) >= 0;
}

bool FieldLink::isEditing() const
{
    const auto* rs = recordSet();
    return rs && rs->isEditing();
}

bool FieldLink::canWrite() const
{
    return !m_readOnly && isEditing();
}

data::ColumnKind FieldLink::kind() const
{
    return isActive() ? recordSet()->fieldKind(recordSet()->fieldIndex(m_field)) : data::ColumnKind::Text;
}

QVariant FieldLink::value() const
{
    if (!isActive())
        return {};
    try {
        return recordSet()->fieldValue(m_field);
    } catch (const data::DataError&) {
        return {};
    }
}

QString FieldLink::text() const
{
    if (!isActive())
        return {};
    try {
        return recordSet()->fieldText(m_field);
    } catch (const data::DataError&) {
        return {};
    }
}

void FieldLink::write(const QVariant& value)
{
    auto* rs = recordSet();
    if (!rs)
        return;
    // The control already shows what it wrote; re-showing it would move the caret.
    QScopedValueRollback<bool> writing(m_writing, true);
    rs->setFieldValue(m_field, value);
}

void FieldLink::writeText(const QString& text)
{
    const auto converted = valueFromText(kind(), text);
    // Text that is no value of the field goes to the record set as it stands: its refusal names the field.
    write(converted ? *converted : QVariant(text));
}

bool FieldLink::typed(const std::optional<QVariant>& value)
{
    if (!canWrite())
        return false;
    // Set before the attempt, so that text that is no value and a value the record set refuses
    // both stay pending. In an Integer field "-" gives no value and the flag remains; "-5" is
    // handed to write(), and the flag is cleared once that succeeds.
    m_pending = true;
    if (!value)
        return false;
    try {
        write(*value);
    } catch (const data::DataError&) {
        return false; // judged again, with its error, when the row is written
    }
    m_pending = false;
    return true;
}

bool FieldLink::typedText(const QString& text)
{
    return typed(valueFromText(kind(), text));
}

void FieldLink::markPending()
{
    m_pending = true;
}

bool FieldLink::isPending() const
{
    return m_pending;
}

void FieldLink::setPendingWriter(std::function<void()> writer)
{
    unregisterUpdater();
    m_pendingWriter = std::move(writer);
    registerUpdater();
}

void FieldLink::writePending()
{
    if (!m_pending || !canWrite() || !isActive())
        return;
    // The writer is set whenever this runs, because registerUpdater() adds no updater without one.
    // If it throws, the next line is not reached and the change is still pending for another
    // attempt.
    m_pendingWriter();
    m_pending = false;
}

void FieldLink::refresh()
{
    m_pending = false;
    emit changed();
}

void FieldLink::registerUpdater()
{
    // One registration at a time: m_updaterId holds a single id, so an earlier updater left in
    // place could no longer be removed.
    unregisterUpdater();
    auto* rs = recordSet();
    if (!rs || !m_pendingWriter)
        return;
    m_updated = rs;
    m_updaterId = rs->addRecordUpdater([this] { writePending(); });
}

void FieldLink::unregisterUpdater()
{
    // m_updated is a QPointer and becomes null when the record set is destroyed, in which case
    // there is nothing to remove the updater from. An id of 0 means that none is registered.
    if (m_updated && m_updaterId)
        m_updated->removeRecordUpdater(m_updaterId);
    m_updated = nullptr;
    m_updaterId = 0;
}

void FieldLink::onFieldChanged(const QString& field)
{
    // Names are compared without regard to case. Notices that arrive while write() is running are
    // passed over, as are those for other fields.
    if (!m_writing && field.compare(m_field, Qt::CaseInsensitive) == 0)
        refresh();
}

} // namespace tarn::widgets
