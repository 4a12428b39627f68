/*
 * Reads the tables of Jet 3 and Jet 4 .mdb files through libmdb, adding checks that turn damage
 * into errors instead of lost rows. Opening a file checks its first bytes and length, settles the
 * code page, and then reads the object catalogue with the same row reader that serves ordinary
 * tables. A table's data pages are checked before it is handed out; after that each call of next()
 * refills one list of values. The tables read through the file's libmdb handle and its page
 * buffer, so the file must outlive them.
 */
#include "access_file.h"

#include "access_values.h"
#include "data_error.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

// glib first: libmdb's header relies on it.
#include <glib.h>
#include <mdbtools.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn::storetool::access {

namespace {

// Keeps the low 13 bits of a row's stored offset, 0 to 8191, which covers the largest page of 4096
// bytes; the bits above are flags.
constexpr int kRowOffsetMask = 0x1fff;

// Jet object types in MSysObjects that are not tables of data.
std::optional<ObjectKind> objectKind(int type)
{
    switch (type) {
    case 4: // ODBC link
    case 6: // link to another Access file
        return ObjectKind::LinkedTable;
    case 5:
        return ObjectKind::Query;
    case -32768:
        return ObjectKind::Form;
    case -32764:
        return ObjectKind::Report;
    case -32766:
        return ObjectKind::Macro;
    case -32761:
        return ObjectKind::Module;
    case -32756:
        return ObjectKind::Page;
    // Objects of any other type get no kind, and readCatalogue leaves them out.
    default:
        return std::nullopt;
    }
}

// A type without a match makes the AccessTable constructor throw. The column is not skipped,
// because column numbers here must stay equal to libmdb's.
std::optional<ColumnType> columnType(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL:
        return ColumnType::Boolean;
    case MDB_BYTE:
        return ColumnType::Byte;
    case MDB_INT:
        return ColumnType::Integer;
    case MDB_LONGINT:
        return ColumnType::Long;
    case MDB_MONEY:
        return ColumnType::Currency;
    case MDB_FLOAT:
        return ColumnType::Single;
    case MDB_DOUBLE:
        return ColumnType::Double;
    case MDB_DATETIME:
        return ColumnType::DateTime;
    case MDB_BINARY:
        return ColumnType::Binary;
    case MDB_TEXT:
        return ColumnType::Text;
    case MDB_OLE:
        return ColumnType::Ole;
    case MDB_MEMO:
        return ColumnType::Memo;
    case MDB_REPID:
        return ColumnType::Guid;
    case MDB_NUMERIC:
        return ColumnType::Numeric;
    case MDB_COMPLEX:
        return ColumnType::Complex;
    default:
        return std::nullopt;
    }
}

// iconv's name of a code page, for libmdb's own reading of Jet 3 object names.
QByteArray iconvName(int codePage)
{
    // Page 1250 becomes "CP1250"; 936 is the one page given a name of its own.
    return codePage == 936 ? QByteArray("GBK") : "CP" + QByteArray::number(codePage);
}

/// Sets an environment variable for the life of the object and restores it after.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        // Null means "unset for now", while an empty but non-null array counts as a value to set.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* m_name;
    // Tells a variable that was unset from one that was set but empty, so that the destructor
    // restores the right state.
    bool m_had;
    QByteArray m_old;
};

} // namespace

QString kindName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::LinkedTable:
        return u"tabele połączone"_s;
    case ObjectKind::Query:
        return u"kwerendy"_s;
    case ObjectKind::Form:
        return u"formularze"_s;
    case ObjectKind::Report:
        return u"raporty"_s;
    case ObjectKind::Macro:
        return u"makra"_s;
    case ObjectKind::Module:
        return u"moduły"_s;
    case ObjectKind::Page:
        return u"strony dostępu do danych"_s;
    }
    // Reached only by a value outside the enumerators above.
    return {};
}

