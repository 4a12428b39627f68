#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

struct sqlite3;

/// A main store in a fresh temporary folder, made from the schema's statements, with a direct
/// SQLite handle for putting rows in and reading them back beside the code under test.
class TestStore
{
public:
    /// `skip` leaves out the CREATE statements that contain any of its texts (a store missing a table).
    explicit TestStore(const QString& fileName = QStringLiteral("baza_access.mdb"), const QStringList& skip = {});
    ~TestStore();

    const QString& path() const { return m_path; }
    QString directory() const { return m_dir.path(); }
    QString connectionString() const;

    /// Runs SQL (several statements allowed); fails the test on an error.
    void exec(const QString& sql) const;
    /// First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3* m_db = nullptr;
};
