#pragma once

#include "data_error.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"

#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace localtest {

/// A second connection to a local file, as another window or program would hold it; it does not
/// wait for locks, so a held lock shows at once as the engine's busy error.
class Other
{
public:
    explicit Other(const QString& path) : db(path, tarn::data::SqliteDatabase::Mode::OpenOrCreate)
    {
        sqlite3_busy_timeout(db.handle(), 0);
    }

    QVariant scalar(const QString& sql)
    {
        tarn::data::SqliteStatement s(db, sql);
        return s.step() ? s.column(0) : QVariant();
    }

    /// The engine's message, empty when the statement ran.
    QString tryExec(const QString& sql)
    {
        try {
            db.exec(sql);
        } catch (const tarn::data::DataError& e) {
            return e.message();
        }
        return {};
    }

    QString tryScalar(const QString& sql)
    {
        try {
            scalar(sql);
        } catch (const tarn::data::DataError& e) {
            return e.message();
        }
        return {};
    }

    tarn::data::SqliteDatabase db;
};

} // namespace localtest
