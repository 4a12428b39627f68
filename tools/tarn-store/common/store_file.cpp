#include "store_file.h"

#include "data_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <csignal>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace tarn::storetool {

namespace {

// The files an interrupted tool must remove (the store and its journal), kept where a signal handler
// can reach them safely: the names are written first, and only then published through the flag, so
// the handler never reads a half-written name.
char g_interruptedFile[4096] = {};
char g_interruptedJournal[4096] = {};
volatile std::sig_atomic_t g_watching = 0;

extern "C" void removeOnInterrupt(int signal)
{
    if (g_watching) {
        for (const char* file : {g_interruptedFile, g_interruptedJournal}) {
#ifdef Q_OS_WIN
            _unlink(file);
#else
            ::unlink(file);
#endif
        }
    }
#ifdef Q_OS_WIN
    std::signal(signal, SIG_DFL);
#endif
    // POSIX: installed with SA_RESETHAND, so the default action is back and ends the process.
    std::raise(signal);
}

void installInterruptHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
#ifdef Q_OS_WIN
    for (const int s : {SIGINT, SIGTERM})
        std::signal(s, removeOnInterrupt);
#else
    struct sigaction action = {};
    action.sa_handler = removeOnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(s, &action, nullptr);
#endif
}

void watchInterrupts(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray journal = QFile::encodeName(path + u"-journal"_s);
    if (journal.size() >= qsizetype(sizeof g_interruptedJournal))
        return;
    g_watching = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(g_interruptedFile, name.constData(), size_t(name.size()) + 1);
    std::memcpy(g_interruptedJournal, journal.constData(), size_t(journal.size()) + 1);
    // The names are complete before the flag says so, whatever order the compiler would choose.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_watching = 1;
    installInterruptHandler();
}

void stopWatching()
{
    g_watching = 0;
}

/// A new, empty file beside `target` named "NAME.XXXXXX.<kind>", made with the usual rights of new
/// files (the user's umask applies), never over an existing file.
QString createTemporaryFile(const QFileInfo& target, const QString& kind)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString reason;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        QFile file(target.absoluteDir().filePath(target.fileName() + u'.' + suffix + u'.' + kind));
        // NewOnly: O_EXCL, and the file is made with 0666 less the umask, as any program's data file.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        reason = file.errorString();
        if (file.exists())
            continue;
        break;
    }
    throw data::DataError(
        u"Nie można utworzyć pliku tymczasowego w folderze %1: %2"_s.arg(target.absolutePath(), reason));
}

QString leftoverPattern(const QFileInfo& target, const QString& kind)
{
    return target.fileName() + u".??????."_s + kind;
}

} // namespace

TemporaryStore::TemporaryStore(const QString& finalPath, const QString& kind) : m_finalPath(finalPath)
{
    m_path = createTemporaryFile(QFileInfo(finalPath), kind);
    watchInterrupts(m_path);
}

TemporaryStore::~TemporaryStore()
{
    stopWatching();
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        QFile::remove(m_path + u"-journal"_s);
    }
}

void TemporaryStore::putInPlace(bool replace)
{
    if (!flushToDisk(m_path))
        throw data::DataError(u"Nie można zapisać pliku %1 na dysku."_s.arg(m_path));
    QString why = u"nie można zastąpić pliku"_s;
    if (replace ? !replaceFile(m_path, m_finalPath) : !renameNoReplace(m_path, m_finalPath, &why))
        throw data::DataError(
            u"Nie można zapisać bazy danych jako %1 (%2); nic nie zmieniono."_s.arg(m_finalPath, why));
    stopWatching();
    m_path.clear();
    // The new name is an entry of the folder: until the folder is on the disk, a power cut can
    // take the name away again even though the file's data is there.
    if (!syncFolder(QFileInfo(m_finalPath).absolutePath()))
        throw data::DataError(
            u"Baza %1 jest zapisana, ale nie udało się utrwalić folderu na dysku. Sprawdź dysk."_s.arg(m_finalPath));
}

void removeLeftovers(const QString& finalPath, const QString& kind)
{
    const QFileInfo target(finalPath);
    QDir dir = target.absoluteDir();
    const QString pattern = leftoverPattern(target, kind);
    for (const QString& name : dir.entryList({pattern, pattern + u"-journal"_s}, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

bool renameNoReplace(const QString& from, const QString& to, QString* error)
{
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()), MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = u"błąd systemu %1"_s.arg(GetLastError());
    return false;
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without the no-replace rename: a hard link fails as well when the target exists.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

bool replaceFile(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

bool syncFolder([[maybe_unused]] const QString& folder)
{
#ifdef Q_OS_WIN
    // Windows keeps no separate folder data to flush; the renames go with MOVEFILE_WRITE_THROUGH.
    return true;
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder at all (EINVAL): there is nothing more to do there.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
#endif
}

bool flushToDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

namespace {

// The copy inside the kernel: no round trip of every byte through the program, and on file systems
// that share blocks between files no copy of the data at all. Zero when the system cannot do it
// for these files, so that the portable loop takes over.
qint64 copyInKernel([[maybe_unused]] QFile& from, [[maybe_unused]] QFile& to, [[maybe_unused]] QString* error)
{
#ifdef Q_OS_LINUX
    struct stat info = {};
    if (::fstat(from.handle(), &info) != 0)
        return 0;
    loff_t in = 0, out = 0;
    while (in < info.st_size) {
        const ssize_t n = ::copy_file_range(from.handle(), &in, to.handle(), &out, size_t(info.st_size - in), 0);
        if (n > 0)
            continue;
        if (n == 0 || (in == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)))
            break;
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    return in;
#else
    return 0;
#endif
}

// Starts writing the file's data to the disk without waiting for it, so that the writing goes on
// while the copy is checked and the flush before the rename finds little left to do.
void startWritingOut([[maybe_unused]] QFile& file)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

} // namespace

bool copyFileContents(QFile& from, const QString& to, QString* error)
{
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error = target.errorString();
        return false;
    }
    const qint64 copied = copyInKernel(from, target, error);
    if (copied < 0)
        return false;
    if (!from.seek(copied) || !target.seek(copied)) {
        if (error)
            *error = from.errorString();
        return false;
    }
    QByteArray block(4 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = from.read(block.data(), block.size());
        if (n == 0)
            break;
        if (n < 0 || target.write(block.constData(), n) != n) {
            if (error)
                *error = n < 0 ? from.errorString() : target.errorString();
            return false;
        }
    }
    startWritingOut(target);
    return true;
}

} // namespace tarn::storetool
