/*
 * Converts between field values and text in both directions: values become single-line text for
 * grids, and typed text becomes a value according to the kind of its column. Typed text has three
 * outcomes: a value, a null value for blank text outside the text kinds, and an empty optional for
 * text that is not a value yet.
 */
#include "field_text.h"

#include "dates.h"
#include "rtf.h"
#include "value_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarn::widgets {

using data::ColumnKind;

namespace {

QString oneLine(QString text)
{
    // The pair is replaced first: taken character by character, "a\r\nb" would come out with two
    // spaces instead of one.
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

bool isTextKind(ColumnKind kind)
{
    return kind == ColumnKind::Text || kind == ColumnKind::LongText || kind == ColumnKind::RichText;
}

QString gridText(const QVariant& value, ColumnKind kind)
{
    if (value.isNull())
        return {};
    if (kind == ColumnKind::RichText)
        return oneLine(richtext::toPlainText(value.toString()));
    return oneLine(data::values::displayText(value));
}

std::optional<QVariant> valueFromText(ColumnKind kind, const QString& text)
{
    // Text kinds return before the trimming below, so their outer spaces and empty strings are
    // kept.
    if (isTextKind(kind))
        return QVariant(text);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    switch (kind) {
    case ColumnKind::Date:
        if (const auto typed = data::dates::fromTyped(t))
            return QVariant(typed->date());
        return std::nullopt;
    case ColumnKind::DateTime:
        if (const auto typed = data::dates::fromTyped(t))
            return QVariant(*typed);
        return std::nullopt;
    case ColumnKind::Key:
    case ColumnKind::Integer: {
        // Only digits make a whole number: "1." is a decimal not yet typed, not a value.
        static const QRegularExpression whole(u"^[+-]?\\d+$"_s);
        if (whole.match(t).hasMatch())
            return QVariant(t);
        return std::nullopt;
    }
    default: {
        // Numbers: a decimal comma is taken as a point; the record set converts the text itself.
        static const QRegularExpression number(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
        QString n = t;
        // "1,5" becomes "1.5" and "1," becomes "1.", both accepted; "1,000.5" becomes "1.000.5"
        // and is refused.
        n.replace(u',', u'.');
        if (number.match(n).hasMatch())
            return QVariant(n);
        return std::nullopt;
    }
    }
}

} // namespace tarn::widgets
