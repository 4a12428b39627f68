#pragma once

#include <QString>

class QWidget;

namespace tarn::reports {

/// A message for the user's mail program to show, ready to be sent: one file attached, the
/// recipient (may be empty) and the subject.
struct MailMessage
{
    QString recipient; ///< as the store holds it; left out unless plainMailAddress() accepts it
    QString subject;
    QString attachment; ///< absolute path; must stay readable until the message is sent
};

/// What the report preview's "Wyślij e-mailem" sends: the report as a PDF file of this name, with
/// this subject, to the recipient as the store holds it (left out unless it is one plain address).
struct MailDraft
{
    QString fileName; ///< e.g. "Oferta_123.pdf"
    QString subject;
    QString recipient;
};

struct MailHandover
{
    enum Outcome {
        Handed,        ///< the mail program has the message (or the user closed it there)
        NoMailProgram, ///< none is set up on this computer
        Failed,        ///< one is set up but refused the message; `detail` says how
    };
    Outcome outcome = Handed;
    QString detail;
};

/// Hands the message to the user's mail program and returns once that program has it: MAPI on
/// Windows, xdg-email elsewhere. A mail program that runs in the foreground is left running.
MailHandover handOverToMailProgram(const MailMessage& message, QWidget* parent);

/// `text` as one plain e-mail address, blanks around it dropped; empty when it is anything else
/// (several addresses, a mailto link, text that a mail program could read as an option).
QString plainMailAddress(const QString& text);

} // namespace tarn::reports