struct AccessFile::Private
{
    // Null until the constructor has opened the file; from then on it is closed by the destructor,
    // or by the constructor itself when reading the catalogue fails.
    MdbHandle* mdb = nullptr;
    Jet3TextDecoder jet3;
    // The length at opening, from which checkDataPages works out the last valid page.
    qint64 fileSize = 0;
    // The catalogue is read here from MSysObjects rather than by the library, which also parses
    // every object's properties and can loop for ever on a damaged file.
    std::vector<std::unique_ptr<MdbCatalogEntry>> entries;
    QList<SourceObject> others;
    explicit Private(int codePage) : jet3(codePage) {}

    // Adds a table entry in the form libmdb expects. Each entry is allocated on its own, so the
    // returned pointer, which open table definitions hold on to, stays valid while the list grows.
    MdbCatalogEntry* addEntry(const QString& name, unsigned long tablePage, int flags)
    {
        // make_unique zeroes the structure, so members not set below are null or 0.
        auto entry = std::make_unique<MdbCatalogEntry>();
        entry->mdb = mdb;
        // The limit counts UTF-8 bytes, not letters; the array has one more place for the closing
        // zero.
        const QByteArray utf8 = name.toUtf8().left(MDB_MAX_OBJ_NAME);
        std::memcpy(entry->object_name, utf8.constData(), size_t(utf8.size()));
        entry->object_name[utf8.size()] = '\0';
        entry->object_type = MDB_TABLE;
        entry->table_pg = tablePage;
        entry->flags = flags;
        entries.push_back(std::move(entry));
        return entries.back().get();
    }
};

struct AccessTable::Private
{
    MdbTableDef* table = nullptr;
    // The buffer mdb_crack_row fills for each row, one entry per column.
    std::vector<MdbField> fields;
    std::vector<int> fieldOf; // column → its entry in fields
    // Frees the definition only; the catalogue entry it points to belongs to the AccessFile.
    ~Private()
    {
        if (table)
            mdb_free_tabledef(table);
    }
};

