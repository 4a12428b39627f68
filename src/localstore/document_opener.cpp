#include "document_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace tarn::localstore {

namespace {

std::function<void(const QString&)>& replacement()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

// The one platform call: the shell's default verb on Windows, the desktop's handler elsewhere.
void desktopOpen(const QString& target)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile));
}

} // namespace

void openDocument(const QString& target)
{
    if (replacement())
        replacement()(target);
    else
        desktopOpen(target);
}

void setDocumentOpener(std::function<void(const QString&)> opener)
{
    replacement() = std::move(opener);
}

} // namespace tarn::localstore
