/*
 * These tests check the import of old Microsoft Access stores into new SQLite stores at three
 * levels: decoders fed with hand-made bytes, the plan that pairs old tables and columns with the
 * store's own, and whole imports of sample files. A slot with a matching _data slot runs once for
 * each row that slot adds and fetches its columns by name. The import tests write into a
 * QTemporaryDir of their own, then read the result back through SQL or compare the summary text,
 * so no test depends on another. Sample files are found through the TARN_SHARED environment
 * variable, and the command-line test starts the program named by TARN_STORE_EXE. Expected
 * messages are in Polish, so rewording one in the importer means changing it here too.
 */
#include "access_values.h"
#include "data_error.h"
#include "error_of.h"
#include "import_plan.h"
#include "password_hash.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "store_file.h"
#include "store_import.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest/QTest>

#include <cstring>

// glib first: libmdb's header relies on it.
#include <glib.h>
#include <mdbtools.h>

using namespace Qt::StringLiterals;
using namespace tarn;
using namespace tarn::storetool;
using data::SqliteDatabase;
using data::SqliteStatement;

namespace {

using tarn::testsupport::errorOf;

// With TARN_SHARED unset the path begins at "/testdata", so the sample files are looked for under
// the root folder.
QString legacy(const QString& name)
{
    return qEnvironmentVariable("TARN_SHARED") + u"/testdata/legacy/"_s + name;
}

// An empty name gives the folder itself with a trailing slash, which realFilesImport_data uses to
// list its files.
QString accessReal(const QString& name)
{
    return qEnvironmentVariable("TARN_SHARED") + u"/testdata/access-real/"_s + name;
}

/// What libmdb itself reads from a file: each table of data with the rows its own row reader gives.
/// Jet 3 names are read in the given code page.
QMap<QString, qint64> rowsByLibmdb(const QString& path, int codePage)
{
    // libmdb takes the character set from the environment when it opens a file, so this must be
    // set before mdb_open. Page 1252 becomes "CP1252"; 936 is passed under the name GBK.
    qputenv("MDB_JET3_CHARSET", codePage == 936 ? QByteArray("GBK") : "CP" + QByteArray::number(codePage));
    // Without MDB_ICONV libmdb gives names in UTF-8, which the fromUtf8 call below relies on.
    qunsetenv("MDB_ICONV");
    QMap<QString, qint64> out;
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    // A file libmdb cannot open gives an empty map, which then differs from any import that
    // brought tables over.
    if (!mdb)
        return out;
    if (mdb_read_catalog(mdb, MDB_TABLE)) {
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            // System tables are passed over here, so the map can be compared with the importer's
            // list of old tables.
            if (!mdb_is_user_table(entry))
                continue;
            MdbTableDef* table = mdb_read_table(entry);
            if (!table)
                continue;
            // The column definitions have to be loaded before rows are fetched. No column is bound
            // to a buffer, since the rows are just counted.
            mdb_read_columns(table);
            mdb_rewind_table(table);
            // The count comes from walking the rows, not from the number in the table's header,
            // which can be stale.
            qint64 rows = 0;
            while (mdb_fetch_row(table))
                ++rows;
            // The name is copied into a QString here, because the catalog entry belongs to the
            // handle and goes away with mdb_close.
            out.insert(QString::fromUtf8(entry->object_name), rows);
            mdb_free_tabledef(table);
        }
    }
    mdb_close(mdb);
    // The variable is process-wide, so it is cleared to keep this file's code page from reaching
    // later code in the same run.
    qunsetenv("MDB_JET3_CHARSET");
    return out;
}

// Two Jet 4 files and, last, one Jet 3 file. damagedFilesLeaveNothing picks the page size by
// comparing with kGbk, so another Jet 3 sample would need a change there.
const QString kProject = u"jackcess-test2V2000.mdb"_s;
const QString kUnicode = u"jackcess-testUnicodeCompV2003.mdb"_s;
const QString kGbk = u"ucanaccess-charsetGBK.mdb"_s;

// Gives the eight bytes of a double in little-endian order whatever the host's byte order is, so
// it can be fed to access::readDouble.
QByteArray littleDouble(double value)
{
    quint64 bits;
    // memcpy takes the bit pattern without breaking the aliasing rules, as a pointer cast would.
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out(8, '\0');
    qToLittleEndian(bits, out.data());
    return out;
}

QByteArray little32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// Gives two bytes per UTF-16 unit, low byte first and with no marker in front: "М" (U+041C)
// becomes 1C 04. This is the uncompressed form of Jet 4 text, and also serves to search for such
// text in a raw file.
QByteArray utf16(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

/// The 12-byte head of a long value: the length with its kind flags, then the first row.
QByteArray longValueHead(quint32 lengthAndFlags, quint32 pgRow)
{
    // The two numbers take eight bytes and the zeros fill the head up to twelve. An inline value
    // follows directly after it.
    return little32(lengthAndFlags) + little32(pgRow) + QByteArray(4, '\0');
}

// Opens the store anew and collects the first column of each result row, in the order the query
// gives. A further selected column would be ignored.
QVariantList column(const QString& path, const QString& sql)
{
    SqliteDatabase file(path, SqliteDatabase::Mode::Existing);
    SqliteStatement select(file, sql);
    QVariantList out;
    while (select.step())
        out.append(select.column(0));
    return out;
}

QVariant scalar(const QString& path, const QString& sql)
{
    // value(0) on an empty list gives an invalid QVariant, so a query without rows fails the
    // comparison instead of reading out of range.
    return column(path, sql).value(0);
}

// Sets the code page and leaves the other import options at their defaults.
ImportOptions codePage(int page)
{
    ImportOptions options;
    options.codePage = page;
    return options;
}

} // namespace

// QtTest finds the tests as private slots and pairs "name" with "name_data" by spelling alone.
// Renaming one of a pair without the other separates a test from its rows.
class TestStoreImport : public QObject
{
    Q_OBJECT

private slots:
    // Value decoders on byte strings.
    void dateTimes_data();
    void dateTimes();
    void jet4Text_data();
    void jet4Text();
    void jet3Text_data();
    void jet3Text();
    void codePageOption_data();
    void codePageOption();
    void longValues_data();
    void longValues();
    void rtfMemoStaysByteForByte();
    void currencyAndGuid();

    // Which old table and column goes where.
    void planMatchesNamesWithoutCase();
    void planRefuses_data();
    void planRefuses();
    void otherTablesAvoidTakenNames();
    void mappingFileRefused_data();
    void mappingFileRefused();