// A code page of 0 or less asks for the one named in the file's header; the decoder starts with
// the default and useHeaderCodePage may replace it. Signature, version and length are checked
// before libmdb sees the file, so each of these failures gets its own message.
AccessFile::AccessFile(const QString& path, int codePage)
    : m_path(path), m_codePage(codePage), d(std::make_unique<Private>(codePage > 0 ? codePage : kDefaultCodePage))
{
    if (!d->jet3.isValid())
        throw data::DataError(u"Nieznana strona kodowa %1."_s.arg(codePage));
    QFile file(path);
    if (!file.exists())
        throw data::DataError(u"Nie znaleziono pliku %1."_s.arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw data::DataError(u"Nie można odczytać pliku %1: %2"_s.arg(path, file.errorString()));
    const QByteArray head = file.read(0x20);
    // The signature takes bytes 4 to 18. A shorter file yields a cut or empty signature and is
    // refused below.
    const QByteArray signature = head.mid(4, 15);
    if (signature == "Standard ACE DB")
        throw data::DataError(u"Plik %1 jest bazą Access 2007 lub nowszą (.accdb). Import przyjmuje pliki .mdb "
                              u"(Jet 3 i Jet 4): zapisz bazę w Accessie w formacie .mdb."_s.arg(path));
    if (signature != "Standard Jet DB")
        throw data::DataError(u"Plik %1 nie jest bazą danych Microsoft Access (.mdb)."_s.arg(path));
    // -1 stands for a file that ends before the version byte, and is refused like an unsupported
    // version.
    const int version = head.size() > 0x14 ? quint8(head[0x14]) : -1;
    if (version != MDB_VER_JET3 && version != MDB_VER_JET4)
        throw data::DataError(u"Plik %1 jest w nieobsługiwanej wersji formatu Access (%2); import przyjmuje "
                              u"Jet 3 i Jet 4."_s.arg(path)
                                  .arg(version));
    // Both formats consist of whole pages: a Jet 4 file of 10000 bytes leaves 10000 % 4096 = 1808
    // over, so it has lost its end.
    const qint64 pageSize = version == MDB_VER_JET3 ? 2048 : 4096;
    if (file.size() % pageSize != 0)
        throw data::DataError(u"Plik %1 jest obcięty lub uszkodzony: jego długość (%2 B) nie jest wielokrotnością "
                              u"strony (%3 B)."_s.arg(path)
                                  .arg(file.size())
                                  .arg(pageSize));
    d->fileSize = file.size();
    file.close();

    if (codePage <= 0)
        useHeaderCodePage();
    {
        // libmdb reads object names of a Jet 3 file in the code page it is given here.
        const ScopedEnv charset("MDB_JET3_CHARSET", iconvName(d->jet3.codePage()));
        // Unset, this leaves libmdb at its default output of UTF-8, which the fromUtf8 calls on
        // its names rely on. Both variables must be in place while mdb_open runs.
        const ScopedEnv target("MDB_ICONV", QByteArray());
        d->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    }
    if (!d->mdb)
        throw data::DataError(u"Nie można otworzyć pliku Access %1 (uszkodzony nagłówek)."_s.arg(path));
    // A constructor that throws never gets its destructor run, so the handle has to be closed
    // here. The entries go first because they point to it.
    try {
        readCatalogue();
    } catch (...) {
        d->entries.clear();
        mdb_close(d->mdb);
        d->mdb = nullptr;
        throw;
    }
}

// Chooses the decoder from the header and records where the choice came from. If the header cannot
// be read, names no page or names an unknown one, the default decoder stays.
void AccessFile::useHeaderCodePage()
{
    m_codePageSource = CodePageSource::Default;
    // The header is read by the library (it is masked); opened once just for it, since the code
    // page of the object names must be known before the file is opened for reading.
    MdbHandle* header = mdb_open(QFile::encodeName(m_path).constData(), MDB_NOFLAGS);
    if (!header)
        return; // the real opening below says what is wrong
    // Only Jet 3 stores text in a code page; Jet 4 text is Unicode, so its header's number is
    // ignored.
    const int named = header->f->jet_version == MDB_VER_JET3 ? int(header->f->code_page) : 0;
    mdb_close(header);
    if (named <= 0)
        return;
    Jet3TextDecoder fromHeader(named);
    if (!fromHeader.isValid()) {
        // The unknown number is kept beside the source, so that a caller can tell this case from a
        // header that names no page.
        m_codePageSource = CodePageSource::HeaderUnknown;
        m_headerCodePage = named;
        return;
    }
    d->jet3 = fromHeader;
    m_codePageSource = CodePageSource::Header;
}

// The page really in use, which differs from the constructor's argument when that was 0 or less.
int AccessFile::codePage() const
{
    return d->jet3.codePage();
}

// Fills the table list, the other objects and the entries that openTable searches. The entry for
// MSysObjects has to be added first, since openTable passes over the front one.
void AccessFile::readCatalogue()
{
    // MSysObjects itself always starts on page 2.
    MdbCatalogEntry* objectsEntry = d->addEntry(u"MSysObjects"_s, 2, 0);
    std::unique_ptr<AccessTable> objects;
    // The error from openEntry would speak of a table the user has never heard of, so it is
    // replaced by one about the file's list of objects.
    try {
        objects = openEntry(objectsEntry);
    } catch (const data::DataError&) {
        throw data::DataError(u"Nie można odczytać spisu obiektów pliku %1: plik jest uszkodzony."_s.arg(m_path));
    }
    // The remaining columns come back null without being decoded, so damage in their values cannot
    // stop the catalogue from being read.
    objects->decodeOnly({u"Id"_s, u"Name"_s, u"Type"_s, u"Flags"_s});
    const auto columnOf = [&](const QString& wanted) {
        for (int i = 0; i < objects->columns().size(); ++i)
            if (objects->columns()[i].name == wanted)
                return i;
        return -1;
    };
    const int id = columnOf(u"Id"_s);
    const int name = columnOf(u"Name"_s);
    const int type = columnOf(u"Type"_s);
    const int flags = columnOf(u"Flags"_s);
    if (id < 0 || name < 0 || type < 0 || flags < 0)
        throw data::DataError(
            u"Plik %1 jest uszkodzony: spis obiektów nie ma kolumn Id, Name, Type i Flags."_s.arg(m_path));
    while (objects->next()) {
        // A reference to the reader's own list, which the next call of next() overwrites.
        const QVariantList& v = objects->values();
        const QString objectName = v[name].toString();
        const int objectType = v[type].toInt();
        // Type 1 is a table stored in this file.
        if (objectType == 1) {
            const int objectFlags = v[flags].toInt();
            // The low 24 bits of the Id are the page of the table's definition: 0x01000025 gives
            // page 0x25, that is 37.
            const unsigned long page = v[id].toULongLong() & 0x00FFFFFFu;
            MdbCatalogEntry* entry = d->addEntry(objectName, page, objectFlags);
            // System tables get an entry too, but are kept out of the list of names.
            if (mdb_is_user_table(entry))
                m_tables << objectName;
        } else if (const auto kind = objectKind(objectType)) {
            // "~" objects are Access's own (the hidden queries behind forms and reports).
            if (!objectName.startsWith(u'~'))
                d->others.append({objectName, *kind});
        }
    }
    // The catalogue's stated row count is as stale as any table's; its pages were checked on opening.
}

AccessFile::~AccessFile()
{
    if (d->mdb)
        mdb_close(d->mdb);
}

// The constructor has refused every other version, so anything but Jet 3 is Jet 4.
int AccessFile::jetVersion() const
{
    return d->mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
}

QString AccessFile::decodeText(QByteArrayView bytes) const
{
    return jetVersion() == 3 ? d->jet3.decode(bytes) : decodeJet4Text(bytes);
}

QStringList AccessFile::tableNames() const
{
    return m_tables;
}

QList<SourceObject> AccessFile::otherObjects() const
{
    return d->others;
}

// Finds a user table by its exact name, case included; the first match wins. Each call reads the
// definition afresh and gives a reader placed before the first row.
std::unique_ptr<AccessTable> AccessFile::openTable(const QString& name)
{
    for (const auto& entry : d->entries)
        if (entry.get() != d->entries.front().get() && mdb_is_user_table(entry.get()) &&
            QString::fromUtf8(entry->object_name) == name)
            return openEntry(entry.get());
    throw data::DataError(u"W pliku %1 nie ma tabeli %2."_s.arg(m_path, name));
}

// Reads the definition, then the columns, then checks the pages, so no caller gets a table whose
// pages failed the check. Private owns the definition from the moment it is read, so a throw on
// the way frees it.
std::unique_ptr<AccessTable> AccessFile::openEntry(void* catalogEntry)
{
    auto* entry = static_cast<MdbCatalogEntry*>(catalogEntry);
    const QString name = QString::fromUtf8(entry->object_name);
    auto table = std::make_unique<AccessTable::Private>();
    table->table = mdb_read_table(entry);
    if (!table->table || !mdb_read_columns(table->table))
        throw data::DataError(
            u"Nie można odczytać opisu tabeli %1 z pliku %2: plik jest uszkodzony."_s.arg(name, m_path));
    checkDataPages(table->table, name);
    return std::make_unique<AccessTable>(*this, std::move(table), name);
}

void AccessFile::checkDataPages(void* tableDef, const QString& name) const
{
    // The row count a table's header states is updated by Access only when the file is compacted,
    // so it says nothing about damage. What cannot be read does: every page the table's page map
    // names must lie inside the file and be one of this table's data pages. The library skips any
    // other page without a word, which would lose its rows.
    auto* t = static_cast<MdbTableDef*>(tableDef);
    MdbHandle* mdb = t->entry->mdb;
    const qint64 pageSize = mdb->fmt->pg_size;
    // A second handle on the file, so that these reads leave libmdb's page buffer alone.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw data::DataError(u"Nie można odczytać pliku %1: %2"_s.arg(m_path, file.errorString()));
    // Pages count from 0: a Jet 4 file of 409600 bytes has 100 pages, and 99 is the last valid
    // one.
    const qint64 pages = d->fileSize / pageSize;
    const auto readHead = [&](qint64 page, qsizetype length) {
        QByteArray head(length, '\0');
        if (!file.seek(page * pageSize) || file.read(head.data(), head.size()) != head.size())
            throw data::DataError(u"Nie można odczytać strony %1 pliku %2."_s.arg(page).arg(m_path));
        return head;
    };
    // The page map itself is a row on another page; cut off, the library reads it as empty.
    const QByteArray definition = readHead(t->entry->table_pg, mdb->fmt->tab_usage_map_offset + 4);
    // The pointer holds a row number in its low byte and a page in the three above: 0x00001203
    // means row 3 of page 18. Only the page is needed here.
    const quint32 mapPage = qFromLittleEndian<quint32>(definition.constData() + mdb->fmt->tab_usage_map_offset) >> 8;
    if (mapPage >= pages || quint8(readHead(mapPage, 1)[0]) != MDB_PAGE_DATA)
        throw data::DataError(u"Plik %1 jest obcięty lub uszkodzony: spisu stron tabeli %2 (strona %3) nie można "
                              u"odczytać."_s.arg(m_path, name)
                                  .arg(mapPage));
    guint32 from = 0;
    for (qint64 seen = 0;; ++seen) {
        const gint32 page = mdb_map_find_next(mdb, t->usage_map, unsigned(t->map_sz), from);
        if (page <= 0)
            break;
        // Pages must come in rising order. A step back or a repeat would keep the loop going for
        // ever, and the count of steps limits it as well.
        if (guint32(page) <= from || seen > pages)
            throw data::DataError(u"Plik %1 jest uszkodzony: spis stron tabeli %2 zapętla się."_s.arg(m_path, name));
        if (page >= pages)
            throw data::DataError(u"Plik %1 jest obcięty lub uszkodzony: tabela %2 ma dane na stronie %3, a plik "
                                  u"kończy się na stronie %4."_s.arg(m_path, name)
                                      .arg(page)
                                      .arg(pages - 1));
        // Byte 0 is the page's type, and bytes 4 to 7 name the definition page of the table that
        // owns it.
        const QByteArray head = readHead(page, 8);
        if (quint8(head[0]) != MDB_PAGE_DATA || qFromLittleEndian<quint32>(head.constData() + 4) != t->entry->table_pg)
            throw data::DataError(u"Plik %1 jest uszkodzony: strona %2 tabeli %3 nie jest stroną jej danych "
                                  u"(przerwany łańcuch stron)."_s.arg(m_path)
                                      .arg(page)
                                      .arg(name));
        from = guint32(page);
    }
}

// Takes over the definition and copies the column names and types in libmdb's order, so that one
// index serves both lists. An unknown type or a bad name therefore stops the whole table.
AccessTable::AccessTable(AccessFile& file, std::unique_ptr<Private> table, const QString& name)
    : m_file(file), d(std::move(table)), m_name(name)
{
    MdbTableDef* t = d->table;
    for (unsigned i = 0; i < t->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        const auto type = columnType(col->col_type);
        if (!type)
            throw data::DataError(
                u"Kolumna %1.%2 ma nieznany typ danych (%3)."_s.arg(name, QString::fromUtf8(col->name))
                    .arg(col->col_type));
        const QString columnName = QString::fromUtf8(col->name);
        // Access keeps column names unique; a repeated or empty one means a damaged definition.
        for (const SourceColumn& other : std::as_const(m_columns))
            if (columnName.isEmpty() || other.name.compare(columnName, Qt::CaseInsensitive) == 0)
                throw data::DataError(
                    u"Opis tabeli %1 jest uszkodzony (powtórzona lub pusta nazwa kolumny „%2”)."_s.arg(name,
                                                                                                       columnName));
        m_columns.append({columnName, *type});
    }
    d->fields.resize(t->num_cols);
    d->fieldOf.assign(t->num_cols, -1);
    m_values.resize(m_columns.size());
    // Every column is decoded until decodeOnly narrows the choice.
    m_wanted = QList<bool>(m_columns.size(), true);
    mdb_rewind_table(t);
}

// Defined here, where Private is complete, because unique_ptr must be able to delete it.
AccessTable::~AccessTable() = default;

// Matches names exactly, and names the table does not have are ignored. Each call replaces the
// earlier choice and applies from the following next(); columns left out then read as null.
void AccessTable::decodeOnly(const QStringList& names)
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_wanted[i] = names.contains(m_columns[i].name);
}

