/*
 * Provides the server ends of a copy as plain refusals: both functions throw DataError, so
 * copyStore() ends before copying any table.
 */
#include "copy_sides.h"

#include "data_error.h"

using namespace Qt::StringLiterals;

namespace tarn::storetool {

std::unique_ptr<CopySource> openServerSource(const QString&)
{
    throw data::DataError(u"Ta wersja tarn-store nie obsługuje baz na serwerze."_s);
}

std::unique_ptr<CopyTarget> openServerTarget(const QString&)
{
    throw data::DataError(u"Ta wersja tarn-store nie obsługuje baz na serwerze."_s);
}

} // namespace tarn::storetool
