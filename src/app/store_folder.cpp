/*
 * Finds the folder of the store file and words the Polish hint shown when that file is absent. The
 * file name comes from the session's connection string through parseConnectionString(), so the
 * hint looks for the same name the connection opens. A setting of blanks alone is trimmed to
 * nothing and counts as unset.
 */
#include "store_folder.h"

#include "connection.h"
#include "session.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace tarn::app {

namespace {

QString configuredFolder()
{
    return QSettings().value(u"store/folder"_s).toString().trimmed();
}

QString storeFileName()
{
    return data::parseConnectionString(QString::fromLatin1(session::kStoreConnectionString)).dataSource;
}

} // namespace

QString storeFolder()
{
    const QString configured = configuredFolder();
    // With no setting, "." resolves to "/home/a/." and cleanPath() makes it "/home/a".
    return QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(configured.isEmpty() ? u"."_s : configured));
}

bool enterStoreFolder()
{
    const QString configured = configuredFolder();
    // An unset folder counts as success and leaves the working folder untouched.
    return configured.isEmpty() || QDir::setCurrent(storeFolder());
}

QString missingStoreHint()
{
    const QString folder = storeFolder();
    const QString file = QDir(folder).filePath(storeFileName());
    if (QFileInfo(file).isFile())
        return {};
    const QString nativeFile = QDir::toNativeSeparators(file);
    QString hint = QFileInfo(folder).isDir()
                       ? u"W folderze %1 nie ma bazy danych „%2”."_s.arg(QDir::toNativeSeparators(folder), storeFileName())
                       : u"Folder bazy danych %1 nie istnieje."_s.arg(QDir::toNativeSeparators(folder));
    hint += u"\n\nNową bazę tworzy polecenie:\n    tarn-store create \"%1\""_s.arg(nativeFile);
    hint += u"\nDane ze starej bazy Access przenosi polecenie:\n    tarn-store import STARA.mdb \"%1\""_s.arg(nativeFile);
    hint += u"\n\nInny folder bazy wskazuje ustawienie store/folder."_s;
    return hint;
}

} // namespace tarn::app
