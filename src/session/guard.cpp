#include "guard.h"

#include "prompt.h"

using namespace Qt::StringLiterals;

namespace tarn::session {

void reportError(const std::exception& e)
{
    prompt().error(QString::fromUtf8(e.what()));
}

void reportUnknownError()
{
    prompt().error(u"Wystąpił nieoczekiwany błąd."_s);
}

} // namespace tarn::session
