/*
 * Reads and writes the date texts of the store, of statement literals and of typed input. The
 * three readers share parse() and differ only in their Grammar, which says which day shapes, "T"
 * separator and fractions they accept. Results are built by wallClock(), so a reading is never
 * shifted between time zones.
 */
#include "dates.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarn::data::dates {

namespace {

// The shapes of a date text; each reader takes its own selection.
enum Shape { Iso = 1, Dotted = 2, MonthFirst = 4 };

struct Grammar
{
    int shapes = Iso;
    bool isoT = false;     ///< "T" may stand between an ISO day and its time
    bool fraction = false; ///< seconds may carry a fraction
};

constexpr Grammar kStored{Iso, true, true};
constexpr Grammar kLiteral{Iso | Dotted | MonthFirst, false, false};
constexpr Grammar kTyped{Iso | Dotted, true, true};

std::optional<QDateTime> parse(QStringView text, Grammar grammar)
{
    // Groups: 1-3 yyyy-M-d, 4-6 d.M.yyyy, 7-9 M/d/yyyy, 10 separator, 11-14 hour, minute, second, fraction.
    static const QRegularExpression shape(
        uR"(^\s*(?:(\d{4})-(\d{1,2})-(\d{1,2})|(\d{1,2})\.(\d{1,2})\.(\d{4})|(\d{1,2})/(\d{1,2})/(\d{4})))"
        uR"((?:(\s+|T)(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?\s*$)"_s);
    // The pattern matches the shapes of all readers at once; the grammar then refuses those the
    // caller does not take. "7/1/2023" matches here, yet only kLiteral lets it through.
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto num = [&m](int group) { return m.capturedView(group).toInt(); };
    QDate day;
    if (m.hasCaptured(1)) {
        if (!(grammar.shapes & Iso))
            return std::nullopt;
        day = QDate(num(1), num(2), num(3));
    } else if (m.hasCaptured(4)) {
        if (!(grammar.shapes & Dotted))
            return std::nullopt;
        day = QDate(num(6), num(5), num(4));
    } else {
        if (!(grammar.shapes & MonthFirst))
            return std::nullopt;
        // Month comes first in this shape: "7/1/2023" is the first of July.
        day = QDate(num(9), num(7), num(8));
    }
    QTime time(0, 0);
    if (m.hasCaptured(10)) {
        // "T" is accepted only after an ISO day, so "1.7.2023T08:30" is refused even for typed
        // text.
        if (m.capturedView(10) == u"T" && !(grammar.isoT && m.hasCaptured(1)))
            return std::nullopt;
        if (m.hasCaptured(14) && !grammar.fraction)
            return std::nullopt;
        // Padding on the right makes the digits milliseconds: ".5" becomes "500", and ".05"
        // becomes "050", which is 50.
        const int ms = m.hasCaptured(14) ? m.captured(14).leftJustified(3, u'0').toInt() : 0;
        time = QTime(num(11), num(12), m.hasCaptured(13) ? num(13) : 0, ms);
    }
    // The pattern checks digit counts only; "2023-02-30" or a time of "25:00" is turned away here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return wallClock(day, time);
}

bool isMidnight(const QTime& t)
{
    // Milliseconds are left out because the texts written below do not show them: 00:00:00.400 is
    // written as the bare day.
    return t.hour() == 0 && t.minute() == 0 && t.second() == 0;
}

} // namespace

QDateTime wallClock(const QDate& day, const QTime& time)
{
    if (!day.isValid() || !time.isValid())
        return {};
    // Qt::UTC has no clock changes, so each valid day and time is kept exactly as given.
    return QDateTime(day, time, Qt::UTC);
}

QDateTime wallClock(const QDateTime& reading)
{
    return reading.isValid() ? wallClock(reading.date(), reading.time()) : QDateTime();
}

QString shortDateFormat()
{
    // Year-month-day: the current-month action reads its own texts back in this form, and the
    // store reads it between "#" signs.
    return QString::fromLatin1(kDayFormat);
}

QString shortDate(const QDate& day)
{
    return day.isValid() ? day.toString(shortDateFormat()) : QString();
}

QString literal(const QDate& day)
{
    return u'#' + shortDate(day) + u'#';
}

QString storedText(const QDate& day)
{
    return day.isValid() ? day.toString(QLatin1StringView(kDayFormat)) : QString();
}

QString storedText(const QDateTime& reading)
{
    if (!reading.isValid())
        return {};
    const QString day = storedText(reading.date());
    if (isMidnight(reading.time()))
        return day;
    // Fixed-width, zero-padded parts make text order the same as time order, with the bare day
    // ahead of that day's later times.
    return day + u' ' + reading.time().toString(u"HH:mm:ss"_s);
}

std::optional<QDateTime> fromStored(QStringView text)
{
    return parse(text, kStored);
}

std::optional<QDateTime> fromLiteral(QStringView text)
{
    return parse(text, kLiteral);
}

std::optional<QDateTime> fromTyped(QStringView text)
{
    return parse(text, kTyped);
}

QString displayText(const QDateTime& reading)
{
    if (!reading.isValid())
        return {};
    const QTime t = reading.time();
    QString text = shortDate(reading.date());
    if (isMidnight(t))
        return text;
    // 08:30:00 shows as "08:30", 08:30:05 in full.
    return text + u' ' + t.toString(t.second() == 0 ? u"HH:mm"_s : u"HH:mm:ss"_s);
}

} // namespace tarn::data::dates
