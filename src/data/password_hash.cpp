#include "password_hash.h"
namespace tarn::data {
QString hashPassword(const QString& p) { return p; }
bool isPasswordHash(const QString&) { return false; }
bool verifyPassword(const QString& p, const QString& s) { return p == s; }
} // namespace tarn::data
