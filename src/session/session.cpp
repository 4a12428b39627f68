/*
 * Holds the one Session of the process, default-built on first use, and gives its date parts as
 * fixed-width text.
 */
#include "session.h"

#include "dates.h"

using namespace Qt::StringLiterals;

namespace tarn::session {

namespace {

Session& value()
{
    static Session s;
    return s;
}

QString padded(const QDate& day, int part, int width)
{
    // March with width 2 gives "03"; without the validity test an unset day would give "00".
    return day.isValid() ? QString::number(part).rightJustified(width, u'0') : QString();
}

} // namespace

QString Session::yearText() const
{
    return padded(today, year(), 4);
}

QString Session::monthText() const
{
    return padded(today, month(), 2);
}

QString Session::dayText() const
{
    return padded(today, day(), 2);
}

const Session& current()
{
    return value();
}

void setCurrent(Session session)
{
    // Assigns into the same object, so references obtained from current() see the new values.
    value() = std::move(session);
}

QString shortDateFormat()
{
    return data::dates::shortDateFormat();
}

QString longTimeFormat()
{
    return u"HH:mm:ss"_s;
}

} // namespace tarn::session
