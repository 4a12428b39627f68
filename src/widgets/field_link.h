#pragma once

#include "data_source.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace tarn::widgets {

/// Binds a control to one field of a data source: reads the current row's value, writes what the user
/// typed while a row is being added or edited, and tells the control when to show the field again.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    void setField(const QString& field);
    const QString& field() const;

    data::RecordSet* recordSet() const;
    /// The record set is open and has the field.
    bool isActive() const;
    /// The record set is adding or editing a row.
    bool isEditing() const;
    /// The field's kind; Text while not active.
    data::ColumnKind kind() const;
    /// The current row's value; null when not active or there is no current row.
    QVariant value() const;
    /// The record set's text of the value: "" for Null and for no current row.
    QString text() const;

    /// Writes into the pending row; throws DataError as the record set does.
    void write(const QVariant& value);
    /// Writes typed text converted to the field's kind, showing any error in the error box. Text that
    /// is not yet a valid value waits until `finished`; then the record set judges it, and after a
    /// refusal the control is asked to show the field again. Returns true when the value was written.
    bool writeText(const QString& text, bool finished);

signals:
    /// What the control shows may be out of date: another row, state or row set, or the field was
    /// set by someone else.
    void changed();

private:
    void onFieldChanged(const QString& field);

    QPointer<data::DataSource> m_source;
    QString m_field;
    bool m_writing = false;
    QList<QMetaObject::Connection> m_links;
};

} // namespace tarn::widgets
