#include "polish_collation.h"

#include <QCollator>
#include <QLocale>

#include <cstring>

#include <sqlite3.h>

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

int registerPolishCollation(sqlite3* db)
{
    return sqlite3_create_collation_v2(db, kPolishCollation, SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace tarn::data
