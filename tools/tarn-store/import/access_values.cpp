/*
 * Turns the raw bytes of Jet fields into numbers, dates, GUIDs, text and long values. Fixed-size
 * numbers go through one length-checked little-endian helper, and input too short for a number,
 * GUID or long value throws DataError, while an unusable date comes back empty. Jet 4 text is
 * unpacked by a free function; Jet 3 text needs a decoder object whose constructor settles on a
 * table or a converter that decode() then only reads. Long values are gathered through the
 * caller's row callback, so page access stays outside this code.
 */
#include "access_values.h"

#include "code_pages.h"
#include "data_error.h"

#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace tarn::storetool::access {

namespace {

// Bytes beyond sizeof(T) are ignored, so a caller may pass a longer view and have only its start
// read.
template <typename T>
T readLittle(QByteArrayView bytes)
{
    if (bytes.size() < qsizetype(sizeof(T)))
        throw data::DataError(u"Uszkodzona wartość: %1 bajtów zamiast %2."_s.arg(bytes.size()).arg(sizeof(T)));
    return qFromLittleEndian<T>(bytes.data());
}

quint32 readUInt32(QByteArrayView bytes)
{
    return readLittle<quint32>(bytes);
}

constexpr qsizetype kLongValueHead = 12;
// The top two bits of the head's first word tell where the content lies and the other 30 give its
// length: 0x80000005 is five inline bytes, 0x40000064 a hundred bytes on one row.
constexpr quint32 kInlineFlag = 0x80000000u;
constexpr quint32 kSingleRowFlag = 0x40000000u;
constexpr quint32 kLengthMask = 0x3fffffffu;

} // namespace

double readDouble(QByteArrayView bytes)
{
    const quint64 bits = readLittle<quint64>(bytes);
    double value;
    // Copying the bits keeps the stored value exactly; a cast from the integer would convert the
    // number instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float readSingle(QByteArrayView bytes)
{
    const quint32 bits = readLittle<quint32>(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

qint64 readInt64(QByteArrayView bytes)
{
    return readLittle<qint64>(bytes);
}

std::optional<QDateTime> decodeDateTime(double days)
{
    // Year 1 is about 693,593 days before the epoch, year 9999 about 2,958,465 after it.
    if (!std::isfinite(days) || days < -700000.0 || days > 3000000.0)
        return std::nullopt;
    // Truncation goes towards zero, so the sign stays with the day count and the fraction is taken
    // as a magnitude: -2.75 gives day -2 and 64800 seconds, 1899-12-28 18:00. The range check
    // above keeps NaN and huge values away from the integer conversions.
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    qint64 dayCount = qint64(whole);
    if (seconds >= 86400) { // a time that rounds up to midnight belongs to the next day
        seconds -= 86400;
        ++dayCount;
    }
    const QDate date = QDate(1899, 12, 30).addDays(dayCount);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    // UTC: a wall-clock time is kept as it stands, even one that a daylight-saving change skips.
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
}

// The stored integer 12345 becomes 1.2345, as the nearest double.
double decodeCurrency(QByteArrayView bytes)
{
    return double(readInt64(bytes)) / 10000.0;
}

QString decodeGuid(QByteArrayView bytes)
{
    if (bytes.size() < 16)
        throw data::DataError(u"Uszkodzony identyfikator GUID."_s);
    // The first three groups are stored little-endian and are reversed for printing (01 02 03 04
    // prints as 04030201); the last two keep their byte order. The slices rely on the 16-byte
    // check above.
    const auto hex = [&](qsizetype from, qsizetype count, bool reversed) {
        QByteArray part = bytes.sliced(from, count).toByteArray();
        if (reversed)
            std::reverse(part.begin(), part.end());
        return QString::fromLatin1(part.toHex().toUpper());
    };
    return u"{%1-%2-%3-%4-%5}"_s.arg(hex(0, 4, true), hex(4, 2, true), hex(6, 2, true), hex(8, 2, false),
                                     hex(10, 6, false));
}

QString decodeJet4Text(QByteArrayView bytes)
{
    QString out;
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE) {
        out.reserve(bytes.size());
        // Text after the marker starts in one-byte mode. The zero test comes first in both modes,
        // so a zero where a character would begin is always a switch: 41 00 42 01 00 43 gives A,
        // U+0142, C.
        bool compressed = true;
        qsizetype i = 2;
        while (i < bytes.size()) {
            const auto b = quint8(bytes[i]);
            if (b == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out.append(QChar(char16_t(b)));
                ++i;
            } else if (i + 1 < bytes.size()) {
                out.append(QChar(char16_t(b | (quint8(bytes[i + 1]) << 8))));
                i += 2;
            } else {
                break; // an odd last byte carries no character
            }
        }
        return out;
    }
    // Without the marker, each pair of bytes is one UTF-16 unit; the division drops an odd last
    // byte.
    out.resize(bytes.size() / 2);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8)));
    return out;
}

