#pragma once

#include <QStringView>

namespace tarn::richtext {

struct RtfToken
{
    enum Kind { End, GroupOpen, GroupClose, Word, Symbol, Hex, Text };
    Kind kind = End;
    QStringView text; // the word's name, or a run of literal characters
    int param = 0;
    bool hasParam = false;
    char16_t symbol = 0; // control symbol, or the byte of \'xx
};

/// Splits RTF into groups, control words, control symbols, hex escapes and text runs.
/// Line breaks in the markup are not text and are dropped; \binN data is passed over.
inline RtfToken makeToken(RtfToken::Kind kind)
{
    RtfToken token;
    token.kind = kind;
    return token;
}

class RtfTokenizer
{
public:
    explicit RtfTokenizer(QStringView input) : m_input(input) {}
    RtfToken next();

private:
    RtfToken readControl();

    QStringView m_input;
    qsizetype m_pos = 0;
};

} // namespace tarn::richtext