// The header's figure, which may be out of date; the end of the rows is known only when next()
// returns false.
qint64 AccessTable::statedRows() const
{
    return d->table->num_rows;
}

// Moves to the next row and decodes it into m_values; false means there are no more. When a value
// cannot be decoded it throws with m_values partly refilled and the row not counted.
bool AccessTable::next()
{
    MdbTableDef* t = d->table;
    MdbHandle* mdb = t->entry->mdb;
    if (t->num_cols == 0 || !mdb_fetch_row(t))
        return false;
    // The library has found the row; its fields are cracked again here to see the null flags,
    // which its own binding folds into empty strings.
    int start = 0;
    size_t size = 0;
    // mdb_fetch_row has already moved cur_row past the row it found, hence the step back by one.
    if (mdb_find_row(mdb, int(t->cur_row) - 1, &start, &size) != 0)
        throw data::DataError(u"Tabela %1, wiersz %2: nie można odnaleźć wiersza."_s.arg(m_name).arg(m_rowsRead + 1));
    // The flag bits must go before the offset is used, or it would point far outside the page.
    start &= kRowOffsetMask;
    if (mdb_crack_row(t, start, size, d->fields.data()) < 0)
        throw data::DataError(u"Tabela %1, wiersz %2: wiersz jest uszkodzony."_s.arg(m_name).arg(m_rowsRead + 1));
    std::fill(d->fieldOf.begin(), d->fieldOf.end(), -1);
    // An entry's colnum, not its place in the list, says which column it belongs to. A number out
    // of range is passed over, and a column without an entry keeps -1 and reads as null.
    for (unsigned i = 0; i < t->num_cols; ++i)
        if (d->fields[i].colnum >= 0 && unsigned(d->fields[i].colnum) < t->num_cols)
            d->fieldOf[d->fields[i].colnum] = int(i);
    m_bytesRead += qint64(size);
    for (int c = 0; c < m_columns.size(); ++c) {
        const int f = d->fieldOf[c];
        // decode() describes only what is wrong with the value; the table, the row counted from 1
        // and the column are added here.
        try {
            m_values[c] = f < 0 || !m_wanted[c] ? QVariant()
                                                : decode(c, d->fields[f].is_null, d->fields[f].start, d->fields[f].siz);
        } catch (const data::DataError& e) {
            throw data::DataError(u"Tabela %1, wiersz %2, kolumna %3: %4"_s.arg(m_name)
                                      .arg(m_rowsRead + 1)
                                      .arg(m_columns[c].name, e.message()));
        }
    }
    ++m_rowsRead;
    return true;
}

