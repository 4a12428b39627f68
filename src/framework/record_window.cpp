#include "record_window.h"

#include "guard.h"
#include "session.h"

#include <QCloseEvent>

using namespace Qt::StringLiterals;

namespace tarn::framework {

RecordWindow::RecordWindow(const QString& caption, QSize designSize, const QFont& font, QWidget* parent)
    : QMdiSubWindow(parent)
{
    setWindowTitle(caption);
    auto* client = new QWidget(this);
    m_form = new FormLayout(client, designSize, font);
    setWidget(client);
    ADOConnection1.setConnectionString(presetConnectionString());
}

QString RecordWindow::presetConnectionString()
{
    return session::adocon.isEmpty() ? QString::fromLatin1(session::kStoreConnectionString) : session::adocon;
}

void RecordWindow::destroyControls()
{
    delete widget();
    m_form = nullptr;
}

void RecordWindow::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        session::guard([this] { FormShow(); });
    }
}

void RecordWindow::closeEvent(QCloseEvent* event)
{
    // A close handling stopped by an error leaves the window open, as it was.
    bool closed = false;
    session::guard([&] {
        FormClose();
        closed = true;
    });
    if (!closed) {
        event->ignore();
        return;
    }
    setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow::closeEvent(event);
}

} // namespace tarn::framework
