#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace tarn::session {

/// Shows an error that ended a handler in the error box.
void reportError(const std::exception& e);
void reportUnknownError();

/// Shows what the data layer reports on its own (a list cut short while read in the background,
/// indexes rebuilt) in the error or information box, after the event that found it: a box opened
/// while a grid paints would paint again beneath it.
void showDataNotices();

/// Runs a handler so that no exception crosses Qt's signal and event machinery: an error stops the
/// handler at that step and is shown in the error box; the program goes on.
template <typename F>
void guard(F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        reportError(e);
    } catch (...) {
        reportUnknownError();
    }
}

/// Wraps a handler without arguments for connect(): the returned lambda runs it through guard().
/// Handlers that take the signal's arguments call guard() themselves.
template <typename F>
auto guarded(F handler)
{
    return [handler = std::move(handler)]() mutable { guard(handler); };
}

} // namespace tarn::session