// Turns one field of the current row into a QVariant. Yes/no is settled before the null test
// because its value is the null flag itself, so such a column is never null.
QVariant AccessTable::decode(int column, bool isNull, int start, int size)
{
    MdbHandle* mdb = d->table->entry->mdb;
    const ColumnType type = m_columns[column].type;
    if (type == ColumnType::Boolean) // a yes/no value lives in the null mask: set is yes
        return !isNull;
    if (isNull)
        return {};
    const qsizetype pageSize = mdb->fmt->pg_size;
    // Checked before the bytes are touched: on a page of 4096 bytes, a value of 8 bytes at 4090
    // would end at 4098 and is refused.
    if (start < 0 || size < 0 || start + size > pageSize)
        throw data::DataError(u"wartość wychodzi poza stronę pliku."_s);
    // A view into libmdb's page buffer, not a copy, so it holds only until another page is loaded
    // there.
    const QByteArrayView bytes(reinterpret_cast<const char*>(mdb->pg_buf) + start, size);
    // Sets a minimum only: a longer value passes, and its extra bytes are ignored.
    const auto need = [&](qsizetype n) {
        if (bytes.size() < n)
            throw data::DataError(u"wartość ma %1 bajtów zamiast %2."_s.arg(bytes.size()).arg(n));
    };
    switch (type) {
    // Already returned above; listed so that the switch names every type.
    case ColumnType::Boolean:
        break;
    case ColumnType::Byte:
        need(1);
        // Read as unsigned, so 0xFF is 255. Whole numbers of every size are widened to qint64.
        return qint64(quint8(bytes[0]));
    case ColumnType::Integer:
        need(2);
        // Signed and little-endian: the bytes FE FF give -2.
        return qint64(qFromLittleEndian<qint16>(bytes.data()));
    case ColumnType::Long:
    case ColumnType::Complex:
        need(4);
        return qint64(qFromLittleEndian<qint32>(bytes.data()));
    case ColumnType::Currency:
        return decodeCurrency(bytes);
    case ColumnType::Single:
        return double(readSingle(bytes));
    case ColumnType::Double:
        return readDouble(bytes);
    case ColumnType::DateTime: {
        const double days = readDouble(bytes);
        const auto value = decodeDateTime(days);
        // Seventeen significant digits in the message are enough to identify the stored double
        // exactly.
        if (!value)
            throw data::DataError(u"data poza zakresem lat 1–9999 (%1)."_s.arg(days, 0, 'g', 17));
        return *value;
    }
    case ColumnType::Binary:
        return bytes.toByteArray();
    case ColumnType::Text:
        return m_file.decodeText(bytes);
    case ColumnType::Guid:
        return decodeGuid(bytes);
    case ColumnType::Numeric: {
        // The library reads a sign byte and 16 bytes of number straight from the page without
        // being told the size, so the length must be checked first.
        need(17);
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(d->table->columns, column));
        char* text = mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec);
        // Kept as text, because a double could not hold all the digits. The string comes from
        // glib's allocator and is copied before g_free releases it.
        const QString out = QString::fromLatin1(text);
        g_free(text);
        return out;
    }
    case ColumnType::Memo:
    case ColumnType::Ole: {
        const QByteArray field = bytes.toByteArray(); // long-value pages are read over the row's page
        // Each piece of a long value is asked for by a number with the page in the upper 24 bits
        // and the row in the low byte. A piece must lie on a data page and end within it; it is
        // copied out because the library reuses the buffer.
        const QByteArray content = readLongValue(field, [&](quint32 pgRow) {
            void* buf = nullptr;
            int offset = 0;
            size_t length = 0;
            if (mdb_find_pg_row(mdb, int(pgRow), &buf, &offset, &length) != 0 || !buf ||
                static_cast<const unsigned char*>(buf)[0] != MDB_PAGE_DATA ||
                qsizetype(offset) + qsizetype(length) > pageSize)
                throw data::DataError(u"nie można odczytać strony %1 pola długiego."_s.arg(pgRow >> 8));
            return QByteArray(static_cast<const char*>(buf) + offset, qsizetype(length));
        });
        // The row's own size was counted in next(); this adds the content kept outside the row.
        m_bytesRead += content.size();
        // Ole content stays raw bytes, while a memo is decoded like any other text of the file.
        if (type == ColumnType::Ole)
            return content;
        return m_file.decodeText(content);
    }
    }
    return {};
}

} // namespace tarn::storetool::access
