#include "field_link.h"

#include "data_error.h"
#include "field_text.h"
#include "guard.h"

#include <QScopedValueRollback>

namespace tarn::widgets {

using data::DataSource;

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source)
{
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_source = source;
    if (source) {
        m_links << connect(source, &DataSource::dataSetChanged, this, &FieldLink::changed)
                << connect(source, &DataSource::currentChanged, this, &FieldLink::changed)
                << connect(source, &DataSource::rowsChanged, this, &FieldLink::changed)
                << connect(source, &DataSource::rowChanged, this, &FieldLink::changed)
                << connect(source, &DataSource::stateChanged, this, &FieldLink::changed)
                << connect(source, &DataSource::fieldChanged, this, &FieldLink::onFieldChanged);
    }
    emit changed();
}

DataSource* FieldLink::dataSource() const
{
    return m_source;
}

void FieldLink::setField(const QString& field)
{
    m_field = field;
    emit changed();
}

const QString& FieldLink::field() const
{
    return m_field;
}

data::RecordSet* FieldLink::recordSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

bool FieldLink::isActive() const
{
    const auto* rs = recordSet();
    return rs && rs->isActive() && rs->fieldIndex(m_field) >= 0;
}

bool FieldLink::isEditing() const
{
    const auto* rs = recordSet();
    return rs && rs->isEditing();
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

bool FieldLink::writeText(const QString& text, bool finished)
{
    if (!isEditing()) {
        emit changed();
        return false;
    }
    const auto converted = valueFromText(kind(), text);
    if (!converted && !finished)
        return false;
    bool written = false;
    session::guard([&] {
        write(converted ? *converted : QVariant(text));
        written = true;
    });
    if (!written)
        emit changed();
    return written;
}

void FieldLink::onFieldChanged(const QString& field)
{
    if (!m_writing && field.compare(m_field, Qt::CaseInsensitive) == 0)
        emit changed();
}

} // namespace tarn::widgets
