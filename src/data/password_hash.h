#pragma once

#include <QString>

namespace tarn::data {

/// A salted PBKDF2 hash of a password, as stored in `uprawnienia.haslo`.
QString hashPassword(const QString& password);

/// True when the stored value is a hash made by hashPassword().
bool isPasswordHash(const QString& stored);

/// Checks a password against a stored value: a hash from hashPassword(), or, for stores prepared
/// elsewhere, the plain password itself.
bool verifyPassword(const QString& password, const QString& stored);

} // namespace tarn::data
