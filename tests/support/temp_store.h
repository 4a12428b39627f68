#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace tarn::data {
class SqliteDatabase;
}

namespace tarn::testsupport {

/// A main store made by the store tool in a temporary folder that lives as long as this object.
/// Rows are put in and read back beside the code under test through a connection of its own.
class TempStore
{
public:
    /// `fileName` as the program names its store; the folder is fresh for every TempStore.
    /// `dropTables` are removed again (a store that lacks a table).
    explicit TempStore(const QString& fileName = QStringLiteral("baza_access.mdb"), const QStringList& dropTables = {});
    ~TempStore();

    const QString& path() const { return m_path; }
    QString directory() const { return m_dir.path(); }
    /// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<absolute path>;"
    QString connectionString() const;

    /// Inserts one row (column → value; QDate and QDateTime as the store keeps them) and returns
    /// its `lp`.
    qint64 insert(const QString& table, const QVariantMap& values) const;
    /// The stored value: whole numbers as qlonglong, dates as ISO text, Null as an invalid QVariant.
    QVariant value(const QString& table, qint64 lp, const QString& column) const;
    /// Rows of a table.
    int count(const QString& table) const;

    /// Runs SQL (several statements allowed); an error fails the running test.
    void exec(const QString& sql) const;
    /// First column of the first row, or an invalid QVariant; an error fails the running test.
    QVariant scalar(const QString& sql) const;

    /// The store's own connection, opened on first use.
    data::SqliteDatabase& database() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    mutable std::unique_ptr<data::SqliteDatabase> m_db;
};

} // namespace tarn::testsupport
