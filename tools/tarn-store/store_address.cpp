/*
 * Turns an argument into the address of either a database file or a server service, and labels and
 * compares such addresses.
 */
#include "store_address.h"

#include "data_error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarn::storetool {

namespace {

constexpr QStringView kServerPrefix = u"server:";

} // namespace

StoreAddress StoreAddress::parse(const QString& argument)
{
    // The prefix is matched with regard to case, so "Server:tarn" is taken as a file path.
    if (!argument.startsWith(kServerPrefix))
        return StoreAddress{Kind::File, argument, {}};
    const QString service = argument.mid(kServerPrefix.size());
    // A service is a section name of libpq's service file; anything else is a typing mistake.
    static const QRegularExpression shape(u"^[A-Za-z0-9_][A-Za-z0-9_.-]*$"_s);
    // "server:" alone leaves an empty name, which fails here because the pattern needs at least
    // one character.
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
    // The canonical path resolves symbolic links but is empty for a missing file, so two different
    // missing files would compare equal. Unless both exist, absolute paths are compared.
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

} // namespace tarn::storetool
