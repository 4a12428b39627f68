/*
 * Maps RTF charset numbers to Windows code pages and converts single characters with the built-in
 * 1250 and 1252 tables. Bytes become Unicode by indexing constant arrays; the way back to 1250
 * uses a reverse table filled from the same array, so the two directions agree. Values below 0x80
 * stand for themselves in both pages and bypass the tables.
 */
#include "code_pages.h"

#include <array>

namespace tarn::richtext {

namespace {

// Bytes 0x80-0xFF; Windows maps the few unassigned bytes to the C1 control of the same value.
constexpr std::array<char16_t, 128> kCp1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Only 0x80-0x9F differ from Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Holds one byte for each UTF-16 unit, 64 KiB in all, so a lookup is one array read. Zero marks a
// character that 1250 lacks, which works because the stored bytes run from 0x80 to 0xFF. U+0105 is
// at index 57 of kCp1250, so its entry is 0x80 + 57 = 0xB9.
struct ReverseCp1250
{
    std::array<unsigned char, 0x10000> bytes{};
    ReverseCp1250()
    {
        for (int i = 0; i < 128; ++i)
            bytes[kCp1250[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

} // namespace

int codePageForCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252; // ANSI
    case 77:
        return 10000; // Mac Roman
    case 128:
        return 932; // Shift-JIS
    case 129:
        return 949; // Hangul
    case 130:
        return 1361; // Johab
    case 134:
        return 936; // GB 2312
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Eastern European
    case 254:
        return 437; // PC 437
    case 255:
        return 850; // OEM
    default:
        return 0; // 1 = default, 2 = symbol and unknown values follow the document
    }
}

// CodePageDecoder chooses between a converter and a 128-entry table by this answer. 0, the result
// for a charset that names no page, counts as single-byte.
bool isDoubleByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

char16_t cp1250ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : kCp1250[byte - 0x80];
}

int unicodeToCp1250(char16_t ch)
{
    if (ch < 0x80)
        return ch;
    // Built on the first call with a character from 0x80 up, then kept. ASCII has to return
    // earlier, since its entries here are zero and would come out as -1.
    static const ReverseCp1250 reverse;
    const unsigned char b = reverse.bytes[ch];
    return b ? b : -1;
}

// 0x80 gives U+20AC from the table, while 0xE9 lies past it and comes back as U+00E9.
char16_t cp1252ToUnicode(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : char16_t(byte);
}

} // namespace tarn::richtext