    // Whole imports of the public Access files.
    void legacyValues_data();
    void legacyValues();
    void nullsAndLongValuesKept();
    void everyLatin1CharacterKept();
    void mappingOntoClients();
    void mappingKeepsExtrasAndYesNoWords();
    void accountsPasswords_data();
    void accountsPasswords();
    void realFilesImport_data();
    void realFilesImport();
    void realFileSummaries_data();
    void realFileSummaries();
    void decimalKeptExactly();
    void damagedFilesLeaveNothing_data();
    void damagedFilesLeaveNothing();
    void existingTargetIsRefused();
    void renameNeverReplaces();
    void commandLine_data();
    void commandLine();
};

void TestStoreImport::dateTimes_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("expected"); // "" when no date-time

    // The whole part counts days from 1899-12-30 and the fraction is the time of day, so 1.5 is
    // one day later at noon.
    QTest::newRow("epoch") << 0.0 << u"1899-12-30 00:00:00"_s;
    QTest::newRow("half a day") << 1.5 << u"1899-12-31 12:00:00"_s;
    // Before the epoch the day counts back, the time still runs forward.
    QTest::newRow("before epoch with time") << -1.25 << u"1899-12-29 06:00:00"_s;
    // The whole part is zero, so the day stays 1899-12-30 and the half is read as 12:00. Plain
    // addition to the epoch would give noon on the 29th.
    QTest::newRow("minus half a day") << -0.5 << u"1899-12-30 12:00:00"_s;
    QTest::newRow("year 1800") << -36522.75 << u"1800-01-01 18:00:00"_s;
    QTest::newRow("year 100") << -657434.0 << u"0100-01-01 00:00:00"_s;
    // 22:11:05 is 79,865 seconds, divided by the 86,400 of a day. The quotient is not exact in
    // binary, so the decoder has to round to the nearest second to get the 5 back.
    QTest::newRow("to the second") << 38751.0 + (22 * 3600 + 11 * 60 + 5) / 86400.0 << u"2006-02-03 22:11:05"_s;
    // The fraction is about 86,399.99999 seconds, which rounds to a full 86,400. The day has to
    // advance as well, or the time would come out as 24:00:00.
    QTest::newRow("rounds up to midnight") << 1.9999999999 << u"1900-01-01 00:00:00"_s;
    // The day number is worked out with QDate, so the expected date does not rest on a
    // hand-counted constant.
    QTest::newRow("after 2700") << double(QDate(1899, 12, 30).daysTo(QDate(2801, 7, 4))) + 0.75
                                << u"2801-07-04 18:00:00"_s;
    QTest::newRow("last second of 9999") << 2958465.0 + 86399.0 / 86400.0 << u"9999-12-31 23:59:59"_s;
    // Day 2958465 is 9999-12-31, so this is the first day past the range and gives no value.
    QTest::newRow("past 9999") << 2958466.0 << QString();
    // NaN and huge numbers have to be turned away before any conversion to an integer, which would
    // be undefined for them.
    QTest::newRow("not a number") << std::nan("") << QString();
    QTest::newRow("huge") << 1e300 << QString();
}

void TestStoreImport::dateTimes()
{
    QFETCH(double, days);
    QFETCH(QString, expected);
    const auto value = access::decodeDateTime(access::readDouble(littleDouble(days)));
    // Checks first that a value is present exactly when one is expected; the text is compared only
    // if there is one.
    QCOMPARE(value.has_value(), !expected.isEmpty());
    if (value)
        QCOMPARE(value->toString(u"yyyy-MM-dd HH:mm:ss"_s), expected);
}

void TestStoreImport::jet4Text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("uncompressed") << utf16(u"Мир ąę"_s) << u"Мир ąę"_s;
    // The bytes FF FE mark compressed text, where one byte stands for one character: E4 gives ä.
    // The literal is split because "\xFEabc" would be read as one long hex escape.
    QTest::newRow("compressed") << QByteArray("\xFF\xFE"
                                              "abc\xE4",
                                              6)
                                << u"abcä"_s;
    // A zero byte switches between one-byte and two-byte runs. Here "a" is followed by a switch,
    // 1C 04 as М, a switch back and "b". The length is given because the zeros would otherwise end
    // the string early.
    QTest::newRow("compressed, then two-byte, then compressed") << QByteArray("\xFF\xFE"
                                                                              "a\x00\x1C\x04\x00"
                                                                              "b",
                                                                              8)
                                                                << u"aМb"_s;
    // After the switch the bytes are 1C 04 1C: the first pair gives М and the lone last byte is
    // dropped without reading past the end.
    QTest::newRow("odd last byte of a two-byte run") << QByteArray("\xFF\xFE\x00\x1C\x04\x1C", 6) << u"М"_s;
    QTest::newRow("marker alone") << QByteArray("\xFF\xFE", 2) << QString();
}

void TestStoreImport::jet4Text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(access::decodeJet4Text(bytes), expected);
}

void TestStoreImport::jet3Text_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // The same bytes are decoded in two code pages to show that the page decides the letters: BF
    // is ż in 1250 and ¿ in 1252.
    const QByteArray polish("Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1 \xA3\x8C\x8F\xAF");
    QTest::newRow("cp1250 Polish letters") << 1250 << polish << u"Zażółć gęślą jaźń ŁŚŹŻ"_s;
    // Byte 8F has no letter in 1252 and comes out as the control character U+008F, so it is not
    // lost or replaced.
    QTest::newRow("the same bytes in cp1252") << 1252 << polish << u"Za¿ó³æ gêœl¹ jaŸñ £Œ\u008F¯"_s;
    QTest::newRow("GBK") << 936 << QByteArray("GBK\xB1\xE0\xC2\xEB") << u"GBK编码"_s;
}

void TestStoreImport::jet3Text()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const access::Jet3TextDecoder decoder(codePage);
    // Checked before decoding, so a code page the decoder cannot handle shows up as such and not
    // as wrong text.
    QVERIFY(decoder.isValid());
    QCOMPARE(decoder.decode(bytes), expected);
}

void TestStoreImport::codePageOption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::newRow("number") << u"1250"_s << 1250;
    QTest::newRow("cp") << u"CP1252"_s << 1252;
    QTest::newRow("windows-") << u"windows-1250"_s << 1250;
    QTest::newRow("GBK") << u"gbk"_s << 936;
    // Zero is the answer for text that names no known code page, and an empty string gives the
    // same.
    QTest::newRow("word") << u"polski"_s << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestStoreImport::codePageOption()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    QCOMPARE(access::Jet3TextDecoder::parseCodePage(text), page);
}