Jet3TextDecoder::Jet3TextDecoder(int codePage) : m_codePage(codePage)
{
    if (codePage == 1250 || codePage == 1252) {
        // Built-in tables: the office's text never depends on the system's converters.
        m_table = true;
        // Holds only the upper half, indexed by byte - 0x80; decode() passes lower bytes through
        // as ASCII.
        m_high.resize(128);
        for (int b = 0x80; b < 0x100; ++b)
            m_high[b - 0x80] =
                QChar(codePage == 1250 ? richtext::cp1250ToUnicode(quint8(b)) : richtext::cp1252ToUnicode(quint8(b)));
        m_valid = true;
        return;
    }
    const QByteArray n = QByteArray::number(codePage);
    QByteArrayList names;
    if (codePage == 936)
        names << "GBK";
    else if (codePage == 932)
        names << "Shift_JIS";
    else if (codePage == 949)
        names << "windows-949";
    else if (codePage == 950)
        names << "Big5";
    // Generic spellings are tried after any specific name, and the first one Qt can open is kept.
    // If none opens, m_valid stays false.
    names << "windows-" + n << "cp" + n << "IBM" + n;
    for (const QByteArray& name : names) {
        if (QStringDecoder(name.constData()).isValid()) {
            m_converter = name;
            m_valid = true;
            return;
        }
    }
}

QString Jet3TextDecoder::decode(QByteArrayView bytes) const
{
    if (m_table) {
        QString out(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = quint8(bytes[i]);
            out[i] = b < 0x80 ? QChar(char16_t(b)) : m_high.at(b - 0x80);
        }
        return out;
    }
    // A new decoder for each call, so a multi-byte character cut off at the end of one value
    // cannot spill into the next.
    QStringDecoder decoder(m_converter.constData(), QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

int Jet3TextDecoder::parseCodePage(const QString& text)
{
    QString t = text.trimmed().toLower();
    if (t == u"gbk"_s)
        return 936;
    // Prefixes are stripped after lower-casing, so "CP1250" and "Windows-1250" both leave 1250.
    // Text that is not a number from 1 to 65535 gives 0.
    for (const QString& prefix : {u"windows-"_s, u"cp"_s})
        if (t.startsWith(prefix))
            t = t.mid(prefix.size());
    bool ok = false;
    const int page = t.toInt(&ok);
    return ok && page > 0 && page < 65536 ? page : 0;
}

QByteArray readLongValue(QByteArrayView field, const LongValueRows& rows)
{
    if (field.size() < kLongValueHead)
        throw data::DataError(u"Uszkodzone pole memo lub OLE: nagłówek ma %1 bajtów."_s.arg(field.size()));
    const quint32 head = readUInt32(field);
    const qsizetype length = qsizetype(head & kLengthMask);
    if (head & kInlineFlag) {
        const QByteArrayView data = field.sliced(kLongValueHead);
        if (data.size() < length)
            throw data::DataError(u"Uszkodzone pole memo lub OLE: %1 z %2 bajtów."_s.arg(data.size()).arg(length));
        return data.first(length).toByteArray();
    }
    // For content that is not inline, the second word of the head is the pg_row of its first or
    // only row.
    quint32 next = readUInt32(field.sliced(4));
    if (head & kSingleRowFlag) {
        const QByteArray row = rows(next);
        if (row.size() < length)
            throw data::DataError(u"Uszkodzone pole memo lub OLE: %1 z %2 bajtów."_s.arg(row.size()).arg(length));
        return row.first(length);
    }
    if (head & ~kLengthMask)
        throw data::DataError(u"Uszkodzone pole memo lub OLE: nieznany rodzaj zapisu."_s);
    QByteArray out;
    out.reserve(qMin<qsizetype>(length, 1 << 20)); // a damaged head may state any length
    // Rows already visited. A chain that returns to one of them would otherwise loop forever when
    // its rows add no bytes, or repeat content until the length was met.
    QSet<quint32> seen;
    // The stated length ends the walk, not the link: a zero link is an error only while bytes are
    // still owed, and a length of 0 reads no row at all.
    while (out.size() < length) {
        if (next == 0 || seen.contains(next))
            throw data::DataError(
                u"Uszkodzone pole memo lub OLE: łańcuch stron urywa się po %1 z %2 bajtów."_s.arg(out.size())
                    .arg(length));
        seen.insert(next);
        const QByteArray row = rows(next);
        if (row.size() < 4)
            throw data::DataError(u"Uszkodzone pole memo lub OLE: pusty wiersz stron."_s);
        // The first four bytes link to the next row and are not content.
        next = readUInt32(row);
        out.append(QByteArrayView(row).sliced(4));
    }
    // The last row may hold more than is owed: for length 10, two rows with 6 content bytes each
    // collect 12, and the final 2 are cut.
    out.truncate(length);
    return out;
}

} // namespace tarn::storetool::access
