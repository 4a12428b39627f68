#pragma once

#include "schema.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace tarn::data {

class Connection;
class RecordSetPrivate;

enum class RecordSetState { Inactive, Browse, Edit, Insert };

/// An editable record set over one statement, with a static cursor: at open it takes a snapshot of
/// the result's keys in statement order and fetches whole rows in pages on demand. Values are
/// QVariant; a Null field (and any field when there is no current row) is a null QVariant.
/// Dates reach the caller as QDate, date-times as QDateTime.
/// Every failure throws DataError with a clear message.
class RecordSet : public QObject
{
    Q_OBJECT
public:
    explicit RecordSet(QObject* parent = nullptr);
    ~RecordSet() override;

    void setConnection(Connection* connection);
    Connection* connection() const;

    /// One statement, set while closed (throws DataError while open).
    void setCommandText(const QString& text);
    QString commandText() const;
    /// The table the statement reads, as the store spells it; empty while closed.
    QString tableName() const;

    /// Runs the statement (opening a closed connection first); the first row becomes current.
    void open();
    /// Cancels a pending add or edit (nothing is written) and closes.
    void close();
    bool isActive() const;
    void setActive(bool active);

    RecordSetState state() const;
    bool isEditing() const; ///< Edit or Insert

    // Navigation. Moving while adding or editing posts a changed pending row, drops an unchanged one.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const;  ///< rows of the snapshot, with a pending new row; reads every key
    /// Rows whose keys have been read so far: a long result is read a part at a time after open,
    /// announced by rowsAppended, and the count grows to recordCount().
    int rowsRead() const;
    int recNo() const;        ///< 1-based position of the current row; 0 when none
    void setRecNo(int recNo); ///< clamped to the rows there are
    /// Moves to the first row whose field equals the value exactly (text is converted); false and
    /// no move when none.
    bool locate(const QString& field, const QVariant& value);
    /// Re-reads the rows, keeping the current row by key where it is still there.
    void refresh();

    // Fields of the statement's result, addressed without regard to case.
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const; ///< -1 when absent
    ColumnKind fieldKind(int field) const;
    /// Throws DataError when the record set is closed or the field does not exist.
    QVariant fieldValue(const QString& name) const;
    /// "" for Null and for no current row; dates in the short date format.
    QString fieldText(const QString& name) const;
    /// Only in Edit or Insert; otherwise throws "Dataset not in edit or insert mode".
    /// Text is converted to the column's kind (decimal text into a whole-number column).
    void setFieldValue(const QString& name, const QVariant& value);
    bool isModified() const; ///< the pending row has a changed field

    // Editing.
    void append(); ///< new empty row after the last
    void insert(); ///< new empty row at the current position
    void edit();   ///< current row into Edit; no-op while editing; on an empty set starts adding
    /// Writes the pending row at once. An edit writes by key only where the changed columns still
    /// hold the values read; if another connection changed or deleted the row, throws and the row
    /// stays pending. Throws "Dataset not in edit or insert mode" in Browse.
    void post();
    void cancel(); ///< discards a pending add or edit; no-op in Browse
    void updateBatch();
    void cancelUpdates();
    /// Deletes the current row from the store (a pending change is dropped first).
    void deleteRecord();

    // Bound controls may hold typed text that is not written yet: before a post, and before a move
    // decides whether the pending row was changed, each registered updater (one per bound control's
    // field link) writes what its control holds.
    /// Returns an id for removeRecordUpdater().
    int addRecordUpdater(std::function<void()> updater);
    void removeRecordUpdater(int id);
    /// Runs the updaters while adding or editing (no-op otherwise). A value that does not fit its
    /// field throws DataError from here and leaves the row pending. post() starts with this.
    void updateRecord();

    // For grids: 0-based row access without moving the current row.
    QVariant valueAt(int row, int field) const;
    /// Long rich-text columns are not in grid pages; this reads them for one row.
    bool isLongField(int field) const;

signals:
    void stateChanged(tarn::data::RecordSetState state);
    /// The current row moved (or its content was re-read).
    void currentChanged();
    /// A field of the pending row was set.
    void fieldChanged(const QString& field);
    /// Opened, closed, re-read, a row was added or removed: row positions may all have changed.
    void rowsChanged();
    /// One row's values changed (posted or cancelled); 0-based.
    void rowChanged(int row);
    /// Further rows of the snapshot were read, `first` to `last` (0-based), after every row before.
    void rowsAppended(int first, int last);

private:
    /// Append (at the end) or Insert (at the current row).
    void startNewRow(bool atEnd);

    std::unique_ptr<RecordSetPrivate> d;
};

} // namespace tarn::data