void TestStoreImport::longValues_data()
{
    QTest::addColumn<QByteArray>("field");
    // Refusal is told from success by isNull, so a row in this table cannot expect an empty value
    // that was read successfully.
    QTest::addColumn<QByteArray>("expected"); // null: the value is refused as damaged

    const QByteArray text = QByteArray("Ala ma kota. ").repeated(800); // 10,400 bytes
    const quint32 length = quint32(text.size());
    // The top bits of the length choose the kind: 0x80000000 means the bytes follow the head,
    // 0x40000000 that they fill one row elsewhere, and neither that they run over a chain of rows.
    QTest::newRow("inline") << longValueHead(0x80000000u | 5, 0) + "hello" << QByteArray("hello");
    // The head promises 9 bytes and 5 follow, so the value is refused rather than returned short.
    QTest::newRow("inline, cut") << longValueHead(0x80000000u | 9, 0) + "hello" << QByteArray();
    // The row at 0x0A01 is longer than the value, so the stated length has to cut off its trailing
    // bytes.
    QTest::newRow("one row") << longValueHead(0x40000000u | length, 0x0A01) << text;
    // The row holds 10,425 bytes with its trailing part, still fewer than the 10,500 stated. The
    // added 100 must stay above those 25 extra bytes for the row to be too short.
    QTest::newRow("one row shorter than stated") << longValueHead(0x40000000u | (length + 100), 0x0A01) << QByteArray();
    // Rows 0x0B01 → 0x0C02 → 0x0D03, each starting with the next one's address.
    QTest::newRow("three pages") << longValueHead(length, 0x0B01) << text;
    // The three rows hold 10,400 bytes together and the last one names no successor, so the stated
    // 10,500 cannot be reached.
    QTest::newRow("chain cut short") << longValueHead(length + 100, 0x0B01) << QByteArray();
    // Rows 0x0E01 and 0x0E02 point at each other with 100 bytes each. Going round 104 times would
    // yield exactly the 10,400 bytes stated, so the length alone cannot reveal the loop; the
    // reader has to notice it.
    QTest::newRow("chain in a loop") << longValueHead(length, 0x0E01) << QByteArray();
    // No row has this address, so the row callback throws, and the error must reach the caller of
    // readLongValue.
    QTest::newRow("page that cannot be read") << longValueHead(0x40000000u | 3, 0x7F01) << QByteArray();
    QTest::newRow("head too short") << QByteArray(8, '\0') << QByteArray();
}

void TestStoreImport::longValues()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, expected);
    // Must stay the same text as in longValues_data, since the expected values are built from that
    // one.
    const QByteArray text = QByteArray("Ala ma kota. ").repeated(800);
    // Rows of a chain begin with the four-byte address of the next row, and zero ends the chain.
    // The split is 4,000 + 4,000 + 2,400 bytes. The single row 0x0A01 has no such address in
    // front.
    const QHash<quint32, QByteArray> rows{
        {0x0A01, text + "trailing bytes of the row"},      {0x0B01, little32(0x0C02) + text.left(4000)},
        {0x0C02, little32(0x0D03) + text.mid(4000, 4000)}, {0x0D03, little32(0) + text.mid(8000)},
        {0x0E01, little32(0x0E02) + text.left(100)},       {0x0E02, little32(0x0E01) + text.left(100)},
    };
    // Takes the place of reading pages from a file: it gives the row for an address, or throws
    // DataError for one that is not in the table.
    const access::LongValueRows read = [&](quint32 pgRow) {
        if (!rows.contains(pgRow))
            throw data::DataError(u"no such page"_s);
        return rows.value(pgRow);
    };
    if (expected.isNull()) {
        QVERIFY_THROWS_EXCEPTION(data::DataError, access::readLongValue(field, read));
    } else {
        QCOMPARE(access::readLongValue(field, read), expected);
    }
}

void TestStoreImport::rtfMemoStaysByteForByte()
{
    // A rich-text description kept as a compressed Jet 4 memo over two pages.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}}\\f0\\fs16 Zg\\'b3oszenie "
                           "\\'9cwiadczenia\\par\\pard\\tab C:\\\\dane\\\\} " +
                           QByteArray("x").repeated(5000) + "}";
    // The text is plain ASCII without zero bytes, so after the marker the decoder stays in
    // one-byte mode to the end. Backslashes and escapes such as \'b3 must pass as ordinary
    // characters.
    const QByteArray stored = QByteArray("\xFF\xFE", 2) + rtf;
    // The marker is part of the stored value, so it is counted in the stated length and appears in
    // the first row only. Decoding has to wait until the rows are joined.
    const QHash<quint32, QByteArray> rows{{0x0101, little32(0x0202) + stored.left(3000)},
                                          {0x0202, little32(0) + stored.mid(3000)}};
    const QByteArray field = longValueHead(quint32(stored.size()), 0x0101);
    const QByteArray content = access::readLongValue(field, [&](quint32 pgRow) { return rows.value(pgRow); });
    QCOMPARE(access::decodeJet4Text(content).toUtf8(), rtf);
}

void TestStoreImport::currencyAndGuid()
{
    QByteArray money(8, '\0');
    // Currency is a 64-bit integer of ten-thousandths, so -1234567891 stands for -123456.7891.
    qToLittleEndian(qint64(-1234567891), money.data());
    QCOMPARE(access::decodeCurrency(money), -123456.7891);
    // The first three groups are stored low byte first, so 78563412 reads as 12345678 and BC9A as
    // 9ABC. The last eight bytes are in reading order.
    const QByteArray guid = QByteArray::fromHex("78563412BC9AF0DE0123456789ABCDEF");
    QCOMPARE(access::decodeGuid(guid), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}"_s);
}

