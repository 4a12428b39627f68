#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// The writing side of the import: every access to the new store's file goes through here.
namespace tarn::storetool {

class ImportWriter
{
public:
    /// Opens the new, empty file and starts the one transaction the whole import runs in.
    explicit ImportWriter(const QString& path);
    ~ImportWriter();
    ImportWriter(const ImportWriter&) = delete;
    ImportWriter& operator=(const ImportWriter&) = delete;

    /// The store's own tables and indexes.
    void createStoreTables();
    void addColumn(const QString& table, const QString& column, const QString& sqlType);
    /// A table of the old file that the store does not know, with its own columns (name, type).
    void createTable(const QString& table, const QList<QPair<QString, QString>>& columns);

    /// Readies inserts of these columns into the table.
    void startTable(const QString& table, const QStringList& columns);
    void insert(const QVariantList& values);

    qint64 rowCount(const QString& table);
    /// Commits and closes the file.
    void finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tarn::storetool
