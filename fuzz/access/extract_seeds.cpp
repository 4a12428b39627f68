// Writes seed inputs for the Access fuzz target (layout in access_input.h) from real .mdb files:
// the bytes of row fields as the import hands them to the decoders, and for memo and OLE fields the
// long-value rows they point to. Only a few fields of each kind are kept, so that the corpus stays
// small: one per Jet version, column type, long-value layout (inline, one row, chain) and kind of
// text (ASCII, other characters, Jet 4 compressed), over all the files named.
//
//   fuzz_access_extract OUTDIR [--replace] [--code-page N] [--per-kind K] FILE.mdb...
//
// --replace removes the files OUTDIR holds first; --per-kind keeps K fields of each kind (1);
// --code-page is the Jet 3 text's page (an entry of kCodePages; 1250 unless given), as the import's
// option. The committed corpus in fuzz/access/corpus was made this way from ../shared/testdata
// (see the README's "Fuzzing").
#include "access_input.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QtEndian>

// glib first: libmdb's header relies on it.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowOffsetMask = 0x1fff;
constexpr int kMaxRowsPerTable = 5000;
constexpr qsizetype kMaxSeedSize = 6000;

const char* typeName(int type)
{
    switch (type) {
    case MDB_BYTE:
        return "byte";
    case MDB_INT:
        return "integer";
    case MDB_LONGINT:
        return "long";
    case MDB_MONEY:
        return "currency";
    case MDB_FLOAT:
        return "single";
    case MDB_DOUBLE:
        return "double";
    case MDB_DATETIME:
        return "datetime";
    case MDB_BINARY:
        return "binary";
    case MDB_TEXT:
        return "text";
    case MDB_OLE:
        return "ole";
    case MDB_MEMO:
        return "memo";
    case MDB_REPID:
        return "guid";
    case MDB_NUMERIC:
        return "numeric";
    default:
        return nullptr;
    }
}

// The kind of text: ASCII, other characters, or (Jet 4) compressed.
const char* textKind(const QByteArray& bytes, bool jet4)
{
    if (jet4 && bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE)
        return "compressed";
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (jet4 ? (i % 2 == 1 && bytes[i] != 0) : quint8(bytes[i]) >= 0x80)
            return "wide";
    return "ascii";
}

class Extractor
{
public:
    Extractor(QString out, int codePageIndex, int perKind)
        : m_out(std::move(out)), m_codePageIndex(codePageIndex), m_perKind(perKind)
    {}

    void file(const QString& path)
    {
        MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!mdb) {
            std::fprintf(stderr, "%s: not an Access file\n", qPrintable(path));
            return;
        }
        m_stem = QFileInfo(path).completeBaseName().replace(QLatin1Char(' '), QLatin1Char('_'));
        if (mdb_read_catalog(mdb, MDB_TABLE)) {
            for (unsigned i = 0; i < mdb->num_catalog; ++i) {
                auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
                if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
                    table(mdb, entry);
            }
        }
        mdb_close(mdb);
    }

    int written() const { return m_written; }

