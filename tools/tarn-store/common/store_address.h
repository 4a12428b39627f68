#pragma once

#include <QString>

namespace tarn::storetool {

/// Where a store lives, as the command line names it: a file path, or "server:SERVICE" for a
/// database server reached through a libpq service name.
struct StoreAddress
{
    enum class Kind { File, Server };

    Kind kind = Kind::File;
    QString path;    ///< the file, for Kind::File
    QString service; ///< the service name, for Kind::Server

    /// Throws DataError for "server:" without a usable service name.
    static StoreAddress parse(const QString& argument);

    bool isServer() const { return kind == Kind::Server; }
    /// How messages name it: the file's path, or "serwer (usługa tarn)".
    QString label() const;
    /// True when both name the same file or the same service.
    bool sameAs(const StoreAddress& other) const;
};

} // namespace tarn::storetool
