#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Reading an Access (Jet 3 or Jet 4) file through libmdb. The library finds the tables, columns
// and rows; every value is decoded here from the row bytes (access_values.h), so neither the
// library's formatting nor its buffer sizes touch the data.
namespace tarn::storetool::access {

enum class ColumnType {
    Boolean,
    Byte,
    Integer,
    Long,
    Currency,
    Single,
    Double,
    DateTime,
    Binary,
    Text,
    Ole,
    Memo,
    Guid,
    Numeric,
    Complex,
};

struct SourceColumn
{
    QString name;
    ColumnType type = ColumnType::Text;
};

/// Things of the old file that are not data and are not imported.
enum class ObjectKind { LinkedTable, Query, Form, Report, Macro, Module, Page };
QString kindName(ObjectKind kind); ///< plural Polish name for the summary

struct SourceObject
{
    QString name;
    ObjectKind kind;
};

class AccessTable;

class AccessFile
{
public:
    /// Jet 3 text when the file's header names no code page it can be read in.
    static constexpr int kDefaultCodePage = 1250;
    /// Where the code page of Jet 3 text came from.
    enum class CodePageSource {
        Given,         ///< the caller's
        Header,        ///< the file's header
        Default,       ///< the header names none: kDefaultCodePage
        HeaderUnknown, ///< the header names one that cannot be read: kDefaultCodePage
    };

    /// Opens the file for reading and reads its catalogue; Jet 3 text, names included, is read in
    /// the given Windows code page, or, when `codePage` is 0, in the one the file's header names
    /// (kDefaultCodePage when it names none). Every table's pages are checked as it is opened: a
    /// page past the end of the file or not one of the table's data pages is damage. Throws
    /// DataError for a file that is not an Access file, is damaged or cut short, or is an
    /// Access 2007+ (.accdb) file.
    AccessFile(const QString& path, int codePage);
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    const QString& path() const { return m_path; }
    int jetVersion() const; ///< 3 or 4
    /// The code page Jet 3 text is read in, and where it came from (the header's own number, for
    /// HeaderUnknown, in headerCodePage()).
    int codePage() const;
    CodePageSource codePageSource() const { return m_codePage > 0 ? CodePageSource::Given : m_codePageSource; }
    int headerCodePage() const { return m_headerCodePage; }
    /// The office's own tables, in the order of the file's catalogue (system tables left out).
    QStringList tableNames() const;
    /// Linked tables, queries, forms, reports, macros, modules and pages, by name.
    QList<SourceObject> otherObjects() const;
    std::unique_ptr<AccessTable> openTable(const QString& name);

    QString decodeText(QByteArrayView bytes) const;

private:
    friend class AccessTable;
    struct Private;
    void useHeaderCodePage();
    void readCatalogue();
    std::unique_ptr<AccessTable> openEntry(void* entry); // a libmdb MdbCatalogEntry
    void checkDataPages(void* table, const QString& name) const; // a libmdb MdbTableDef
    QString m_path;
    int m_codePage = 0;
    CodePageSource m_codePageSource = CodePageSource::Given;
    int m_headerCodePage = 0;
    QStringList m_tables;
    std::unique_ptr<Private> d;
};

class AccessTable
{
public:
    struct Private;
    AccessTable(AccessFile& file, std::unique_ptr<Private> table, const QString& name);
    ~AccessTable();
    AccessTable(const AccessTable&) = delete;
    AccessTable& operator=(const AccessTable&) = delete;

    const QString& name() const { return m_name; }
    const QList<SourceColumn>& columns() const { return m_columns; }
    /// The row count the table's header states: Access updates it only when the file is
    /// compacted, so the rows really there may be more or fewer.
    qint64 statedRows() const;
    /// Reads the next row and decodes all its values; false after the last row. Throws DataError
    /// (naming table, row and column) for a value that cannot be read.
    bool next();
    const QVariantList& values() const { return m_values; }
    /// Only these columns are decoded from now on (the others read as Null).
    void decodeOnly(const QStringList& names);
    qint64 rowsRead() const { return m_rowsRead; }
    /// Bytes of the rows read so far, long values included (for throughput figures).
    qint64 bytesRead() const { return m_bytesRead; }

private:
    QVariant decode(int column, bool isNull, int start, int size);

    AccessFile& m_file;
    std::unique_ptr<Private> d;
    QString m_name;
    QList<SourceColumn> m_columns;
    QVariantList m_values;
    QList<bool> m_wanted;
    qint64 m_rowsRead = 0;
    qint64 m_bytesRead = 0;
};

} // namespace tarn::storetool::access