void TestStoreImport::planMatchesNamesWithoutCase()
{
    using T = access::ColumnType;
    // The old names differ from the store's in case only, Opiekun has no store column of that
    // name, and Faktury has no store table. The closing number of each entry is the row count
    // stated by the file.
    const QList<SourceTableInfo> sources{
        {u"KLIENCI"_s, {{u"LP"_s, T::Long}, {u"pelna_NAZWA"_s, T::Text}, {u"Opiekun"_s, T::Text}}, 3},
        {u"Faktury"_s, {{u"Nr"_s, T::Long}, {u"Kwota"_s, T::Currency}}, 2},
    };
    const ImportPlan plan = planImport(sources, {});
    const auto clients = std::find_if(plan.tables.begin(), plan.tables.end(),
                                      [](const TablePlan& t) { return t.target == u"klienci"_s; });
    QVERIFY(clients != plan.tables.end());
    QCOMPARE(clients->source, u"KLIENCI"_s);
    QCOMPARE(clients->statedRows, 3);
    QStringList targets;
    for (const ColumnPlan& c : clients->columns)
        targets << c.target;
    // Matched columns take the store's spelling, while an extra column keeps its old name and is
    // still carried over.
    QCOMPARE(targets, (QStringList{u"lp"_s, u"Pelna_nazwa"_s, u"Opiekun"_s}));
    QCOMPARE(clients->extraColumns, QStringList{u"Opiekun"_s});
    QVERIFY(clients->missingColumns.contains(u"Nip"_s));
    QVERIFY(!clients->missingColumns.contains(u"lp"_s));

    const auto tasks = std::find_if(plan.tables.begin(), plan.tables.end(),
                                    [](const TablePlan& t) { return t.target == u"lista_zadan"_s; });
    QVERIFY(tasks->source.isEmpty()); // created empty
    // Old tables without a place in the store come after the store's own tables, under their own
    // names and with storeTable false.
    QCOMPARE(plan.tables.last().target, u"Faktury"_s);
    QVERIFY(!plan.tables.last().storeTable);
    QCOMPARE(plan.tables.last().columns.size(), 2);
    QCOMPARE(nearestSqlType(plan.tables.last().columns[1].type), u"NUMERIC"_s);
}

void TestStoreImport::planRefuses_data()
{
    QTest::addColumn<QString>("mappingJson");
    QTest::addColumn<QString>("says");

    QTest::newRow("absent old table") << uR"({"tables": {"Brak": {"table": "klienci"}}})"_s << u"nie ma tabeli Brak"_s;
    QTest::newRow("not a store table") << uR"({"tables": {"Firmy": {"table": "firmy"}}})"_s
                                       << u"firmy nie jest tabelą"_s;
    QTest::newRow("absent old column") << uR"({"tables": {"Firmy": {"table": "klienci", "columns": {"X": "Nip"}}}})"_s
                                       << u"nie ma kolumny X"_s;
    QTest::newRow("absent store column")
        << uR"({"tables": {"Firmy": {"table": "klienci", "columns": {"Nazwa": "nazwa"}}}})"_s
        << u"klienci nie ma kolumny nazwa"_s;
    // Firmy is mapped onto the employees' table, which the old pracownicy already reaches by its
    // own name. The clash between mapping and name matching has to be found, not just one between
    // two mappings.
    QTest::newRow("two old tables onto one")
        << uR"({"tables": {"Firmy": {"table": "Pracownicy"}}})"_s << u"dwa źródła"_s;
    // Nazwa is mapped to Nip while the old NIP column matches Nip by name, so two sources meet in
    // one column.
    QTest::newRow("two old columns onto one")
        << uR"({"tables": {"Firmy": {"table": "klienci", "columns": {"Nazwa": "Nip"}}}})"_s << u"dwa źródła"_s;
}

void TestStoreImport::planRefuses()
{
    QFETCH(QString, mappingJson);
    QFETCH(QString, says);
    using T = access::ColumnType;
    const QList<SourceTableInfo> sources{
        {u"Firmy"_s, {{u"Id"_s, T::Long}, {u"Nazwa"_s, T::Text}, {u"NIP"_s, T::Text}}, 1},
        {u"pracownicy"_s, {{u"lp"_s, T::Long}}, 1},
    };
    // The mapping goes through a real file, so loading and planning are checked together; the
    // error may come from either step.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"mapa.json"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(mappingJson.toUtf8());
    file.close();
    // errorOf gives the text of the error raised inside the lambda; the import tests below take an
    // empty text to mean success.
    const QString message = errorOf([&] { planImport(sources, ImportMapping::load(path)); });
    QVERIFY2(message.contains(says), qPrintable(message));
}

void TestStoreImport::otherTablesAvoidTakenNames()
{
    // The search indexes and the tables SQLite keeps for them are taken by exact name only.
    const QList<std::pair<QString, QString>> cases{
        {u"sqlite_dane"_s, u"stara_sqlite_dane"_s},
        {u"ix_klienci_lp"_s, u"ix_klienci_lp_2"_s},
        {u"klienci_fts"_s, u"klienci_fts_2"_s},
        {u"LISTA_ZADAN_FTS_DATA"_s, u"LISTA_ZADAN_FTS_DATA_2"_s},
        {u"oferty_fts_config"_s, u"oferty_fts_config_2"_s},
        {u"klienci_fts_archiwum"_s, u"klienci_fts_archiwum"_s},
    };
    QList<SourceTableInfo> sources;
    for (const auto& [name, target] : cases)
        sources.append({name, {{u"a"_s, access::ColumnType::Text}}, 0});
    const ImportPlan plan = planImport(sources, {});
    // The old tables follow the store's own in the order they were given, so the last cases.size()
    // entries line up with the cases.
    const qsizetype first = plan.tables.size() - cases.size();
    for (qsizetype i = 0; i < cases.size(); ++i)
        QCOMPARE(plan.tables.at(first + i).target, cases[i].second);
    // One note for each renamed table: the last of the six cases keeps its name, which leaves
    // five.
    QCOMPARE(plan.notes.size(), cases.size() - 1);
    QVERIFY2(plan.notes.contains(u"tabela klienci_fts zapisana jako klienci_fts_2 (nazwa zajęta)"_s),
             qPrintable(plan.notes.join(u'\n')));
}

void TestStoreImport::mappingFileRefused_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("says");
    QTest::newRow("not JSON") << QByteArray("{tables:") << u"błąd JSON"_s;
    QTest::newRow("no tables") << QByteArray(R"({"tabele": {}})") << u"{\"tables\""_s;
    QTest::newRow("table not an object") << QByteArray(R"({"tables": {"A": "klienci"}})") << u"tabela A"_s;
    QTest::newRow("unknown key") << QByteArray(R"({"tables": {"A": {"table": "klienci", "kolumny": {}}}})")
                                 << u"nieznany klucz \"kolumny\""_s;
    QTest::newRow("column not a name") << QByteArray(R"({"tables": {"A": {"table": "klienci", "columns": {"x": 1}}}})")
                                       << u"kolumna x"_s;
}

