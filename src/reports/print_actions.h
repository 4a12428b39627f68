#pragma once

#include "mail_handover.h"

#include <optional>

namespace tarn::data {
class RecordSet;
}

namespace tarn::reports {

class Report;

/// "Drukuj" of a window: prepares the window's report from the current records of its record sets
/// (which are neither moved nor closed) and shows the preview, whose "Wyślij e-mailem" sends the
/// record to its client. When preparing fails, the engine's message is shown in the error box instead.
void printTaskRegister(data::RecordSet& tasks);
void printRealisation(data::RecordSet& realisation, data::RecordSet& task);
void printOffers(data::RecordSet& offers);
void printClients(data::RecordSet& clients);

/// Prepares a report and runs its preview through the session's prompt, or shows the engine's error.
/// With a mail draft the preview can send the report by e-mail. Returns whether the preview was shown.
bool previewReport(Report& report, const std::optional<MailDraft>& mail = std::nullopt);

} // namespace tarn::reports
