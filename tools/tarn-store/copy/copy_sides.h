#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace tarn::data {
struct TableDef;
}

// The two ends of a copy between stores. The copy itself knows only these; each engine brings its
// own pair. Values crossing here are stored values as the SQLite store keeps them: null, qint64,
// double, QString or QByteArray, dates as their ISO text.
namespace tarn::storetool {

using RowSink = std::function<void(const QVariantList& row)>;

class CopySource
{
public:
    virtual ~CopySource() = default;
    virtual QString label() const = 0;
    /// What the copy leaves behind or fills with Null (tables and columns the store does not know,
    /// columns it lacks), one remark a line; empty when the store is exactly the program's.
    virtual QStringList remarks() = 0;
    /// Rows of one of the store's tables; throws DataError when the store lacks it.
    virtual qint64 count(const data::TableDef& table) = 0;
    /// The `lp` the store would give the table's next new row: past the largest ever given, also
    /// when that row was deleted since (0 when the store keeps no such count).
    virtual qint64 nextKey(const data::TableDef& table) = 0;
    /// Every row of the table in `lp` order, one value per column of the table's definition (Null
    /// for a column the store lacks). All tables are read from one snapshot.
    virtual void read(const data::TableDef& table, const RowSink& sink) = 0;
};

/// Writes the whole copy in one transaction; nothing is visible under the target's name until
/// commit(), and a target dropped before it is left as it was.
class CopyTarget
{
public:
    virtual ~CopyTarget() = default;
    virtual QString label() const = 0;
    /// Rows of each table, every column of the definitions, `lp` included.
    virtual void startTable(const data::TableDef& table) = 0;
    virtual void insert(const QVariantList& row) = 0;
    /// New rows are then numbered from `nextKey`, or past the largest `lp` when that is higher.
    virtual void finishTable(qint64 nextKey) = 0;
    /// Rows the target holds now, within the copy's transaction.
    virtual qint64 count(const data::TableDef& table) = 0;
    virtual void commit() = 0;
    /// What the finished copy lacks that the program would use, one remark a line.
    virtual QStringList remarks() const { return {}; }
};

std::unique_ptr<CopySource> openFileSource(const QString& path);
/// `replace` lets the finished copy take the place of an existing file (a backup with --force).
std::unique_ptr<CopyTarget> openFileTarget(const QString& path, bool replace, bool checkIntegrity);

/// The ends on a database server, reached through a libpq service name.
std::unique_ptr<CopySource> openServerSource(const QString& service);
/// Refuses a database whose tables hold rows; creates the tables when it has none of them.
std::unique_ptr<CopyTarget> openServerTarget(const QString& service);

} // namespace tarn::storetool
