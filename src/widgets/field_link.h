#pragma once

#include "data_source.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace tarn::widgets {

/// Binds a control to one field of a data source: reads the current row's value, writes what the user
/// typed while a row is being added or edited, and tells the control when to show the field again.
///
/// How a typed value reaches the record set, for every bound control:
/// - Nothing is written unless the record set is adding or editing a row and the control is not
///   read-only (canWrite()).
/// - While the user types, a change that is a value of the field is written at once (typed()). One
///   that is not a value yet ("2024-03-" in a date, "-" in a number) stays in the control without an
///   error box, and the link holds it as pending. A change that becomes a value only when it is
///   written (rich text, encoded once) is pending from the start (markPending()).
/// - Before a post, and before a move decides whether the pending row was changed, the record set
///   runs its updaters (RecordSet::updateRecord); the link's updater has the control write what it
///   shows, now strictly, if a change is pending. A value that does not fit throws DataError, which
///   stops the post with the row and the text still pending.
/// - A cancel writes nothing. Whenever the field is shown again (another row, a state change, the
///   field set by someone else, read-only switched), a pending change is dropped.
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

    /// A control that never writes, whatever the record set's state.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    data::RecordSet* recordSet() const;
    /// The record set is open and has the field.
    bool isActive() const;
    /// The record set is adding or editing a row.
    bool isEditing() const;
    /// Editing, and the control is not read-only.
    bool canWrite() const;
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

    /// What the user changed, as the value it is (none when the text is not a value yet): written now
    /// if the record set takes it, otherwise held as pending. Returns true when it was written.
    bool typed(const std::optional<QVariant>& value);
    /// typed() for text in the field's own format.
    bool typedText(const QString& text);
    /// A change the control writes only when the row is written.
    void markPending();
    bool isPending() const;
    /// How the control writes what it shows, strictly: run for a pending change when the row is
    /// written; throws DataError for a value that does not fit.
    void setPendingWriter(std::function<void()> writer);

    /// Shows the field again: drops a pending change and emits changed().
    void refresh();

signals:
    /// The control must show the field again.
    void changed();

private:
    void onFieldChanged(const QString& field);
    void writePending();
    void registerUpdater();
    void unregisterUpdater();

    QPointer<data::DataSource> m_source;
    QString m_field;
    bool m_readOnly = false;
    bool m_writing = false;
    bool m_pending = false;
    std::function<void()> m_pendingWriter;
    QPointer<data::RecordSet> m_updated; ///< the record set m_updaterId is registered with
    int m_updaterId = 0;
    QList<QMetaObject::Connection> m_links;
};

} // namespace tarn::widgets
