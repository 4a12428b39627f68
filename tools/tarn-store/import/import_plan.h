#pragma once

#include "access_file.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarn::data {
struct ColumnDef;
}

// Which table and column of the old file goes where in the new store.
namespace tarn::storetool {

/// An office's own names: old table → store table, and within it old column → store column.
/// Names not given are matched by name, without regard to case.
struct ImportMapping
{
    struct Table
    {
        QString target;
        QHash<QString, QString> columns; // old name → store name
    };
    QHash<QString, Table> tables; // old name → its mapping

    /// Reads the JSON file: {"tables": {"Old": {"table": "klienci", "columns": {"A": "Pelna_nazwa"}}}}.
    /// Throws DataError for a file that cannot be read or does not have this shape.
    static ImportMapping load(const QString& path);
};

struct SourceTableInfo
{
    QString name;
    QList<access::SourceColumn> columns;
    qint64 statedRows = 0;
};

struct ColumnPlan
{
    int source = -1;                      ///< index in the old table's columns
    QString target;                       ///< the store's name of the column
    const data::ColumnDef* def = nullptr; ///< the store's column; null for a kept extra one
    access::ColumnType type = access::ColumnType::Text;
};

struct TablePlan
{
    QString source; ///< empty when the old file lacks the table
    QString target;
    bool storeTable = false; ///< one of the store's own tables
    QList<ColumnPlan> columns;
    QStringList missingColumns; ///< store columns the old table lacks
    QStringList extraColumns;   ///< old columns the store lacks, kept under their names
    qint64 statedRows = 0;
};

struct ImportPlan
{
    QList<TablePlan> tables; ///< the store's tables first, in the store's order, then the others
    QStringList notes;       ///< renamings forced by name clashes
};

/// Matches the old file's tables to the store's. Throws DataError when the mapping names a table
/// or column that is not there, or when two old tables or columns would land in one place.
ImportPlan planImport(const QList<SourceTableInfo>& sources, const ImportMapping& mapping);

/// The SQLite column type nearest to an Access type.
QString nearestSqlType(access::ColumnType type);

} // namespace tarn::storetool
