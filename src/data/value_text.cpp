#include "value_text.h"

#include "dates.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tarn::data::values {

QString displayText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return dates::shortDate(value.toDate());
    case QMetaType::QDateTime:
        return dates::displayText(value.toDateTime());
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_s);
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest digits that read back as the same number, without grouping; a comma is what
        // Polish readers expect.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest).replace(u'.', u',');
    default:
        return value.toString();
    }
}

} // namespace tarn::data::values
