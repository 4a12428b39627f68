#pragma once

#include "prompt.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarn::testsupport {

/// Answers the program's boxes in a test: records every call and shows nothing. It installs
/// itself for its lifetime; only one may exist at a time.
class PromptDouble : public session::Prompt
{
public:
    enum class Kind { Error, Information, Confirm, Exec };
    struct Call
    {
        Kind kind;
        QString caption; ///< empty for error(); the dialog's window title for exec()
        QString message;
    };

    PromptDouble();
    ~PromptDouble() override;
    PromptDouble(const PromptDouble&) = delete;
    PromptDouble& operator=(const PromptDouble&) = delete;

    void error(const QString& message) override;
    void information(const QString& caption, const QString& message) override;
    /// The next scripted answer; false (Cancel) once the script is used up.
    bool confirm(const QString& caption, const QString& question) override;
    /// Records the dialog without showing it; the handler's result when one is set, else the next
    /// scripted result, else QDialog::Rejected.
    int exec(QDialog& dialog) override;

    void scriptConfirm(bool answer) { m_confirmAnswers.enqueue(answer); }
    void scriptExec(int result) { m_execResults.enqueue(result); }
    /// Lets the test look into (and drive) each dialog before it "closes" with the result returned.
    void setExecHandler(std::function<int(QDialog&)> handler) { m_execHandler = std::move(handler); }

    const QList<Call>& calls() const { return m_calls; }
    QList<Call> calls(Kind kind) const;
    /// Messages of the error boxes, in order.
    QStringList errors() const;
    void clear() { m_calls.clear(); }

private:
    QList<Call> m_calls;
    QQueue<bool> m_confirmAnswers;
    QQueue<int> m_execResults;
    std::function<int(QDialog&)> m_execHandler;
};

} // namespace tarn::testsupport
