/*
 * Turns exceptions caught by guard() and notices from the data layer into boxes shown through
 * prompt().
 */
#include "guard.h"

#include "notices.h"
#include "prompt.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarn::session {

void reportError(const std::exception& e)
{
    prompt().error(QString::fromUtf8(e.what()));
}

void showDataNotices()
{
    data::setNoticeHandler([](data::NoticeKind kind, const QString& message) {
        // The lambda runs on a later pass of the event loop, so it captures the message by copy;
        // the handler's reference may be gone by then.
        QTimer::singleShot(0, QCoreApplication::instance(), [kind, message] {
            if (kind == data::NoticeKind::Error)
                prompt().error(message);
            else
                prompt().information(u"Tarn"_s, message);
        });
    });
}

void reportUnknownError()
{
    prompt().error(u"Wystąpił nieoczekiwany błąd."_s);
}

} // namespace tarn::session
