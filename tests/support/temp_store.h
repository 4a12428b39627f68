#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

namespace tarn::testsupport {

/// An empty main store (every table of the schema) in a temporary folder that lives as long as
/// this object. Rows are put in and read back with SQLite directly, beside the code under test.
class TempStore
{
public:
    /// `fileName` as the program names its store; the folder is fresh for every TempStore.
    explicit TempStore(const QString& fileName = QStringLiteral("baza_access.mdb"));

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

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace tarn::testsupport
