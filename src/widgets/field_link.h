#pragma once

#include "data_source.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace tarn::widgets {

/// Binds a control to one field of a data source: reads the current row's value, writes what the user
/// typed while a row is being added or edited, and tells the control when to show the field again.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);
    ~FieldLink() override;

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
    /// Writes typed text converted to the field's kind; throws DataError naming the field when the
    /// text is not a value of it.
    void writeText(const QString& text);
    /// The same while the user types: text that is not (yet) a value of the field is not written and
    /// no error is shown, so no box interrupts typing. Returns true when the value was written; if not,
    /// the control keeps the text for its pending writer.
    bool tryWriteText(const QString& text);

    /// How the control writes what it shows but has not written yet. The record set runs it before a
    /// post and before a move settles the pending row (RecordSet::updateRecord); it throws DataError
    /// for a value that does not fit, which stops the post with the row still pending.
    void setPendingWriter(std::function<void()> writer);

signals:
    /// What the control shows may be out of date: another row, state or row set, or the field was
    /// set by someone else.
    void changed();

private:
    void onFieldChanged(const QString& field);
    void registerWriter();
    void unregisterWriter();

    QPointer<data::DataSource> m_source;
    QString m_field;
    bool m_writing = false;
    std::function<void()> m_pendingWriter;
    int m_writerId = 0; ///< registration with m_source
    QList<QMetaObject::Connection> m_links;
};

} // namespace tarn::widgets