private:
    void table(MdbHandle* mdb, MdbCatalogEntry* entry)
    {
        MdbTableDef* t = mdb_read_table(entry);
        if (!t)
            return;
        if (!mdb_read_columns(t) || t->num_cols == 0) {
            mdb_free_tabledef(t);
            return;
        }
        const bool jet4 = mdb->f->jet_version != MDB_VER_JET3;
        std::vector<MdbField> fields(t->num_cols);
        mdb_rewind_table(t);
        for (int n = 0; n < kMaxRowsPerTable && mdb_fetch_row(t); ++n) {
            // As the import does: the library finds the row, its fields are cracked again here.
            int start = 0;
            size_t size = 0;
            if (mdb_find_row(mdb, int(t->cur_row) - 1, &start, &size) != 0)
                continue;
            start &= kRowOffsetMask;
            if (mdb_crack_row(t, start, size, fields.data()) < 0)
                continue;
            for (unsigned f = 0; f < t->num_cols; ++f) {
                const MdbField& field = fields[f];
                if (field.is_null || field.colnum < 0 || unsigned(field.colnum) >= t->num_cols)
                    continue;
                if (field.start < 0 || field.siz < 0 || field.start + field.siz > int(mdb->fmt->pg_size))
                    continue;
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, field.colnum));
                const char* type = typeName(col->col_type);
                if (!type)
                    continue;
                tarn::fuzz::AccessInput input;
                input.jet4 = jet4;
                input.codePageIndex = m_codePageIndex;
                input.field = QByteArray(reinterpret_cast<const char*>(mdb->pg_buf) + field.start, field.siz);
                QByteArray kind = QByteArray(jet4 ? "jet4-" : "jet3-") + type;
                if (col->col_type == MDB_MEMO || col->col_type == MDB_OLE) {
                    const char* layout = longValue(mdb, input);
                    if (!layout)
                        continue;
                    kind += QByteArray("-") + layout;
                }
                if (col->col_type == MDB_TEXT || col->col_type == MDB_MEMO)
                    kind +=
                        QByteArray("-") +
                        textKind(input.field.size() >= 12 && col->col_type == MDB_MEMO ? content(input) : input.field,
                                 jet4);
                keep(kind, input);
            }
        }
        mdb_free_tabledef(t);
    }

    // The long-value rows of a memo or OLE field, in the order of its chain; the layout's name, or
    // nullptr when the chain cannot be followed (such a field is left out).
    static const char* longValue(MdbHandle* mdb, tarn::fuzz::AccessInput& input)
    {
        if (input.field.size() < 12)
            return nullptr;
        const quint32 head = qFromLittleEndian<quint32>(input.field.constData());
        if (head & 0x80000000u)
            return "inline";
        const bool single = head & 0x40000000u;
        const qsizetype length = head & 0x3fffffffu;
        quint32 next = qFromLittleEndian<quint32>(input.field.constData() + 4);
        qsizetype read = 0;
        QSet<quint32> seen;
        while (next != 0 && !seen.contains(next) && read < length) {
            seen.insert(next);
            void* buf = nullptr;
            int offset = 0;
            size_t size = 0;
            if (mdb_find_pg_row(mdb, int(next), &buf, &offset, &size) != 0 || !buf)
                return nullptr;
            offset &= kRowOffsetMask;
            if (qsizetype(offset) + qsizetype(size) > qsizetype(mdb->fmt->pg_size))
                return nullptr;
            const QByteArray row(static_cast<const char*>(buf) + offset, qsizetype(size));
            input.rows.append({next, row});
            if (single)
                return "row";
            if (row.size() < 4)
                return nullptr;
            next = qFromLittleEndian<quint32>(row.constData());
            read += row.size() - 4;
        }
        return input.rows.size() > 1 ? "chain" : "chain1";
    }

    // The text of a memo, for telling its kind.
    static QByteArray content(const tarn::fuzz::AccessInput& input)
    {
        const quint32 head = qFromLittleEndian<quint32>(input.field.constData());
        if (head & 0x80000000u)
            return input.field.mid(12);
        QByteArray out;
        for (const tarn::fuzz::LongValueRow& row : input.rows)
            out += (head & 0x40000000u) ? row.bytes : row.bytes.mid(4);
        return out;
    }

    void keep(const QByteArray& kind, const tarn::fuzz::AccessInput& input)
    {
        int& count = m_kinds[kind];
        if (count >= m_perKind)
            return;
        const QByteArray bytes = tarn::fuzz::writeAccessInput(input);
        if (bytes.size() > kMaxSeedSize)
            return;
        const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(8);
        if (m_hashes.contains(hash))
            return;
        m_hashes.insert(hash);
        ++count;
        const QString name = m_out + QLatin1Char('/') + m_stem + QLatin1Char('-') + QString::fromLatin1(kind) +
                             QLatin1Char('-') + QString::fromLatin1(hash);
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            std::exit(1);
        }
        ++m_written;
    }

    QString m_out;
    int m_codePageIndex;
    int m_perKind;
    QString m_stem;
    std::map<QByteArray, int> m_kinds;
    QSet<QByteArray> m_hashes;
    int m_written = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR [--replace] [--code-page N] [--per-kind K] FILE.mdb...\n", argv[0]);
        return 2;
    }
    const QString out = QFile::decodeName(argv[1]);
    int codePageIndex = 0;
    int perKind = 1;
    bool replace = false;
    QStringList files;
    for (int i = 2; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--replace") {
            replace = true;
        } else if (arg == "--code-page" && i + 1 < argc) {
            const int page = QByteArray(argv[++i]).toInt();
            const auto it = std::find(tarn::fuzz::kCodePages.begin(), tarn::fuzz::kCodePages.end(), page);
            if (it == tarn::fuzz::kCodePages.end()) {
                std::fprintf(stderr, "code page %d is not one of the target's\n", page);
                return 2;
            }
            codePageIndex = int(it - tarn::fuzz::kCodePages.begin());
        } else if (arg == "--per-kind" && i + 1 < argc) {
            perKind = std::max(1, QByteArray(argv[++i]).toInt());
        } else {
            files << QFile::decodeName(arg);
        }
    }
    QDir dir(out);
    if (replace && dir.exists())
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
    dir.mkpath(u"."_s);
    Extractor extractor(out, codePageIndex, perKind);
    for (const QString& file : std::as_const(files))
        extractor.file(file);
    std::printf("%d seeds written to %s\n", extractor.written(), qPrintable(out));
    return 0;
}
