/*
 * Supplies the boxes behind prompt(): a message-box implementation without state is the default,
 * and setPrompt() puts another object in front of it. The choice is made on each prompt() call, so
 * callers should ask again rather than keep the reference.
 */
#include "prompt.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tarn::session {

namespace {

class MessageBoxPrompt final : public Prompt
{
public:
    void error(const QString& message) override
    {
        QMessageBox box(QMessageBox::Critical, u"Tarn"_s, message, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    void information(const QString& caption, const QString& message) override
    {
        QMessageBox box(QMessageBox::Information, caption, message, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    bool confirm(const QString& caption, const QString& question) override
    {
        QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Ok | QMessageBox::Cancel,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Ok);
        // The program's one question box keeps its own wording whatever language Qt's dialogs speak.
        box.button(QMessageBox::Ok)->setText(u"OK"_s);
        box.button(QMessageBox::Cancel)->setText(u"Cancel"_s);
        // Escape and the title bar's close button count as Cancel, so they return false.
        return box.exec() == QMessageBox::Ok;
    }
    int exec(QDialog& dialog) override { return dialog.exec(); }
};

MessageBoxPrompt g_boxes;
// Whoever installs a prompt must reset this to null before destroying it, because prompt()
// dereferences the pointer as it stands.
Prompt* g_override = nullptr;

} // namespace

Prompt& prompt()
{
    return g_override ? *g_override : static_cast<Prompt&>(g_boxes);
}

void setPrompt(Prompt* p)
{
    g_override = p;
}

} // namespace tarn::session
