#include "field_text.h"

#include "rtf.h"
#include "session.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarn::widgets {

using data::ColumnKind;

namespace {

QString oneLine(QString text)
{
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

QDate parseDate(const QString& text)
{
    QDate d = QDate::fromString(text, u"yyyy-MM-dd"_s);
    if (!d.isValid())
        d = QDate::fromString(text, session::shortDateFormat());
    return d;
}

QDateTime parseDateTime(const QString& text)
{
    for (const auto& f : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s}) {
        const QDateTime dt = QDateTime::fromString(text, f);
        if (dt.isValid())
            return dt;
    }
    const QDate d = parseDate(text);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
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
    switch (kind) {
    case ColumnKind::Date:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case ColumnKind::DateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case ColumnKind::RichText:
        return oneLine(richtext::toPlainText(value.toString()));
    default:
        break;
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return oneLine(value.toString());
}

std::optional<QVariant> valueFromText(ColumnKind kind, const QString& text)
{
    if (isTextKind(kind))
        return QVariant(text);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    switch (kind) {
    case ColumnKind::Date:
        if (const QDate d = parseDate(t); d.isValid())
            return QVariant(d);
        return std::nullopt;
    case ColumnKind::DateTime:
        if (const QDateTime dt = parseDateTime(t); dt.isValid())
            return QVariant(dt);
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
        n.replace(u',', u'.');
        if (number.match(n).hasMatch())
            return QVariant(n);
        return std::nullopt;
    }
    }
}

} // namespace tarn::widgets
