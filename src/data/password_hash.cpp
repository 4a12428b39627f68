#include "password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

constexpr auto kScheme = "pbkdf2-sha256";
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored value cannot make a sign-in run for minutes.
constexpr int kMaxIterations = 10000000;
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors;

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool hasSchemePrefix(const QString& stored)
{
    return stored.startsWith(QLatin1StringView(kScheme) + u'$');
}

bool decode(const QString& text, QByteArray& out)
{
    if (text.isEmpty())
        return false;
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), kBase64);
    if (!result || result.decoded.isEmpty())
        return false;
    out = std::move(result.decoded);
    return true;
}

bool parse(const QString& stored, ParsedHash& out)
{
    if (!hasSchemePrefix(stored))
        return false;
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < 1 || out.iterations > kMaxIterations)
        return false;
    return decode(parts[2], out.salt) && decode(parts[3], out.hash);
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              quint64(length));
}

// Time depends only on the stored value's length, never on where the first difference is.
bool equalConstantTime(const QByteArray& given, const QByteArray& stored)
{
    unsigned diff = unsigned(given.size() ^ stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char g = i < given.size() ? given[i] : char(0);
        diff |= unsigned(quint8(g ^ stored[i]));
    }
    return diff == 0;
}

} // namespace

QString hashPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(password, salt, kIterations, kHashBytes);
    return u"%1$%2$%3$%4"_s.arg(QLatin1StringView(kScheme), QString::number(kIterations),
                                QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isPasswordHash(const QString& stored)
{
    ParsedHash parsed;
    return parse(stored, parsed);
}

bool verifyPassword(const QString& password, const QString& stored)
{
    ParsedHash parsed;
    if (parse(stored, parsed))
        return equalConstantTime(derive(password, parsed.salt, parsed.iterations, int(parsed.hash.size())),
                                 parsed.hash);
    // A damaged hash never matches, not even the damaged text typed as a password.
    if (hasSchemePrefix(stored))
        return false;
    return equalConstantTime(password.toUtf8(), stored.toUtf8());
}

} // namespace tarn::data
