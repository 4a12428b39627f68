/*
 * Cuts RTF markup into tokens, one for each call of next(), which handles braces and text itself
 * and leaves everything after a backslash to readControl(). Tokens are views into the input, so
 * the input must outlive them. No input is refused, and each call before the end moves m_pos
 * forward, so a loop over next() finishes.
 */
#include "rtf_tokenizer.h"

#include <limits>

namespace tarn::richtext {

namespace {

constexpr qsizetype kMaxWordLength = 32;

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

RtfToken RtfTokenizer::next()
{
    const qsizetype size = m_input.size();
    while (m_pos < size) {
        const char16_t c = m_input[m_pos].unicode();
        if (c == u'\r' || c == u'\n') {
            ++m_pos;
            continue;
        }
        if (c == u'{' || c == u'}') {
            ++m_pos;
            return makeToken(c == u'{' ? RtfToken::GroupOpen : RtfToken::GroupClose);
        }
        if (c == u'\\')
            return readControl();
        // A line break ends the run but yields no token, so text wrapped over two lines arrives as
        // two Text tokens in a row.
        const qsizetype start = m_pos;
        while (m_pos < size) {
            const char16_t t = m_input[m_pos].unicode();
            if (t == u'\\' || t == u'{' || t == u'}' || t == u'\r' || t == u'\n')
                break;
            ++m_pos;
        }
        RtfToken token = makeToken(RtfToken::Text);
        token.text = m_input.sliced(start, m_pos - start);
        return token;
    }
    return {};
}

RtfToken RtfTokenizer::readControl()
{
    const qsizetype size = m_input.size();
    ++m_pos; // the backslash
    if (m_pos >= size)
        return {};
    const char16_t c = m_input[m_pos].unicode();
    if (!isAsciiLetter(c)) {
        ++m_pos;
        if (c == u'\'') {
            // Only valid digits are passed over: \'e9 gives 14 * 16 + 9 = 233, while \'4z drops
            // the 4 and leaves z as text.
            const int hi = m_pos < size ? hexValue(m_input[m_pos].unicode()) : -1;
            const int lo = hi >= 0 && m_pos + 1 < size ? hexValue(m_input[m_pos + 1].unicode()) : -1;
            m_pos += (hi >= 0) + (lo >= 0);
            if (lo < 0)
                return makeToken(RtfToken::Symbol); // a broken escape reads as nothing
            RtfToken token = makeToken(RtfToken::Hex);
            token.symbol = char16_t(hi * 16 + lo);
            return token;
        }
        RtfToken token = makeToken(RtfToken::Symbol);
        // For a backslash before \r\n, the \r becomes the symbol and next() drops the \n, so the
        // pair counts once.
        token.symbol = c == u'\r' ? u'\n' : c;
        return token;
    }

    RtfToken token = makeToken(RtfToken::Word);
    const qsizetype start = m_pos;
    while (m_pos < size && isAsciiLetter(m_input[m_pos].unicode()) && m_pos - start < kMaxWordLength)
        ++m_pos;
    token.text = m_input.sliced(start, m_pos - start);

    bool negative = false;
    // A minus sign belongs to the number only if a digit follows; otherwise it stays in the text.
    if (m_pos + 1 < size && m_input[m_pos] == u'-' && isDigit(m_input[m_pos + 1].unicode())) {
        negative = true;
        ++m_pos;
    }
    long long value = 0;
    while (m_pos < size && isDigit(m_input[m_pos].unicode())) {
        token.hasParam = true;
        // Growth stops once the limit is reached, so the value cannot overflow, yet the remaining
        // digits are still consumed.
        if (value < std::numeric_limits<int>::max())
            value = value * 10 + (m_input[m_pos].unicode() - u'0');
        ++m_pos;
    }
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    token.param = static_cast<int>(negative ? -value : value);
    if (m_pos < size && m_input[m_pos] == u' ')
        ++m_pos; // the delimiter belongs to the word

    // Raw data may contain braces and backslashes, so it is jumped over unread. The count starts
    // after the delimiter and stops at the end of the input.
    if (token.hasParam && token.param > 0 && token.text == u"bin")
        m_pos = qMin(size, m_pos + token.param); // raw binary data, never text
    return token;
}

} // namespace tarn::richtext
