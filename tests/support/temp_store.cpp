#include "temp_store.h"

#include "row_writer.h"
#include "sqlite_file.h"
#include "sqlite_statement.h"
#include "store_builder.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tarn::testsupport {

TempStore::TempStore(const QString& fileName)
{
    if (!m_dir.isValid())
        qFatal("TempStore: cannot create a temporary folder: %s", qPrintable(m_dir.errorString()));
    m_path = QDir(m_dir.path()).absoluteFilePath(fileName);
    storetool::createStore(m_path);
}

QString TempStore::connectionString() const
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"_s.arg(QDir::toNativeSeparators(m_path));
}

qint64 TempStore::insert(const QString& table, const QVariantMap& values) const
{
    return storetool::insertRow(m_path, table, values);
}

QVariant TempStore::value(const QString& table, qint64 lp, const QString& column) const
{
    return storetool::readValue(m_path, table, lp, column);
}

int TempStore::count(const QString& table) const
{
    storetool::SqliteFile file(m_path, storetool::SqliteFile::Mode::Existing);
    storetool::SqliteStatement select(file, u"SELECT count(*) FROM \"%1\""_s.arg(storetool::schemaTableName(table)));
    select.step();
    return select.column(0).toInt();
}

} // namespace tarn::testsupport
