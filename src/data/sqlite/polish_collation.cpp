#include "polish_collation.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QLocale>
#include <QtEndian>

#include <algorithm>

#include <cstring>

#include <sqlite3.h>

#ifdef TARN_HAVE_ICU
#include <unicode/ucol.h>
#include <unicode/uversion.h>
#endif

namespace tarn::data {

namespace {

// A collator is not safe to share between threads; a connection is used by one thread at a time.
const QCollator& collator()
{
    thread_local const QCollator c = [] {
        QCollator polish{QLocale(QLocale::Polish, QLocale::Poland)};
        polish.setCaseSensitivity(Qt::CaseInsensitive);
        polish.setNumericMode(false);
        polish.setIgnorePunctuation(false);
        return polish;
    }();
    return c;
}

int collate(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    // Equal bytes are equal text: no conversion, which is most comparisons of an index's keys.
    if (lengthA == lengthB && std::memcmp(a, b, size_t(lengthA)) == 0)
        return 0;
    return comparePolish(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                         QString::fromUtf8(static_cast<const char*>(b), lengthB));
}

} // namespace

int comparePolish(QStringView a, QStringView b)
{
    return collator().compare(a, b);
}

QCollatorSortKey polishSortKey(const QString& text)
{
    return collator().sortKey(text);
}

QString polishCollatorVersion()
{
#ifdef TARN_HAVE_ICU
    // The collator QCollator opens for Polish, from the same ICU: its version covers the Unicode
    // collation tables and the Polish rules.
    UVersionInfo icu{}, rules{};
    char icuText[U_MAX_VERSION_STRING_LENGTH] = {}, rulesText[U_MAX_VERSION_STRING_LENGTH] = {};
    u_getVersion(icu);
    u_versionToString(icu, icuText);
    UErrorCode status = U_ZERO_ERROR;
    if (UCollator* polish = ucol_open("pl_PL", &status); U_SUCCESS(status)) {
        ucol_getVersion(polish, rules);
        u_versionToString(rules, rulesText);
        ucol_close(polish);
    }
    return QStringLiteral("ICU %1, pl %2").arg(QLatin1StringView(icuText), QLatin1StringView(rulesText));
#else
    // No version to ask for: the library's name stands for it, and the stamp adds the order itself.
    return QStringLiteral("Qt %1 QCollator pl").arg(QLatin1StringView(qVersion()));
#endif
}

qint64 polishCollatorStamp()
{
    // Texts whose order differs between collators and their versions: Polish letters and case,
    // punctuation, digits, letters of other alphabets.
    QStringList probe{QStringLiteral("a"),     QStringLiteral("ą"),   QStringLiteral("B"),    QStringLiteral("ć"),
                      QStringLiteral("Ł"),     QStringLiteral("l"),   QStringLiteral("ó"),    QStringLiteral("o"),
                      QStringLiteral("ś"),     QStringLiteral("ź"),   QStringLiteral("Ż"),    QStringLiteral("z"),
                      QStringLiteral("ä"),     QStringLiteral("ß"),   QStringLiteral("ss"),   QStringLiteral("æ"),
                      QStringLiteral("-a"),    QStringLiteral("a-b"), QStringLiteral("a b"),  QStringLiteral("ab"),
                      QStringLiteral("10"),    QStringLiteral("9"),   QStringLiteral("½"),    QStringLiteral("Ω"),
                      QStringLiteral("я"),     QStringLiteral("ё"),   QStringLiteral("ǅ"),    QStringLiteral("ﬁ"),
                      QStringLiteral("\u00A0"), QStringLiteral("🙂"), QStringLiteral("中"),   QStringLiteral("ŉ")};
    std::stable_sort(probe.begin(), probe.end(), [](const QString& a, const QString& b) {
        const int c = comparePolish(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(polishCollatorVersion().toUtf8());
    for (const QString& text : std::as_const(probe))
        hash.addData(QByteArray('\0' + text.toUtf8()));
    const QByteArray digest = hash.result();
    const qint64 stamp = qFromBigEndian<quint32>(digest.constData()) & 0x7fffffff;
    return stamp == 0 ? 1 : stamp;
}

int registerPolishCollation(sqlite3* db)
{
    return sqlite3_create_collation_v2(db, kPolishCollation, SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace tarn::data
