#pragma once

#include <QChar>

namespace tarn::richtext {

/// Windows code page of an RTF \fcharset value; 0 when the charset names none (use the document's).
int codePageForCharset(int charset);

/// True for the East-Asian code pages whose characters take two bytes.
bool isDoubleByteCodePage(int codePage);

/// Built-in Windows-1250 (Central European) table, so Polish never depends on the system's converters.
char16_t cp1250ToUnicode(unsigned char byte);

/// The Windows-1250 byte of a character, or -1 when the code page has none.
int unicodeToCp1250(char16_t ch);

/// Built-in Windows-1252 table, the fallback for Western text.
char16_t cp1252ToUnicode(unsigned char byte);

} // namespace tarn::richtext
