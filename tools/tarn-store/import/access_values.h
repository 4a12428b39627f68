#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <optional>

// Decoders of the values an Access (Jet) file keeps in its row bytes. They work on plain byte
// strings so that every rule is checked without a file, and none of them depends on the locale.
namespace tarn::storetool::access {

/// Little-endian numbers as Jet stores them.
double readDouble(QByteArrayView bytes);
float readSingle(QByteArrayView bytes);
qint64 readInt64(QByteArrayView bytes);

/// A Jet date-time: days since 1899-12-30, the fraction the time of day. Before that day the
/// whole part counts back while the fraction still runs forward (-1.25 is 1899-12-29 06:00).
/// Rounded to the second, as Access shows it; empty for values outside the years 1 to 9999.
std::optional<QDateTime> decodeDateTime(double days);

/// Currency: a whole number of ten-thousandths.
double decodeCurrency(QByteArrayView bytes);

/// A GUID (replication id) as Access writes it: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
QString decodeGuid(QByteArrayView bytes);

/// Jet 4 text: UTF-16LE, or, after the marker FF FE, "compressed" runs of one byte per Latin-1
/// character that a zero byte switches to and from two-byte characters.
QString decodeJet4Text(QByteArrayView bytes);

/// Jet 3 text in a Windows code page (the file does not say reliably which).
class Jet3TextDecoder
{
public:
    explicit Jet3TextDecoder(int codePage);
    /// False when no converter for the page is at hand.
    bool isValid() const { return m_valid; }
    int codePage() const { return m_codePage; }
    QString decode(QByteArrayView bytes) const;

    /// A code page from the command line: "1250", "cp1250", "windows-1250" or "GBK"; 0 when not one.
    static int parseCodePage(const QString& text);

private:
    int m_codePage;
    bool m_valid = false;
    bool m_table = false;   // single-byte page held as a table
    QString m_high;         // characters of 0x80-0xFF
    QByteArray m_converter; // name for the multi-byte pages
};

/// The row bytes of a long-value page row (pg_row: page number << 8 | row); throws DataError
/// when the page cannot be read.
using LongValueRows = std::function<QByteArray(quint32 pgRow)>;

/// The whole content of a memo or OLE field (its 12-byte head, then any inline bytes): inline, on
/// one long-value row, or spread over a chain of rows each starting with the next one's pg_row.
/// The length the head states is checked, so a cut or looping chain fails (DataError) instead of
/// losing text; no buffer size limits it.
QByteArray readLongValue(QByteArrayView field, const LongValueRows& rows);

} // namespace tarn::storetool::access