void TestStoreImport::mappingFileRefused()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"mapa.json"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    const QString message = errorOf([&] { ImportMapping::load(path); });
    // The message must name the mapping file as well as the cause, so the user knows which file to
    // correct.
    QVERIFY2(message.contains(says) && message.contains(path), qPrintable(message));
}

void TestStoreImport::legacyValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");

    // The argument is put into the query as it stands, so it may be an expression such as
    // length(...) as well as a column name.
    const auto project = [](const char* column) {
        return u"SELECT %1 FROM MSP_PROJECTS WHERE PROJ_ID = 1"_s.arg(QString::fromLatin1(column));
    };
    QTest::newRow("long") << kProject << 1250 << project("PROJ_ID") << QVariant(qint64(1));
    QTest::newRow("text") << kProject << 1250 << project("PROJ_NAME") << QVariant(u"Project1"_s);
    // Code page 1250 is passed on purpose: there byte A3 is Ł, so getting £ shows that the option
    // does not touch Jet 4 text.
    QTest::newRow("pound sign") << kProject << 1250 << project("PROJ_OPT_CURRENCY_SYMBOL") << QVariant(u"£"_s);
    QTest::newRow("date-time") << kProject << 1250 << project("PROJ_LAST_SAVED") << QVariant(u"2006-02-03 22:11:00"_s);
    QTest::newRow("date-time, seconds") << kProject << 1250 << project("PROJ_CREATION_DATE_EX")
                                        << QVariant(u"2006-02-03 22:11:05"_s);
    QTest::newRow("boolean") << kProject << 1250 << project("PROJ_OPT_CALC_ACT_COSTS") << QVariant(qint64(1));
    QTest::newRow("backslashes") << kProject << 1250 << project("PROJ_DATA_SOURCE")
                                 << QVariant(u"Z:\\temp\\Project1.mpd"_s);
    // The cast makes length count bytes instead of characters.
    QTest::newRow("memo length") << kProject << 1250 << project("length(CAST(PROJ_PROP_AUTHOR AS BLOB))")
                                 << QVariant(qint64(348));
    QTest::newRow("memo start") << kProject << 1250 << project("substr(PROJ_PROP_AUTHOR, 1, 32)")
                                << QVariant(u"Jon Iles this is a a vawesrasoih"_s);
    QTest::newRow("integer") << kProject << 1250 << project("PROJ_OPT_MINUTES_PER_DAY") << QVariant(qint64(480));

    // Table is an SQL keyword, so the name works only in quotes.
    const auto unicode = [](int id) { return u"SELECT \"Unicode\" FROM \"Table\" WHERE ID = %1"_s.arg(id); };
    QTest::newRow("compressed Latin") << kUnicode << 1250 << unicode(2) << QVariant(u"ääkkösiä"_s);
    QTest::newRow("Cyrillic") << kUnicode << 1250 << unicode(3) << QVariant(u"Мир"_s);
    // Kept as the file has it: ό and ύ with oxia (U+1F79, U+1F7B), not their normalised forms.
    QTest::newRow("Greek") << kUnicode << 1250 << unicode(4) << QVariant(u"ϰαὶ τ\u1F79τ' ἐγὼ Κ\u1F7Bϰλωπα"_s);
    QTest::newRow("Japanese") << kUnicode << 1250 << unicode(5) << QVariant(u"漢字仮名交じり文"_s);
    QTest::newRow("umlaut") << kUnicode << 1250 << unicode(7) << QVariant(u"ümlaut"_s);
    // The joined list shows missing, doubled and reordered rows in one comparison.
    QTest::newRow("every row") << kUnicode << 1250 << u"SELECT group_concat(ID) FROM \"Table\""_s
                               << QVariant(u"1,2,3,4,5,6,7,8"_s);

    QTest::newRow("GBK text") << kGbk << 936 << u"SELECT field1 FROM table1 WHERE ID = 2"_s << QVariant(u"GBK编码"_s);
}

void TestStoreImport::legacyValues()
{
    QFETCH(QString, file);
    QFETCH(int, codePage);
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    QTemporaryDir dir;
    const QString store = dir.filePath(u"nowa.db"_s);
    // The fetched variable codePage hides the helper function of the same name, so the call needs
    // the leading "::".
    importAccessStore(legacy(file), store, ::codePage(codePage));
    QCOMPARE(scalar(store, sql), expected);
}

void TestStoreImport::nullsAndLongValuesKept()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(u"nowa.db"_s);
    importAccessStore(legacy(kProject), store, {});

    // IS NOT NULL gives 0 or 1, so the sum over the columns counts the filled fields in the row:
    // 60 of 74, with 14 left as NULL. An empty string stored in place of a NULL would raise the
    // sum.
    QStringList notNull;
    for (const QVariant& name : column(store, u"SELECT name FROM pragma_table_info('MSP_PROJECTS')"_s))
        notNull << u"(\"%1\" IS NOT NULL)"_s.arg(name.toString());
    QCOMPARE(notNull.size(), 74); // as many as the table's definition has
    QCOMPARE(scalar(store, u"SELECT %1 FROM MSP_PROJECTS"_s.arg(notNull.join(u" + "_s))), QVariant(qint64(60)));
    // The embedded Word document, read over its chain of pages.
    QCOMPARE(scalar(store, u"SELECT length(RESERVED_BINARY_DATA) FROM MSP_PROJECTS"_s), QVariant(qint64(22970)));
    // instr compares bytes only when both arguments are blobs, hence the cast of the searched
    // text.
    QVERIFY(scalar(store, u"SELECT instr(RESERVED_BINARY_DATA, CAST('Word.Document.8' AS BLOB)) FROM MSP_PROJECTS"_s)
                .toLongLong() > 0);
}

void TestStoreImport::everyLatin1CharacterKept()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(u"nowa.db"_s);
    importAccessStore(legacy(kUnicode), store, {});
    QString expected;
    // The row holds U+0001 to U+00FF, 255 characters with the control characters among them. Zero
    // is left out.
    for (char16_t c = 1; c <= 0xFF; ++c)
        expected.append(QChar(c));
    QCOMPARE(scalar(store, u"SELECT \"Unicode\" FROM \"Table\" WHERE ID = 8"_s).toString(), expected);
    QCOMPARE(scalar(store, u"SELECT instr(\"Unicode\", '¥') > 0 FROM \"Table\" WHERE ID = 6"_s), QVariant(qint64(1)));
}

