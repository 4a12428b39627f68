#pragma once

#include <QString>

#include <functional>

namespace tarn::data {

/// What the user should hear of that no caller is waiting for: a list cut short while it was read
/// between the user's events, indexes rebuilt while a store opened. The data layer knows nothing of
/// windows, so the program installs where these go (the error box); without a handler they go to
/// the log.
enum class NoticeKind { Error, Information };
using NoticeHandler = std::function<void(NoticeKind kind, const QString& message)>;

/// Installs the handler; an empty one restores the log. Returns the one it replaces.
NoticeHandler setNoticeHandler(NoticeHandler handler);
void notice(NoticeKind kind, const QString& message);

} // namespace tarn::data
