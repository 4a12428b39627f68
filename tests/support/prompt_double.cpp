/*
 * Takes the place of the program's prompt, logs each call in order and answers from queues filled
 * beforehand. Each scripted answer is used once. The log and the queues are separate: clear()
 * forgets the calls but leaves unused answers waiting for the next box.
 */
#include "prompt_double.h"

#include <QDialog>

namespace tarn::testsupport {

PromptDouble::PromptDouble()
{
    session::setPrompt(this);
}

PromptDouble::~PromptDouble()
{
    session::setPrompt(nullptr);
}

void PromptDouble::error(const QString& message)
{
    m_calls.append({Kind::Error, QString(), message});
}

void PromptDouble::information(const QString& caption, const QString& message)
{
    m_calls.append({Kind::Information, caption, message});
}

bool PromptDouble::confirm(const QString& caption, const QString& question)
{
    m_calls.append({Kind::Confirm, caption, question});
    return m_confirmAnswers.isEmpty() ? false : m_confirmAnswers.dequeue();
}

int PromptDouble::exec(QDialog& dialog)
{
    m_calls.append({Kind::Exec, dialog.windowTitle(), QString()});
    // A handler goes before the queued results, which stay unused while it is set.
    if (m_execHandler)
        return m_execHandler(dialog);
    return m_execResults.isEmpty() ? int(QDialog::Rejected) : m_execResults.dequeue();
}

QList<PromptDouble::Call> PromptDouble::calls(Kind kind) const
{
    QList<Call> out;
    for (const Call& c : m_calls)
        if (c.kind == kind)
            out.append(c);
    return out;
}

QStringList PromptDouble::errors() const
{
    QStringList out;
    for (const Call& c : calls(Kind::Error))
        out.append(c.message);
    return out;
}

} // namespace tarn::testsupport
