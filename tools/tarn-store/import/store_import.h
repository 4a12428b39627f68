#pragma once

#include "access_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Moving an office in: its old Access store becomes a new store of the program, all or nothing.
namespace tarn::storetool {

struct ImportOptions
{
    /// Windows code page of Jet 3 text; 0: the one the file's header names, 1250 when it names
    /// none. Jet 4 text is Unicode.
    int codePage = 0;
    QString mappingFile;        ///< JSON file of the office's own table and column names; empty: none
    bool hashPasswords = true;  ///< store the accounts' passwords as salted hashes, not as plain text
};

struct TableReport
{
    QString source; ///< empty when the old file lacks the table
    QString target;
    bool storeTable = false;
    qint64 rows = 0;       ///< rows read and written
    qint64 statedRows = 0; ///< rows the table's header states (stale until Access compacts the file)
    QStringList missingColumns;
    QStringList extraColumns;
};

struct ImportSummary
{
    QString oldPath;
    QString newPath;
    int jetVersion = 0;
    int codePage = 0; ///< of Jet 3 text
    access::AccessFile::CodePageSource codePageSource = access::AccessFile::CodePageSource::Given;
    int headerCodePage = 0; ///< the header's own number when it could not be used
    QList<TableReport> tables;
    QList<access::SourceObject> notImported; ///< linked tables, queries, forms, reports …
    QStringList notes;
    qint64 rows = 0;
    qint64 bytesRead = 0; ///< row and long-value bytes read from the old file
    qint64 elapsedMs = 0;
};

/// Called as rows are copied: the store's name of the table, rows done, rows the old file states.
using ImportProgress = std::function<void(const QString& table, qint64 done, qint64 total)>;

/// Reads every table of the old Access file and writes the new store: in a temporary file in
/// NEW's folder, in one transaction, renamed to NEW only when every table was read to its end.
/// A table's stated row count may be stale (the summary lists where it differs); damage is what
/// cannot be read. Throws DataError, leaving no file behind, when anything fails; never
/// overwrites an existing NEW.
ImportSummary importAccessStore(const QString& oldPath, const QString& newPath, const ImportOptions& options,
                                const ImportProgress& progress = {});

/// The summary printed after an import, in Polish.
QString summaryText(const ImportSummary& summary);

} // namespace tarn::storetool
