#include "single_instance.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace tarn::app {

bool acquireSingleInstance()
{
#ifdef Q_OS_WIN
    // A named mutex in the logon's local namespace; never closed, so it lives as long as the process.
    CreateMutexW(nullptr, TRUE, L"Tarn");
    return GetLastError() != ERROR_ALREADY_EXISTS;
#else
    // A lock on a per-user file: the kernel drops it when the process dies, so no stale lock stays.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QByteArray path = QDir(dir).filePath(u"tarn-%1.lock"_s.arg(getuid())).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // only a copy that is surely running stops the start
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return errno != EWOULDBLOCK;
    }
    return true; // fd stays open on purpose: it is the guard
#endif
}

} // namespace tarn::app
