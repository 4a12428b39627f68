// libFuzzer target for the Access decoders (tools/tarn-store/import/access_values.h): one field of a row
// and the long-value rows it may point to, laid out as access_input.h says, go through every
// decoder the import has for a column: numbers, currency, dates, GUIDs, Jet 3 and Jet 4 text
// (compressed too), and memo/OLE chains read through the same kind of row look-up as the import's.
// A decoder may refuse the bytes with DataError; it must not crash, hang, or return a value that
// breaks its own contract.
#include "access_input.h"
#include "access_values.h"
#include "data_error.h"

#include <QHash>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace tarn::storetool::access;
using tarn::data::DataError;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Runs a decoder that may refuse the bytes; a refusal must say why.
template <typename F>
void refusable(F&& decode)
{
    try {
        decode();
    } catch (const DataError& e) {
        check(!e.message().isEmpty());
    }
}

const Jet3TextDecoder& jet3Decoder(int index)
{
    // Opening a converter is slow; each page's decoder is made once.
    static std::unique_ptr<Jet3TextDecoder> decoders[tarn::fuzz::kCodePages.size()];
    if (!decoders[index])
        decoders[index] = std::make_unique<Jet3TextDecoder>(tarn::fuzz::kCodePages[index]);
    return *decoders[index];
}

QString decodeText(const tarn::fuzz::AccessInput& input, QByteArrayView bytes)
{
    if (input.jet4) {
        const QString text = decodeJet4Text(bytes);
        const bool compressed = bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE;
        check(compressed ? text.size() <= bytes.size() - 2 : text.size() == bytes.size() / 2);
        return text;
    }
    const Jet3TextDecoder& decoder = jet3Decoder(input.codePageIndex);
    const QString text = decoder.isValid() ? decoder.decode(bytes) : QString();
    if (decoder.codePage() == 1250 || decoder.codePage() == 1252)
        check(text.size() == bytes.size());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const tarn::fuzz::AccessInput input =
        tarn::fuzz::parseAccessInput(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArrayView field(input.field);

    // Fixed-size values: refused exactly when the field is too short.
    const auto sized = [&](qsizetype need, auto decode) {
        bool refused = false;
        try {
            decode();
        } catch (const DataError& e) {
            check(!e.message().isEmpty());
            refused = true;
        }
        check(refused == (field.size() < need));
    };
    sized(4, [&] { readSingle(field); });
    sized(8, [&] { readInt64(field); });
    sized(8, [&] { decodeCurrency(field); });
    sized(16, [&] { check(decodeGuid(field).size() == 38); });
    sized(8, [&] {
        if (const auto value = decodeDateTime(readDouble(field))) {
            check(value->isValid() && value->date().year() >= 1 && value->date().year() <= 9999);
            check(value->time().isValid());
        }
    });

    // Text of the row itself.
    decodeText(input, field);

    // A memo or OLE field: inline, or on one or more long-value rows, each found by its pg_row as
    // the import's look-up finds it in the file (the first row of that number; none: DataError).
    QHash<quint32, QByteArray> rows;
    for (const tarn::fuzz::LongValueRow& row : input.rows)
        if (!rows.contains(row.pgRow))
            rows.insert(row.pgRow, row.bytes);
    refusable([&] {
        const QByteArray content = readLongValue(field, [&](quint32 pgRow) {
            const auto it = rows.constFind(pgRow);
            if (it == rows.constEnd())
                throw DataError(QStringLiteral("no long-value row %1").arg(pgRow));
            return *it;
        });
        check(content.size() == qsizetype(qFromLittleEndian<quint32>(field.data()) & 0x3fffffffu));
        decodeText(input, content);
    });
    return 0;
}
