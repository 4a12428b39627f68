/*
 * Makes new SQLite store files and adds or reads single rows in existing ones. A new store passes
 * through fixed stages in a temporary file: tables, the caller's rows, search indexes, then the
 * move to its final name. The other functions work on a store that is already there, and those
 * given a path open it just for the one call.
 */
#include "store_builder.h"

#include "data_error.h"
#include "password_hash.h"
#include "polish_collation.h"
#include "row_writer.h"
#include "schema.h"
#include "sql_quoting.h"
#include "store_file.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

void createStore(const QString& path, const std::function<void(const QString& buildingPath)>& fill)
{
    // exists() follows links and says no for a link whose target is gone, so links are tested
    // separately.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw data::DataError(u"Plik %1 już istnieje; nowy magazyn nie nadpisuje istniejącego pliku."_s.arg(path));
    removeLeftovers(path, u"create"_s);
    TemporaryStore building(path, u"create"_s);
    // The rows go in before the search indexes, which are then filled in one pass.
    {
        data::SqliteDatabase file(building.path(), data::SqliteDatabase::Mode::Existing);
        data::SqliteTransaction transaction(file);
        for (const QString& statement : data::createStoreTableStatements())
            file.exec(statement);
        transaction.commit();
    }
    // The tables are committed and the block above has closed its database, so `fill` can open the
    // file by its path.
    if (fill)
        fill(building.path());
    {
        data::SqliteDatabase file(building.path(), data::SqliteDatabase::Mode::Existing);
        data::SqliteTransaction transaction(file);
        for (const QString& statement : data::addSearchIndexStatements())
            file.exec(statement);
        transaction.commit();
    }
    // Reached only when every step above succeeded; an exception on the way leaves `path` without
    // a store.
    building.putInPlace();
}

qint64 addAccount(data::SqliteDatabase& file, const QString& user, const QString& password, const QString& surname,
                  const QString& firstName)
{
    if (user.isEmpty())
        throw data::DataError(u"Nazwa użytkownika nie może być pusta."_s);
    // Sign-in compares user names without regard to case, so "Tulip" would take "tulip"'s place.
    data::SqliteStatement taken(file, u"SELECT 1 FROM uprawnienia WHERE uzytkownik = ? COLLATE %1"_s.arg(
                                          QLatin1StringView(data::kPolishCollation)));
    // SQLite numbers parameters from 1 but result columns from 0.
    taken.bind(1, user);
    if (taken.step())
        throw data::DataError(u"Konto %1 już istnieje w %2."_s.arg(user, file.path()));
    RowWriter writer(file, u"uprawnienia"_s, {u"uzytkownik"_s, u"haslo"_s, u"nazwisko"_s, u"imie"_s});
    // The values follow the order of the column names given to the writer.
    return writer.insert({user, data::hashPassword(password), surname, firstName});
}

qint64 addAccount(const QString& path, const QString& user, const QString& password, const QString& surname,
                  const QString& firstName)
{
    data::SqliteDatabase file(path, data::SqliteDatabase::Mode::Existing);
    return addAccount(file, user, password, surname, firstName);
}

qint64 insertRow(const QString& path, const QString& table, const QVariantMap& values)
{
    data::SqliteDatabase file(path, data::SqliteDatabase::Mode::Existing);
    // keys() and values() of a QVariantMap both run in key order, so each value meets its own
    // column.
    RowWriter writer(file, table, values.keys());
    return writer.insert(values.values());
}

QVariant readValue(const QString& path, const QString& table, qint64 lp, const QString& column)
{
    data::SqliteDatabase file(path, data::SqliteDatabase::Mode::Existing);
    // SQL cannot bind table or column names, so these are quoted into the text; only lp is bound.
    data::SqliteStatement select(
        file, u"SELECT %1 FROM %2 WHERE lp = ?"_s.arg(data::quotedName(schemaColumnName(table, column)),
                                                      data::quotedName(schemaTableName(table))));
    select.bind(1, lp);
    if (!select.step())
        throw data::DataError(u"Tabela %1 nie ma wiersza lp = %2."_s.arg(table, QString::number(lp)));
    return select.column(0);
}

} // namespace tarn::storetool
