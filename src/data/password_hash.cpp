/*
 * Turns passwords into text of four parts split by '$' and checks passwords against it. Stored
 * values are read by parse() alone; verifyPassword() compares what it rejects as plain text unless
 * the scheme prefix is there. Checking derives the key again from the stored salt and rounds. The
 * work can also be split: passwordHashParameters() gives all but the key, passwordHashFor()
 * rebuilds the whole value from that, and the SQL functions at the end compare it on the server.
 */
#include "password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

#ifdef TARN_HAVE_OPENSSL_PBKDF2
#include <openssl/evp.h>
#endif

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

// The SQL at the end spells this prefix out again, so the two must change together.
constexpr auto kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored value cannot make a sign-in run for minutes.
constexpr int kMaxIterations = 10000000;
// Without the abort flag Qt skips characters outside the alphabet, and a damaged salt or key would
// decode to other bytes instead of failing.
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
    // An empty key must not parse: verifyPassword() derives as many bytes as the stored key has,
    // and zero bytes would equal zero bytes for every password.
    if (!result || result.decoded.isEmpty())
        return false;
    out = std::move(result.decoded);
    return true;
}

// On failure `out` may be partly filled, so callers use it only after true.
bool parse(const QString& stored, ParsedHash& out)
{
    if (!hasSchemePrefix(stored))
        return false;
    const QStringList parts = stored.split(u'$');
    // Base64 has no '$', so a whole value splits into exactly four: scheme, rounds, salt, key.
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
    const QByteArray secret = password.toUtf8();
#ifdef TARN_HAVE_OPENSSL_PBKDF2
    QByteArray key(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(key.data())) == 1)
        return key;
#endif
    // Reached without OpenSSL or when its call fails. PBKDF2 gives the same bytes either way, so
    // hashes move freely between builds.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret, salt, iterations, quint64(length));
}

// Time depends only on the stored value's length, never on where the first difference is.
bool equalConstantTime(const QByteArray& given, const QByteArray& stored)
{
    // Lengths count as a difference from the start: "abc" against a stored "ab" matches in both
    // compared bytes, yet 3 ^ 2 = 1 keeps the result false.
    unsigned diff = unsigned(given.size() ^ stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char g = i < given.size() ? given[i] : char(0);
        diff |= unsigned(quint8(g ^ stored[i]));
    }
    return diff == 0;
}

QString format(int iterations, const QByteArray& salt, const QByteArray& hash)
{
    return u"%1$%2$%3$%4"_s.arg(QLatin1StringView(kScheme), QString::number(iterations),
                                QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

} // namespace

QString hashPassword(const QString& password)
{
    return hashPassword(password, kPasswordIterations);
}

QString hashPassword(const QString& password, int iterations)
{
    // Keeps the count within what parse() accepts; a hash written outside that range could never
    // verify.
    iterations = std::clamp(iterations, 1, kMaxIterations);
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // A fresh salt each call, so the same password gives a different text every time.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return format(iterations, salt, derive(password, salt, iterations, kHashBytes));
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

bool needsNewPasswordHash(const QString& stored)
{
    ParsedHash parsed;
    // The count decides for a hash: 100000 rounds is below 600000 and gives true, 600000 gives
    // false.
    return !parse(stored, parsed) || parsed.iterations < kPasswordIterations;
}

QString passwordHashParameters(const QString& stored)
{
    ParsedHash parsed;
    if (!parse(stored, parsed))
        return {};
    // The last '$' stands just before the key, so the cut leaves scheme, rounds and salt.
    return stored.left(stored.lastIndexOf(u'$'));
}

QString passwordHashFor(const QString& password, const QString& parameters)
{
    // A key of the stored length; parsed with a placeholder key so that one parser checks both.
    ParsedHash parsed;
    // "AA==" decodes to one zero byte, enough to pass as a key and not used afterwards. Parameters
    // that already hold a key make five parts and are refused.
    if (!parse(parameters + u"$AA=="_s, parsed))
        return {};
    return format(parsed.iterations, parsed.salt, derive(password, parsed.salt, parsed.iterations, kHashBytes));
}

QStringList serverSignInStatements()
{
    // Owned by the store's owner and run with its rights, so the office's logins need no right to
    // read the hashes. search_path is fixed: a caller's own objects cannot stand in for the table.
    // Texts compare byte by byte (COLLATE "C"): the column's own collation ignores case.
    const QString definer = u"SECURITY DEFINER SET search_path = pg_catalog, public"_s;
    // Run in order: the REVOKE names functions the earlier statements create, and PostgreSQL lets
    // PUBLIC execute new functions by default. In the last function the pattern allows at most 8
    // digits, so the cast to integer cannot overflow, and the proof is tested inside the UPDATE,
    // so a value changed in the meantime is left alone and the result is false. The % ending the
    // LIKE pattern has no digit after it, so arg() leaves it as it is.
    return {
        uR"(CREATE OR REPLACE FUNCTION tarn_hasla_konta(p_uzytkownik text)
RETURNS TABLE (lp bigint, parametry text) LANGUAGE sql STABLE %1 AS $tarn$
  SELECT u.lp,
         CASE WHEN u.haslo COLLATE "C" LIKE 'pbkdf2-sha256$%'
              THEN regexp_replace(u.haslo COLLATE "C", '\$[^$]*$', '') ELSE '' END
  FROM public.uprawnienia u WHERE u.uzytkownik = p_uzytkownik ORDER BY u.lp
$tarn$)"_s.arg(definer),
        uR"(CREATE OR REPLACE FUNCTION tarn_sprawdz_haslo(p_lp bigint, p_dowod text)
RETURNS boolean LANGUAGE sql STABLE %1 AS $tarn$
  SELECT coalesce((SELECT coalesce(u.haslo, '') COLLATE "C" = p_dowod COLLATE "C"
                   FROM public.uprawnienia u WHERE u.lp = p_lp), false)
$tarn$)"_s.arg(definer),
        uR"(CREATE OR REPLACE FUNCTION tarn_zmien_skrot_hasla(p_lp bigint, p_dowod text, p_nowy text)
RETURNS boolean LANGUAGE plpgsql VOLATILE %1 AS $tarn$
BEGIN
  IF p_nowy COLLATE "C" !~ '^pbkdf2-sha256\$[0-9]{1,8}\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$'
     OR split_part(p_nowy COLLATE "C", '$', 2)::integer < %2 THEN
    RETURN false;
  END IF;
  UPDATE public.uprawnienia u SET haslo = p_nowy
  WHERE u.lp = p_lp AND coalesce(u.haslo, '') COLLATE "C" = p_dowod COLLATE "C";
  RETURN FOUND;
END
$tarn$)"_s.arg(definer)
            .arg(kPasswordIterations),
        u"REVOKE ALL ON FUNCTION tarn_hasla_konta(text), tarn_sprawdz_haslo(bigint, text), "
        "tarn_zmien_skrot_hasla(bigint, text, text) FROM PUBLIC"_s,
    };
}

} // namespace tarn::data
