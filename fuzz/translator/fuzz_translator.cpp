// Feeds arbitrary text to the statement translator. Refusal is fine; an accepted statement must
// leave nothing in its SQL that could carry a literal, a comment or a second statement.
#include "statement_translator.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

bool clean(const QString& sql)
{
    return !sql.contains(u'\'') && !sql.contains(u';') && !sql.contains(u"--"_s) && !sql.contains(u"/*"_s) &&
           !sql.contains(u'#');
}

bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'"') && clean(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto st = tarn::data::translateStatement(text);
        if (!clean(st.where) || !clean(st.orderBy) || st.where.count(u'?') != st.whereBinds.size() ||
            st.orderBy.contains(u'?') || !plainName(st.table))
            abort();
        for (const QString& column : st.columns)
            if (!plainName(column))
                abort();
    } catch (const tarn::data::DataError& e) {
        if (e.message().isEmpty())
            abort();
    }
    return 0;
}
