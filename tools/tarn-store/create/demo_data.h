#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace tarn::storetool {

/// Fills a new, empty store with a small office's demonstration data: both dictionary groups,
/// the staff, 200 clients, 2,000 tasks of the two years up to `today` in every status (those
/// under way or done with their realisation records), 500 offers, and the built-in sign-in
/// account "tulip" of one of the staff. The same `today` gives the same rows (the password
/// hash's salt aside).
void fillDemo(const QString& path, const QDate& today = QDate::currentDate());

/// Fills a new, empty store with `count` tasks for measuring: notes of about 1 KB of markup,
/// order dates spread evenly over 2019–2025 in order of entry, plus the staff and clients the
/// tasks refer to. Builds in one transaction with the journal in memory. `progress`, when given,
/// hears of the tasks written so far now and then, and once more at the end.
using TaskProgress = std::function<void(qint64 done, qint64 total)>;
void fillTasks(const QString& path, int count, const TaskProgress& progress = {});

/// How many clients and tasks fillDemo() writes; tests compare against these.
inline constexpr int kDemoClients = 200;
inline constexpr int kDemoTasks = 2000;
inline constexpr int kDemoOffers = 500;

/// The built-in account of the demonstration store.
inline constexpr auto kDemoUser = "tulip";
inline constexpr auto kDemoPassword = "tulip";

} // namespace tarn::storetool
