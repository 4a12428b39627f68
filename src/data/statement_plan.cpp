#include "statement_plan.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarn::data {

NarrowedCondition splitNarrowings(const QString& where, const QVariantList& binds)
{
    // Narrowings are appended last, each with its value last: " AND key IN (candidates)".
    static const QRegularExpression last(
        u" AND \"[^\"]+\" IN \\((SELECT rowid FROM (\"[^\"]+\") WHERE \\2 MATCH \\?)\\)$"_s);
    NarrowedCondition out{where, binds, {}};
    for (;;) {
        const QRegularExpressionMatch m = last.match(out.where);
        if (!m.hasMatch() || out.binds.isEmpty())
            break;
        out.narrowings.prepend({m.captured(1), out.binds.takeLast()});
        out.where.truncate(m.capturedStart());
    }
    // The condition itself was put in parentheses before the first narrowing.
    if (!out.narrowings.isEmpty() && out.where.startsWith(u'(') && out.where.endsWith(u')'))
        out.where = out.where.mid(1, out.where.size() - 2);
    return out;
}

} // namespace tarn::data
