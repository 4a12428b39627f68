/*
 * Splits text at square brackets and fills in what stands between them. expandPlaceholders tries
 * each body first as a data set field, then as a date, time or page value. The `recognised` flag
 * separates a body of another form from one that was understood but could not be filled. Errors
 * are gathered while the scan goes on, so one call can report several.
 */
#include "placeholder_text.h"

#include "value_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

namespace values = data::values;

QString dataValue(const QString& body, const PlaceholderContext& context, const QString& objectName,
                  QStringList* errors, bool* recognised)
{
    // The quoted column may hold spaces: Orders . "Unit price" gives Orders and Unit price.
    static const QRegularExpression pattern(u"^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*\"([^\"]*)\"\\s*$"_s);
    const QRegularExpressionMatch match = pattern.match(body);
    *recognised = match.hasMatch();
    if (!*recognised)
        return {};
    const QString dataSetName = match.captured(1);
    const QString column = match.captured(2);
    const ReportDataSet* dataSet = context.dataSet(dataSetName);
    // The body has already been recognised here, so a missing data set or field gives just this
    // message and engineValue() is not tried.
    if (!dataSet) {
        errors->append(u"%1: nie znaleziono zbioru danych „%2”."_s.arg(objectName, dataSetName));
        return {};
    }
    if (!dataSet->hasField(column)) {
        errors->append(u"%1: nie znaleziono pola „%2” w zbiorze danych „%3”."_s.arg(objectName, column, dataSetName));
        return {};
    }
    return values::displayText(dataSet->value(column));
}

QString engineValue(const QString& body, const PlaceholderContext& context, bool* recognised)
{
    // Spaces and case are dropped: "( now() )" becomes "(NOW())", and the loop strips it to
    // "NOW()", which no longer starts with a bracket.
    QString name = body.simplified().remove(u' ').toUpper();
    // [(now())] is an expression; its outer brackets do not change it.
    while (name.startsWith(u'(') && name.endsWith(u')'))
        name = name.mid(1, name.size() - 2);
    *recognised = true;
    if (name == u"DATE")
        return values::displayText(context.now.date());
    if (name == u"NOW()" || name == u"NOW")
        return values::displayText(context.now);
    if (name == u"PAGE#")
        return QString::number(context.page);
    if (name == u"TOTALPAGES#")
        return QString::number(context.totalPages);
    *recognised = false;
    return {};
}

} // namespace

QList<TextPiece> expandPlaceholders(const QString& text, const PlaceholderContext& context, const QString& objectName,
                                    QStringList* errors)
{
    QList<TextPiece> pieces;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(u'[', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        // An opening bracket that is never closed is ordinary text, kept along with all that
        // follows it.
        if (open < 0 || close < 0) {
            pieces.append({text.mid(from), false});
            break;
        }
        // With page 2, "Nr [PAGE#]." gives "Nr ", the value "2" and "."; no empty template piece
        // is added when a placeholder comes first.
        if (open > from)
            pieces.append({text.mid(from, open - from), false});
        const QString body = text.mid(open + 1, close - open - 1);
        bool recognised = false;
        QString value = dataValue(body, context, objectName, errors, &recognised);
        if (!recognised)
            value = engineValue(body, context, &recognised);
        if (!recognised)
            errors->append(u"%1: nieznane wyrażenie „[%2]”."_s.arg(objectName, body));
        pieces.append({value, true});
        from = close + 1;
    }
    return pieces;
}

QString substitutePlaceholders(const QString& text, const PlaceholderContext& context, const QString& objectName,
                               QStringList* errors)
{
    QString result;
    for (const TextPiece& piece : expandPlaceholders(text, context, objectName, errors))
        result += piece.text;
    return result;
}

bool mentionsTotalPages(const QString& text)
{
    // A plain search that expands nothing and so adds no errors. The name counts outside brackets
    // too, which at most costs the paginator a second pass.
    return text.contains(u"TOTALPAGES#", Qt::CaseInsensitive);
}

} // namespace tarn::reports
