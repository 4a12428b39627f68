#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace tarn::data {
class SqliteDatabase;
}

namespace tarn::storetool {

/// Creates a new main store (every table and index) at `path`, then lets `fill` put rows into it.
/// The store is built in a temporary file beside `path` and takes its name only when all of that is
/// done, so an interrupted or failed create leaves nothing under that name. Throws DataError when
/// the file already exists: an existing store is never overwritten.
void createStore(const QString& path, const std::function<void(const QString& buildingPath)>& fill = {});

/// Adds a sign-in account to `uprawnienia`; the password is stored as a salted hash. Throws
/// DataError when the user name is already taken (sign-in takes the first matching row).
/// Returns the account's `lp`.
qint64 addAccount(const QString& path, const QString& user, const QString& password, const QString& surname,
                  const QString& firstName);
qint64 addAccount(data::SqliteDatabase& file, const QString& user, const QString& password, const QString& surname,
                  const QString& firstName);

/// Inserts one row (column → value; dates as QDate / QDateTime) and returns its `lp`.
qint64 insertRow(const QString& path, const QString& table, const QVariantMap& values);

/// One stored value as SQLite holds it (whole numbers as qlonglong, dates as their ISO text);
/// throws DataError when there is no such row.
QVariant readValue(const QString& path, const QString& table, qint64 lp, const QString& column);

} // namespace tarn::storetool
