#pragma once

#include "sqlite_database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace tarn::data {
class RecordSet;
}

namespace tarn::localstore {

/// Rows read by a statement, with the column names the engine gives them.
struct LocalRows
{
    QStringList columns;
    QList<QVariantList> rows;

    /// Position of a column without regard to case; -1 when absent.
    int columnIndex(const QString& name) const;
};

/// The twelve pieces of the `akcje` script joined with the two closing brackets: one line, two
/// statements (drop, then create).
QString createAkcjeStatement();

inline constexpr auto kAkcjeByName = "select * from akcje order by nazwisko,imie";
inline constexpr auto kAkcjeByTotal = "select * from akcje order by razem desc";

/// Where `akcje` lives when nobody has set otherwise: the office's fixed folder on Windows, the
/// same folder under the home directory elsewhere (there is no C: drive).
QString defaultAkcjePath();
/// The setting "localstore/path", defaulting to defaultAkcjePath().
QString akcjePath();

/// The values a task row gives a new `akcje` row, keyed by the `akcje` column names.
/// A task's own value in a column of the same name wins; the store may carry such columns but
/// nothing fills them, so where they are empty: the responsible
/// person's display name ("Surname First name") split at its first blank into `nazwisko` and
/// `imie`, the client's name as `adres`, the task number as `seria_a`; `seria_b` and `razem` stay
/// empty. Column names of the task are matched without regard to case.
QVariantMap akcjeRowFromTask(const QVariantMap& task);

/// The stored rows of an open record set, each as column name → value, read without moving its
/// current row (long rich-text columns are left out). Refused while a row is being added or
/// edited, so that a pending change is neither posted nor lost by the copy.
QList<QVariantMap> storedRowsOf(const data::RecordSet& records);

/// The store behind the Realisation window's maintenance buttons. The file is opened on first
/// use, created when missing (UTF-8), and held exclusively until this object goes: once read, no
/// other connection can write it; once written, no other connection can read it.
class AkcjeStore
{
public:
    explicit AkcjeStore(QString path = akcjePath());
    ~AkcjeStore();

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    /// Opens on first call; an engine error (a missing folder) throws DataError.
    data::SqliteDatabase& database();

    /// Drops `akcje` with its rows, if any, and creates it empty.
    void create();
    /// Appends one `akcje` row per task, `dt` being now; all rows or none.
    void copyTasks(const QList<QVariantMap>& tasks);
    /// Runs a fixed read statement of this module.
    LocalRows query(const QString& statement);

private:
    QString m_path;
    std::unique_ptr<data::SqliteDatabase> m_db;
};

/// The store behind the Employees window's test grid: "BAZA_sqlite.db" in the working directory,
/// which must exist already (never created here); opened on first use.
class TestStore
{
public:
    explicit TestStore(QString path = QStringLiteral("BAZA_sqlite.db"));
    ~TestStore();

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    data::SqliteDatabase& database();
    bool inTransaction() const;

private:
    QString m_path;
    std::unique_ptr<data::SqliteDatabase> m_db;
};

/// Reads all rows of a statement.
LocalRows readRows(data::SqliteDatabase& db, const QString& statement);

/// Now, local time, as the column default writes it: "yyyy-MM-dd HH:mm:ss".
QString localNowText();

} // namespace tarn::localstore
