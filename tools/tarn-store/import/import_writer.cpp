#include "import_writer.h"

#include "row_writer.h"
#include "schema.h"
#include "sql_quoting.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

using data::quotedName;

struct ImportWriter::Private
{
    std::optional<data::SqliteDatabase> file;
    std::optional<RowWriter> rows;
    bool storeTables = false; // the program's tables were made here, so their search indexes are owed
};

ImportWriter::ImportWriter(const QString& path) : d(std::make_unique<Private>())
{
    d->file.emplace(path, data::SqliteDatabase::Mode::Existing);
    // The file is a temporary one that is deleted on any failure, so no rollback journal is
    // needed; the commit is still synced before the file is renamed into place.
    d->file->exec(u"PRAGMA journal_mode = OFF; PRAGMA synchronous = FULL"_s);
    d->file->exec(u"BEGIN"_s);
}

ImportWriter::~ImportWriter()
{
    d->rows.reset();
    d->file.reset();
}

void ImportWriter::createStoreTables()
{
    // The search indexes are added when every row is in, filled in one pass.
    for (const QString& statement : data::createStoreTableStatements())
        d->file->exec(statement);
    d->storeTables = true;
}

void ImportWriter::addColumn(const QString& table, const QString& column, const QString& sqlType)
{
    d->file->exec(u"ALTER TABLE %1 ADD COLUMN %2 %3"_s.arg(quotedName(table), quotedName(column), sqlType));
}

void ImportWriter::createTable(const QString& table, const QList<QPair<QString, QString>>& columns)
{
    QStringList defs;
    for (const auto& [name, type] : columns)
        defs << quotedName(name) + u" "_s + type;
    d->file->exec(u"CREATE TABLE %1 (%2)"_s.arg(quotedName(table), defs.join(u", "_s)));
}

void ImportWriter::startTable(const QString& table, const QStringList& columns)
{
    d->rows.reset();
    // The old file's tables are written as it names them, those the schema lacks too.
    d->rows.emplace(*d->file, table, columns, RowWriter::Names::AsGiven);
}

void ImportWriter::insert(const QVariantList& values)
{
    d->rows->insert(values);
}

qint64 ImportWriter::rowCount(const QString& table)
{
    data::SqliteStatement count(*d->file, u"SELECT COUNT(*) FROM %1"_s.arg(quotedName(table)));
    count.step();
    return count.column(0).toLongLong();
}

void ImportWriter::finish()
{
    d->rows.reset();
    if (d->storeTables) {
        for (const QString& statement : data::addSearchIndexStatements())
            d->file->exec(statement);
        d->file->trustOwnTriggers();
    }
    d->file->exec(u"COMMIT"_s);
    d->file.reset();
}

} // namespace tarn::storetool