void TestStoreImport::mappingOntoClients()
{
    QTemporaryDir dir;
    const QString mapping = dir.filePath(u"mapa.json"_s);
    QFile file(mapping);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"tables": {"Table": {"table": "klienci", "columns": {"ID": "lp", "Unicode": "Pelna_nazwa"}}}})");
    file.close();
    ImportOptions options;
    options.mappingFile = mapping;
    // The target is a SQLite store although its name ends in .mdb: the extension does not decide
    // the format.
    const QString store = dir.filePath(u"baza_access.mdb"_s);
    const ImportSummary summary = importAccessStore(legacy(kUnicode), store, options);

    QVariantList lps;
    for (qint64 lp = 1; lp <= 8; ++lp)
        lps << lp;
    QCOMPARE(column(store, u"SELECT lp FROM klienci ORDER BY lp"_s), lps);
    QCOMPARE(scalar(store, u"SELECT Pelna_nazwa FROM klienci WHERE lp = 3"_s), QVariant(u"Мир"_s));
    // The next client the program adds continues after the kept numbers.
    QCOMPARE(scalar(store, u"SELECT seq FROM sqlite_sequence WHERE name = 'klienci'"_s), QVariant(qint64(8)));
    QCOMPARE(scalar(store, u"SELECT COUNT(*) FROM lista_zadan"_s), QVariant(qint64(0)));
    // A mapped table goes into its target and must not appear a second time under its old name.
    QCOMPARE(scalar(store, u"SELECT COUNT(*) FROM sqlite_master WHERE name = 'Table'"_s), QVariant(qint64(0)));

    const QString text = summaryText(summary);
    QVERIFY2(text.contains(u"klienci ← Table: 8"_s), qPrintable(text));
    QVERIFY2(text.contains(u"(pozostają puste) – klienci: Skrocona_nazwa, Nip"_s), qPrintable(text));
    QVERIFY2(text.contains(u"utworzone puste): uprawnienia, Slowniki, pracownicy"_s), qPrintable(text));
}

void TestStoreImport::mappingKeepsExtrasAndYesNoWords()
{
    QTemporaryDir dir;
    const QString mapping = dir.filePath(u"mapa.json"_s);
    QFile file(mapping);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The mapping's spelling differs in case from both the old file and the store, as in
    // "msp_projects" and "LP", so both sides have to be matched without regard to case.
    file.write(R"({"tables": {"msp_projects": {"table": "Klienci", "columns": {
        "PROJ_ID": "LP", "PROJ_NAME": "pelna_nazwa", "PROJ_OPT_CALC_ACT_COSTS": "Dostawca",
        "PROJ_PROP_AUTHOR": "uwagi", "PROJ_LAST_SAVED": "Dt"}}}})");
    file.close();
    ImportOptions options;
    options.mappingFile = mapping;
    const QString store = dir.filePath(u"nowa.db"_s);
    const QString text = summaryText(importAccessStore(legacy(kProject), store, options));

    const auto client = [&](const QString& expression) {
        return scalar(store, u"SELECT %1 FROM klienci WHERE lp = 1"_s.arg(expression));
    };
    QCOMPARE(client(u"Pelna_nazwa"_s), QVariant(u"Project1"_s));
    QCOMPARE(client(u"Dostawca"_s), QVariant(u"Tak"_s)); // a yes/no field into a "Tak"/"Nie" column
    QCOMPARE(client(u"length(uwagi)"_s), QVariant(qint64(348)));
    QCOMPARE(client(u"dt"_s), QVariant(u"2006-02-03 22:11:00"_s));
    // PROJ_DATA_SOURCE is not in the mapping, so it was added to klienci as an extra column under
    // its old name.
    QCOMPARE(client(u"PROJ_DATA_SOURCE"_s), QVariant(u"Z:\\temp\\Project1.mpd"_s));
    QCOMPARE(client(u"length(RESERVED_BINARY_DATA)"_s), QVariant(qint64(22970)));
    // An extra numeric column keeps a numeric type in the new table and is not turned into text.
    QCOMPARE(client(u"typeof(PROJ_OPT_DEF_OVT_RATE)"_s), QVariant(u"real"_s));
    QVERIFY2(text.contains(u"bez zmian – klienci: PROJ_PROP_CATEGORY"_s) && text.contains(u"PROJ_DATA_SOURCE"_s),
             qPrintable(text));
}

void TestStoreImport::accountsPasswords_data()
{
    QTest::addColumn<bool>("hash");
    QTest::newRow("hashed, by default") << true;
    QTest::newRow("--keep-plain-passwords: plain, as the old store kept it") << false;
}

void TestStoreImport::accountsPasswords()
{
    QFETCH(bool, hash);
    QTemporaryDir dir;
    const QString mapping = dir.filePath(u"mapa.json"_s);
    QFile file(mapping);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"tables": {"table1": {"table": "uprawnienia", "columns": {"ID": "lp", "field1": "haslo"}}}})");
    file.close();
    ImportOptions options;
    options.codePage = 936;
    options.mappingFile = mapping;
    // The option is left alone in the other case, so that row checks the default itself and not a
    // value set by the test.
    if (!hash)
        options.hashPasswords = false; // what --keep-plain-passwords sets; hashing is the default
    const QString store = dir.filePath(u"nowa.db"_s);
    importAccessStore(legacy(kGbk), store, options);

    const QString stored = scalar(store, u"SELECT haslo FROM uprawnienia WHERE lp = 2"_s).toString();
    // The two states are opposites: a hashed entry is recognised as a hash and needs no new one, a
    // plain entry is stored unchanged and is reported as needing one.
    QCOMPARE(data::isPasswordHash(stored), hash);
    QCOMPARE(data::needsNewPasswordHash(stored), !hash);
    QCOMPARE(stored == u"GBK编码"_s, !hash);
    // The right password is accepted in both stored forms. The wrong one is the beginning of the
    // right one, so a comparison that stops early would show.
    QVERIFY(data::verifyPassword(u"GBK编码"_s, stored));
    QVERIFY(!data::verifyPassword(u"GBK"_s, stored));
}

