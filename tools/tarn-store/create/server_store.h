#pragma once

#include "store_copy.h"

#include <QString>

#include <functional>

namespace tarn::storetool {

/// Makes the store's tables in a database on a server, which must have none of them yet, and fills
/// them through `fill` when given: the rows are made in a store file first (by the same builders as
/// a file store's), then copied onto the server in one transaction. Throws DataError.
void createServerStore(const QString& service, const std::function<void(const QString& buildingPath)>& fill = {},
                       const CopyProgress& progress = {});

/// Adds a sign-in account to `uprawnienia` on a server, as addAccount() does in a file; returns its
/// `lp`. Throws DataError when the name is taken (compared as sign-in compares it).
qint64 addServerAccount(const QString& service, const QString& user, const QString& password, const QString& surname,
                        const QString& firstName);

} // namespace tarn::storetool
