#include "store_address.h"

#include "data_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace tarn::storetool {

namespace {

constexpr QStringView kServerPrefix = u"server:";

// Two existing paths name one file: canonical paths alike (symbolic links resolved), or, on POSIX,
// the same device and inode (also through a bind mount or a hard link).
bool sameExistingFile(const QFileInfo& a, const QFileInfo& b)
{
    if (a.canonicalFilePath() == b.canonicalFilePath())
        return true;
#ifndef Q_OS_WIN
    struct stat sa = {}, sb = {};
    if (::stat(QFile::encodeName(a.filePath()).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b.filePath()).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
    return false;
}

} // namespace

StoreAddress StoreAddress::parse(const QString& argument)
{
    if (!argument.startsWith(kServerPrefix))
        return StoreAddress{Kind::File, argument, {}};
    const QString service = argument.mid(kServerPrefix.size());
    // A service is a section name of libpq's service file; anything else is a typing mistake.
    static const QRegularExpression shape(u"^[A-Za-z0-9_][A-Za-z0-9_.-]*$"_s);
    if (!shape.match(service).hasMatch())
        throw data::DataError(
            u"Niepoprawna nazwa usługi serwera: „%1”. Podaj ją tak, jak w pliku usług: server:tarn."_s.arg(service));
    return StoreAddress{Kind::Server, {}, service};
}

QString StoreAddress::label() const
{
    return isServer() ? u"serwer (usługa %1)"_s.arg(service) : QDir::toNativeSeparators(path);
}

bool StoreAddress::sameAs(const StoreAddress& other) const
{
    if (kind != other.kind)
        return false;
    if (isServer())
        return service == other.service;
    const QFileInfo a(path), b(other.path);
    if (a.exists() && b.exists())
        return sameExistingFile(a, b);
    return a.absoluteFilePath() == b.absoluteFilePath();
}

} // namespace tarn::storetool