// Public Access files people really used: stale row counts in table headers, Jet 3 headers that
// name their code page, Decimal columns, Access 2007 saved as .mdb.
void TestStoreImport::realFilesImport_data()
{
    QTest::addColumn<QString>("file");
    const QDir folder(accessReal(QString()));
    const QStringList files = folder.entryList({u"*.mdb"_s}, QDir::Files, QDir::Name);
    // The exact count makes a missing or half-copied folder fail here, instead of quietly testing
    // fewer files. Adding a sample means raising this number.
    QVERIFY2(files.size() == 37, qPrintable(folder.path()));
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void TestStoreImport::realFilesImport()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString store = dir.filePath(u"nowa.db"_s);
    if (file == u"SVK_mgtu__base.mdb"_s) { // Access 2007 saved under .mdb
        const QString message = errorOf([&] { importAccessStore(accessReal(file), store, {}); });
        QVERIFY2(message.contains(u"Access 2007"_s), qPrintable(message));
        // Hidden files are listed too, so a temporary file under a dotted name would also be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    ImportSummary summary;
    const QString message = errorOf([&] { summary = importAccessStore(accessReal(file), store, {}); });
    QVERIFY2(message.isEmpty(), qPrintable(message));

    QMap<QString, qint64> imported;
    for (const TableReport& table : std::as_const(summary.tables)) {
        // An empty source marks a store table created empty, which has no counterpart in the old
        // file.
        if (table.source.isEmpty())
            continue;
        imported.insert(table.source, table.rows);
        // The reported number is checked against the rows really in the new table before it is
        // used for the comparison with libmdb.
        QCOMPARE(scalar(store, u"SELECT count(*) FROM \"%1\""_s.arg(table.target)).toLongLong(), table.rows);
    }
    // Comparing whole maps catches a missing or surplus table as well as a wrong count. The page
    // the importer settled on is handed over so that Jet 3 names are spelled the same on both
    // sides.
    QCOMPARE(imported, rowsByLibmdb(accessReal(file), summary.codePage));
}

void TestStoreImport::realFileSummaries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("says");
    // The bracket is rows found minus rows stated: 10 against 3 gives +7, and 4 against 6 in the
    // next entry gives -2.
    QTest::newRow("counts stated too low") << u"Pensjonat__baza.mdb"_s
                                           << QStringList{u"Pokoje: 10 wierszy, nagłówek podaje 3 (+7)"_s,
                                                          u"Rezerwacje: 8 wierszy, nagłówek podaje 6 (+2)"_s};
    QTest::newRow("count stated too high") << u"psc-serwex-63872__bbb.mdb"_s
                                           << QStringList{u"users: 4 wierszy, nagłówek podaje 6 (-2)"_s,
                                                          u"Strona kodowa tekstu: 1252 (podana w nagłówku pliku)"_s};
    QTest::newRow("zero stated") << u"anqing__snitz2000.mdb"_s
                                 << QStringList{u"FORUM_ONLINE: 1 wierszy, nagłówek podaje 0 (+1)"_s};
    // A file that names no page is read with 1250, and the summary has to say so, because the user
    // may need to choose another.
    QTest::newRow("no code page in the header") << u"psc-smozgur-4749__data.mdb"_s
                                                << QStringList{u"Strona kodowa tekstu: 1250 (nagłówek pliku jej "
                                                               u"nie podaje"_s};
}

void TestStoreImport::realFileSummaries()
{
    QFETCH(QString, file);
    QFETCH(QStringList, says);
    QTemporaryDir dir;
    const QString text = summaryText(importAccessStore(accessReal(file), dir.filePath(u"nowa.db"_s), {}));
    for (const QString& part : says)
        QVERIFY2(text.contains(part), qPrintable(text));
}

// The German Northwind names code page 1252 in its header: "Luleå", not "Luleĺ" as 1250 reads it.
// A Decimal of more digits than a double holds is kept digit for digit.
void TestStoreImport::decimalKeptExactly()
{
    QTemporaryDir dir;
    const QString northwind = dir.filePath(u"nwind.db"_s);
    importAccessStore(accessReal(u"mdbtestdata__nwind.mdb"_s), northwind, {});
    QCOMPARE(scalar(northwind, u"SELECT count(*) FROM Customers WHERE City = 'Luleå'"_s).toInt(), 1);

    QFile original(accessReal(u"jackcess__fixedNumericTestV2000.mdb"_s));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    // A row's Decimal 4 and then -1: a sign byte, then four 32-bit words, the highest first.
    const QByteArray four = QByteArray(13, '\0') + QByteArray("\x04\0\0\0", 4);
    const QByteArray minusOne = QByteArray("\x80", 1) + QByteArray(12, '\0') + QByteArray("\x01\0\0\0", 4);
    const qsizetype at = bytes.indexOf(four + minusOne);
    QVERIFY(at > 0);
    // Writes over the four words and leaves the sign byte and the file's length alone. The words
    // are 0, 0x000A364C, 0x98227EAA and 0x6ADCBAC0, highest first, which together give
    // 12345678901234567890123456.
    bytes.replace(at + 1, 16, QByteArray::fromHex("000000004c360a00aa7e2298c0badc6a"));
    const QString old = dir.filePath(u"liczby.mdb"_s);
    QFile copy(old);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();
    const QString store = dir.filePath(u"liczby.db"_s);
    importAccessStore(old, store, {});
    QCOMPARE(scalar(store, u"SELECT col5 FROM test"_s).toString(), u"12345678901234567890123456"_s);
    // Twenty-six digits do not fit a double, so the value has to be kept as text; as a number
    // SQLite would round it.
    QCOMPARE(scalar(store, u"SELECT typeof(col5) FROM test"_s).toString(), u"text"_s);
    // The neighbouring value is still -1, so the patch changed nothing beyond its own field.
    QCOMPARE(scalar(store, u"SELECT col6 FROM test"_s).toString(), u"-1"_s);
}

void TestStoreImport::damagedFilesLeaveNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("keepBytes");     // > 0: the copy is cut to this length
    QTest::addColumn<QByteArray>("marker"); // otherwise the page holding these bytes is wiped

    QTest::newRow("Jet 4, half") << kProject << 131072 << QByteArray();
    // 150,000 bytes are 36 pages of 4,096 and 2,544 bytes of the next, so the copy ends within a
    // page. The other two cuts fall on page borders: 32 pages of 4,096 and 30 of 2,048.
    QTest::newRow("Jet 4, inside a page") << kUnicode << 150000 << QByteArray();
    QTest::newRow("Jet 3, last pages") << kGbk << 61440 << QByteArray();
    // The marker has to be in the form the file stores: two bytes per character here, one byte for
    // compressed Jet 4 text and for Jet 3.
    QTest::newRow("Jet 4, rows wiped") << kProject << 0 << utf16(u"Z:\\temp"_s);
    QTest::newRow("Jet 4, memo page wiped") << kProject << 0 << utf16(u"Jon Iles"_s);
    QTest::newRow("Jet 4, OLE page wiped") << kProject << 0 << QByteArray("Word.Document.8");
    QTest::newRow("compressed text, rows wiped") << kUnicode << 0 << QByteArray("only ascii chars");
    QTest::newRow("Jet 3, rows wiped") << kGbk << 0 << QByteArray("GBK\xB1\xE0\xC2\xEB");
}

