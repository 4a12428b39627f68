/*
 * Routes each message to one shared handler, or to Qt's log, as a warning or information, while
 * that handler is empty.
 */
#include "notices.h"

#include <QDebug>

namespace tarn::data {

namespace {

NoticeHandler& handler()
{
    // Built on first use, so it starts empty.
    static NoticeHandler installed;
    return installed;
}

} // namespace

NoticeHandler setNoticeHandler(NoticeHandler next)
{
    return std::exchange(handler(), std::move(next));
}

void notice(NoticeKind kind, const QString& message)
{
    if (handler())
        handler()(kind, message);
    else if (kind == NoticeKind::Error)
        qWarning().noquote() << message;
    else
        qInfo().noquote() << message;
}

} // namespace tarn::data
