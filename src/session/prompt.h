#pragma once

#include <QString>

class QDialog;

namespace tarn::session {

/// Every modal box of the program goes through here, so tests can answer them.
class Prompt
{
public:
    virtual ~Prompt() = default;
    /// The application's standard error box: the message, caption "Tarn", error icon, OK.
    virtual void error(const QString& message) = 0;
    /// An information box with OK.
    virtual void information(const QString& caption, const QString& message) = 0;
    /// OK / Cancel; true for OK.
    virtual bool confirm(const QString& caption, const QString& question) = 0;
    /// Runs a modal dialog (the report preview among them); returns its result code.
    virtual int exec(QDialog& dialog) = 0;
};

/// The prompt in force: message boxes unless a test installed its own.
Prompt& prompt();
/// Installs a prompt (not owned); null restores the message boxes.
void setPrompt(Prompt* prompt);

} // namespace tarn::session
