#pragma once

// The input of the Access fuzz target, as the import hands a value to the decoders
// (tools/tarn-store/import/access_file.cpp, AccessTable::decode): the bytes of one field of a row, the
// file's Jet version and Jet 3 code page, and the long-value rows a memo or OLE field may point to.
//
//   byte 0        bit 3: Jet 4 (else Jet 3); bits 0-2: the Jet 3 code page, an index into kCodePages
//   bytes 1-2     n, the field's length (little-endian); a shorter rest of the input is the field
//   n bytes       the field: the row bytes from the field's start, as the page holds them
//   then, repeated to the end: a long-value row
//     4 bytes     its pg_row (page << 8 | row), little-endian
//     2 bytes     m, its length, little-endian
//     m bytes     the row's bytes (for a chain: the next row's pg_row, then the data)
//
// The seed extractor (extract_seeds.cpp) writes this layout from real files; the fuzz target
// (fuzz_access.cpp) reads it.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtEndian>

#include <array>
#include <cstdint>

namespace tarn::fuzz {

/// Jet 3 code pages the target reads text in: the import's default first, then the ones the
/// office's files and the public test files use.
inline constexpr std::array<int, 8> kCodePages = {1250, 1252, 936, 932, 1251, 949, 950, 874};

struct LongValueRow
{
    quint32 pgRow = 0;
    QByteArray bytes;
};

struct AccessInput
{
    bool jet4 = false;
    int codePageIndex = 0;
    QByteArray field;
    QList<LongValueRow> rows;
};

inline AccessInput parseAccessInput(QByteArrayView data)
{
    AccessInput input;
    if (data.isEmpty())
        return input;
    const auto settings = quint8(data[0]);
    input.jet4 = settings & 0x08;
    input.codePageIndex = settings & 0x07;
    qsizetype pos = 1;
    const auto take = [&](qsizetype n) {
        const QByteArrayView part = data.sliced(pos, qMin(n, data.size() - pos));
        pos += part.size();
        return part;
    };
    if (data.size() - pos < 2)
        return input;
    const qsizetype fieldSize = qFromLittleEndian<quint16>(take(2).data());
    input.field = take(fieldSize).toByteArray();
    while (data.size() - pos >= 6) {
        LongValueRow row;
        row.pgRow = qFromLittleEndian<quint32>(take(4).data());
        const qsizetype rowSize = qFromLittleEndian<quint16>(take(2).data());
        row.bytes = take(rowSize).toByteArray();
        input.rows.append(row);
    }
    return input;
}

inline QByteArray writeAccessInput(const AccessInput& input)
{
    QByteArray out;
    out.append(char((input.jet4 ? 0x08 : 0) | (input.codePageIndex & 0x07)));
    const auto append16 = [&](qsizetype n) {
        char b[2];
        qToLittleEndian<quint16>(quint16(n), b);
        out.append(b, 2);
    };
    append16(input.field.size());
    out.append(input.field);
    for (const LongValueRow& row : input.rows) {
        char b[4];
        qToLittleEndian<quint32>(row.pgRow, b);
        out.append(b, 4);
        append16(row.bytes.size());
        out.append(row.bytes);
    }
    return out;
}

} // namespace tarn::fuzz
