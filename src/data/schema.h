#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarn::data {

/// What a column holds; decides how values are stored and how they reach the controls.
enum class ColumnKind {
    Key,      ///< auto-numbered whole number, the table's `lp`
    Integer,  ///< whole number (references, ratings); accepts decimal text on write
    Number,   ///< number or text accepting "0"
    Text,     ///< short text
    LongText, ///< multi-line plain text
    RichText, ///< RTF markup written by a rich-text edit; kept out of grid pages
    Date,     ///< a day
    DateTime, ///< a day and a time of day
};

struct ColumnDef
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int length = 0; ///< text length hint, 0 = unlimited
};

struct IndexDef
{
    QString name;
    QStringList columns;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
    /// Text columns searched with LIKE '%…%': a trigram index over them finds the candidate rows.
    QStringList searchedColumns = {};

    /// Column by name, without regard to case; null when absent.
    const ColumnDef* column(QStringView columnName) const;
};

/// How an engine spells the tables' declaration: a column with its type, and a column of an index.
struct SchemaSpelling
{
    QString (*columnType)(const ColumnDef& column);
    QString (*indexColumn)(const TableDef& table, const QString& column);
};

/// CREATE TABLE and CREATE INDEX of one table, in an engine's spelling: every engine's store is
/// made from the one declaration, storeTables().
QStringList declarationStatements(const TableDef& table, const SchemaSpelling& spelling);

/// Every table of the main store, in one place.
const QList<TableDef>& storeTables();

/// Table by name, without regard to case; null when absent.
const TableDef* findTable(QStringView name);

/// Name of the trigram index over a table's searched columns; empty when it has none.
QString searchIndexName(const TableDef& table);

/// Statements that create the empty store (tables, indexes, and the search indexes with the
/// triggers that keep them up to date).
QStringList createStoreStatements();

/// The same store without its search indexes, for a builder that puts many rows in at once: the
/// indexes are then added by addSearchIndexStatements(), filled in one pass.
QStringList createStoreTableStatements();

/// Statements that add the search indexes to a store made by createStoreTableStatements(), fill them
/// from the rows already there (the same entries the triggers would have made) and add the triggers.
QStringList addSearchIndexStatements();

/// Those of `statements` (createStoreStatements() or the server's) that make one table and its
/// indexes: a table added to a store made before it is made exactly as a new store has it.
QStringList tableStatements(const QStringList& statements, const QString& table);

namespace vocab {
QStringList taskStatuses();     ///< "Oczekujące", "W realizacji", "Zakończone"
QStringList offerStatuses();    ///< "Oczekujące", "Przydzielone", "W realizacji", "Zakończone"
QStringList yesNo();            ///< "Tak", "Nie"
QStringList dictionaryGroups(); ///< "Jm", "Komórka zakładowa"
QStringList ratings();          ///< "0", "10", … "100"
} // namespace vocab

} // namespace tarn::data
