#pragma once

#include <QString>

class QFile;

namespace tarn::storetool {

/// A store being written in a temporary file beside its final name ("NAME.XXXXXX.<kind>"), so a
/// failed or interrupted job never leaves a half store under that name. The file is deleted when
/// this object goes, and when the tool is interrupted (Ctrl+C, a plain kill), unless release() was
/// called after it was put in place. One a process at a time.
class TemporaryStore
{
public:
    TemporaryStore(const QString& finalPath, const QString& kind);
    ~TemporaryStore();
    TemporaryStore(const TemporaryStore&) = delete;
    TemporaryStore& operator=(const TemporaryStore&) = delete;

    const QString& path() const { return m_path; }
    /// Renames the finished file to the final name, which must not exist unless `replace`; throws
    /// DataError. The file is on the disk before it takes the name, and the name is on the disk
    /// (the folder synced) before this returns.
    void putInPlace(bool replace = false);

private:
    QString m_finalPath;
    QString m_path;
};

/// Removes what a killed job of this kind left beside `finalPath` (its temporary files).
void removeLeftovers(const QString& finalPath, const QString& kind);

/// Renames a file unless the target exists; false (errno-style reason in *error) otherwise.
bool renameNoReplace(const QString& from, const QString& to, QString* error);

/// Puts `from` in place of `to` in one step, so a crash leaves either the old file or the new one.
bool replaceFile(const QString& from, const QString& to);

/// Forces a folder's entries (a name just given by a rename) onto the disk; true on Windows, where
/// the renames write through. False when the folder cannot be opened or synced.
bool syncFolder(const QString& folder);

/// Forces a finished file onto the disk before it is put in place.
bool flushToDisk(const QString& path);

/// Copies the whole of an open file into the file `to` (replacing its content), inside the kernel
/// where the system can; false (with the reason in *error) when the copy failed part way.
bool copyFileContents(QFile& from, const QString& to, QString* error);

} // namespace tarn::storetool