void TestStoreImport::damagedFilesLeaveNothing()
{
    QFETCH(QString, file);
    QFETCH(int, keepBytes);
    QFETCH(QByteArray, marker);
    QFile original(legacy(file));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    if (keepBytes > 0) {
        bytes.truncate(keepBytes);
    } else {
        const qsizetype page = file == kGbk ? 2048 : 4096;
        const qsizetype at = bytes.indexOf(marker);
        QVERIFY(at > 0);
        // Integer division finds the start of the page: offset 10,000 with 4,096-byte pages gives
        // 2 × 4,096 = 8,192.
        const qsizetype start = at / page * page;
        // As many zeros go in as bytes come out, so the pages after this one stay in place and the
        // damage is confined to one page.
        bytes.replace(start, page, QByteArray(page, '\0'));
    }
    QTemporaryDir dir;
    const QString old = dir.filePath(u"stara.mdb"_s);
    QFile copy(old);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();

    const QString message = errorOf([&] { importAccessStore(old, dir.filePath(u"nowa.db"_s), codePage(936)); });
    // The damage is noticed at different points depending on the case, so any of the three
    // wordings will do.
    QVERIFY2(message.contains(u"uszkodz"_s) || message.contains(u"obcięty"_s) || message.contains(u"odczytać"_s),
             qPrintable(message));
    // The source copy must be the only file left: neither a partial store nor a working file may
    // remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"stara.mdb"_s});
}

void TestStoreImport::existingTargetIsRefused()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(u"nowa.db"_s);
    importAccessStore(legacy(kUnicode), store, {});
    // Keeps the bytes of the first store, so that any later change to it shows, not just its
    // replacement.
    const QByteArray before = [&] {
        QFile f(store);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The second import uses a different source, so overwriting the target would change its
    // contents.
    const QString message = errorOf([&] { importAccessStore(legacy(kProject), store, {}); });
    QVERIFY2(message.contains(u"już istnieje"_s), qPrintable(message));
    QFile after(store);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"nowa.db"_s});
}

void TestStoreImport::renameNeverReplaces()
{
    // A NEW that appears while the import runs is not overwritten either.
    QTemporaryDir dir;
    const QString from = dir.filePath(u"tymczasowa"_s);
    const QString to = dir.filePath(u"nowa.db"_s);
    // The file object ends with each pass, which closes it and puts the text on disk before the
    // rename is tried.
    for (const auto& [path, text] : {std::pair{from, QByteArray("import")}, std::pair{to, QByteArray("czyjaś baza")}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString why;
    QVERIFY(!renameNoReplace(from, to, &why));
    QVERIFY(!why.isEmpty());
    QFile target(to);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("czyjaś baza"));
    // A refused rename has to leave the source where it was, or the finished import would be lost.
    QVERIFY(QFile::exists(from));

    // With the target gone the same call succeeds, which shows that the refusal came from the
    // existing file.
    QVERIFY(QFile::remove(to));
    QVERIFY(renameNoReplace(from, to, &why));
    QVERIFY(!QFile::exists(from));
}

void TestStoreImport::commandLine_data()
{
    QTest::addColumn<QStringList>("args"); // "NEW" stands for a path in a fresh folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("created");

    QTest::newRow("import") << QStringList{u"import"_s, legacy(kUnicode), u"NEW"_s} << 0 << u"wiersze: 8"_s << true;
    QTest::newRow("GBK") << QStringList{u"import"_s, legacy(kGbk), u"NEW"_s, u"--code-page"_s, u"GBK"_s} << 0
                         << u"table1: 1"_s << true;
    QTest::newRow("unknown code page") << QStringList{u"import"_s, legacy(kGbk), u"NEW"_s, u"--code-page"_s, u"xyz"_s}
                                       << 1 << u"Nieznana strona kodowa"_s << false;
    QTest::newRow("no new file") << QStringList{u"import"_s, legacy(kGbk)} << 1 << u"Nie podano pliku nowej"_s << false;
    // The option is still accepted and ends like a plain import, since hashing is the default
    // anyway.
    QTest::newRow("--hash-passwords, as older scripts give it")
        << QStringList{u"import"_s, legacy(kUnicode), u"NEW"_s, u"--hash-passwords"_s} << 0 << u"wiersze: 8"_s << true;
    QTest::newRow("both password options")
        << QStringList{u"import"_s, legacy(kUnicode), u"NEW"_s, u"--hash-passwords"_s, u"--keep-plain-passwords"_s} << 1
        << u"nie można łączyć"_s << false;
    QTest::newRow("not an Access file") << QStringList{u"import"_s, legacy(u"README.md"_s), u"NEW"_s} << 1
                                        << u"nie jest bazą danych Microsoft Access"_s << false;
}

void TestStoreImport::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(bool, created);
    QTemporaryDir dir;
    const QString store = dir.filePath(u"nowa.db"_s);
    // The anchors limit the replacement to an argument that is exactly NEW, so a path containing
    // those letters is left alone.
    args.replaceInStrings(QRegularExpression(u"^NEW$"_s), store);
    QProcess process;
    process.start(QString::fromUtf8(TARN_STORE_EXE), args);
    // Returns false when the program does not finish within 60 seconds, and also when it could not
    // be started.
    QVERIFY(process.waitForFinished(60000));
    // The two streams are joined, so the test does not fix which of them carries a message.
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(output.contains(says), qPrintable(output));
    QVERIFY2(!output.contains(u"\r"_s), "no progress lines when the output is not a terminal");
    // In the refused cases this checks that no store was left at the path; in the others, that it
    // was really written.
    QCOMPARE(QFile::exists(store), created);
}

// Runs the tests without a GUI application, so no display is needed. The class is declared in a
// .cpp file, so its moc output has to be included below for Q_OBJECT to link.
QTEST_GUILESS_MAIN(TestStoreImport)
#include "tst_store_import.moc"
