#pragma once

#include <QString>

namespace tarn::data {

/// PBKDF2 rounds of every new hash. Each stored hash keeps its own count
/// ("pbkdf2-sha256$ROUNDS$SALT$KEY"), so older hashes of fewer rounds still verify.
inline constexpr int kPasswordIterations = 600000;

/// A salted PBKDF2 hash of a password, as stored in `uprawnienia.haslo`.
QString hashPassword(const QString& password);
/// The same with a given number of rounds (clamped to 1 … 10,000,000): hashes of older versions.
QString hashPassword(const QString& password, int iterations);

/// True when the stored value is a hash made by hashPassword().
bool isPasswordHash(const QString& stored);

/// Checks a password against a stored value: a hash from hashPassword(), or, for stores prepared
/// elsewhere, the plain password itself.
bool verifyPassword(const QString& password, const QString& stored);

/// True when a stored value that has just checked out should be replaced by hashPassword(): a
/// plain password, or a hash of fewer rounds than kPasswordIterations.
bool needsNewPasswordHash(const QString& stored);

/// The public part of a hash, "pbkdf2-sha256$ROUNDS$SALT", or empty for a plain or damaged value.
/// A server gives it out so that the key is derived by the program, never by the server.
QString passwordHashParameters(const QString& stored);

/// The whole stored value that `password` gives under these parameters (the key derived), or
/// empty when the parameters are not those of a hash.
QString passwordHashFor(const QString& password, const QString& parameters);

/// Statements that make the server's sign-in functions (SECURITY DEFINER, owned by whoever runs
/// them, callable by nobody else until granted): a login that may not read `uprawnienia.haslo`
/// still signs in through them.
///   tarn_hasla_konta(login) → (lp, parameters) of the accounts of that name;
///   tarn_sprawdz_haslo(lp, proof) → whether the proof (the whole hash, or the plain password an
///     old account keeps) is what the account stores;
///   tarn_zmien_skrot_hasla(lp, proof, new hash) → replaces the stored value by a new hash of at
///     least kPasswordIterations rounds, only while the proof checks out.
QStringList serverSignInStatements();

} // namespace tarn::data
