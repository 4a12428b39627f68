/*
 * Reads RTF in one pass over its tokens and builds either formatted paragraphs or bare text. An
 * opening brace copies the top Group and a closing one drops it, so changes of format and
 * destination end with their group; the destination decides in deliver() what becomes of
 * characters. Bytes from \'xx escapes wait in m_bytes and are decoded together once another kind
 * of token, or the end, is reached. A paragraph mark only sets m_paragraphPending, and the break
 * itself is made when text or a further mark follows.
 */
#include "rtf_parser.h"

#include "code_pages.h"

#include <algorithm>

namespace tarn::richtext {

namespace {

// A toggle word without a number switches on: \b and \b1 give true, \b0 gives false.
bool flagOn(const RtfToken& token)
{
    return !token.hasParam || token.param != 0;
}

// The fallback applies only when the number is missing and is not clamped. For a font size, \fs
// gives 24, \fs0 gives 1 and \fs9000 gives 3276.
int clampedParam(const RtfToken& token, int fallback, int low, int high)
{
    return token.hasParam ? std::clamp(token.param, low, high) : fallback;
}

// Distances beyond 22 inches, the widest page RTF knows, are noise.
constexpr int kMaxTwips = 31680;

} // namespace

RtfContent RtfParser::parse(QStringView rtf)
{
    m_plainOnly = false;
    read(rtf);
    // The move leaves m_content unspecified; read() assigns a fresh one before it is used again.
    return std::move(m_content);
}

QString RtfParser::plainText(QStringView rtf)
{
    m_plainOnly = true;
    // Sized once: the readable text is no longer than its markup. Runs are written at m_plainSize.
    m_plain.resize(std::max(m_plain.size(), rtf.size() + 1));
    m_plainSize = 0;
    read(rtf);
    // The font table is filled in this mode too, because codePage() needs it to decode bytes. It
    // is dropped here.
    m_content = {};
    m_plain.resize(m_plainSize);
    // The result shares its buffer with m_plain. If the caller still holds it at the next call,
    // the resize detaches m_plain and the returned text stays as it is.
    return m_plain;
}

void RtfParser::read(QStringView rtf)
{
    // closeGroup() never pops this bottom group, so group() has an element to return even for
    // input without braces.
    m_groups.assign(1, Group{});
    m_overflowDepth = 0;
    m_content = {};
    // appendRun() and paragraph() write to paragraphs.back(), so one must exist before any text.
    // Empty input therefore yields one empty paragraph.
    if (!m_plainOnly)
        m_content.paragraphs.emplace_back();
    m_paragraphPending = false;
    m_ansiCodePage = 1250;
    m_ignorable = false;
    m_skipCount = 0;
    m_bytes.resize(0);
    m_bytesCodePage = 0;
    m_fontOpen = false;
    m_fontIndex = 0;
    m_fontCharsetPage = 0;
    m_fontCodePage = 0;
    m_fontName.clear();
    m_red = m_green = m_blue = 0;
    m_colorSet = false;

    RtfTokenizer tokenizer(rtf);
    for (RtfToken token = tokenizer.next(); token.kind != RtfToken::End; token = tokenizer.next()) {
        // Waiting bytes belong to the group, font and destination in force now, so they are
        // decoded before the next token can change these.
        if (token.kind != RtfToken::Hex)
            flushBytes();
        // The \* mark counts only for the word directly after it. A brace, text or another symbol
        // clears it, while a word leaves it for controlWord() to use up.
        if (token.kind != RtfToken::Word)
            m_ignorable = m_ignorable && token.kind == RtfToken::Symbol && token.symbol == u'*';

        if (token.kind == RtfToken::GroupOpen || token.kind == RtfToken::GroupClose) {
            m_skipCount = 0;
            token.kind == RtfToken::GroupOpen ? openGroup() : closeGroup();
            continue;
        }
        // Text is let through because text() may have to drop just the first part of a run.
        if (m_skipCount > 0 && token.kind != RtfToken::Text) {
            --m_skipCount; // a word, symbol or \'xx counts as one fallback character
            continue;
        }
        switch (token.kind) {
        case RtfToken::Word:
            controlWord(token);
            break;
        case RtfToken::Symbol:
            controlSymbol(token.symbol);
            break;
        case RtfToken::Hex:
            hexByte(static_cast<unsigned char>(token.symbol));
            break;
        case RtfToken::Text:
            text(token.text);
            break;
        default:
            break;
        }
    }
    // The input may stop inside a byte run or a font entry. The bytes go first, as they may be the
    // end of the font's name, and both steps come before the group stack is emptied.
    flushBytes();
    if (m_fontOpen)
        commitFont();
    m_groups.resize(0);
}

void RtfParser::openGroup()
{
    // The bottom group plus 256 levels fit on the stack. Deeper braces are only counted, so that
    // closing them does not pop groups they never pushed.
    if (static_cast<int>(m_groups.size()) > kMaxDepth) {
        ++m_overflowDepth;
        return;
    }
    // The copy includes the destination, so groups nested in a skipped group are skipped as well.
    m_groups.push_back(m_groups.back());
}

void RtfParser::closeGroup()
{
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_groups.size() <= 1)
        return; // a surplus closing brace: keep reading what follows
    // A font entry that lacks its ';' ends with its group.
    if (group().destination == Destination::FontTable && m_fontOpen)
        commitFont();
    // Both values are read before pop_back() discards them. Groups nested in a numbering group
    // inherit its destination, so the list kind climbs one level at each closing brace until it
    // reaches the text.
    const bool numbering = group().destination == Destination::Numbering;
    const RtfList list = group().paragraph.list;
    m_groups.pop_back();
    // The numbering group describes the paragraph it stands in.
    if (numbering)
        group().paragraph.list = list;
}

// Sorts words by stage: the \* mark, then skipped and numbering groups, then words that act in all
// other destinations, then table entries, and formatting last. The early returns keep one word
// from acting twice, as the same font word opens an entry in the font table but selects a font in
// text.
void RtfParser::controlWord(const RtfToken& token)
{
    const RtfWordInfo info = lookupControlWord(token.text);
    Group& g = group();
    if (m_ignorable) {
        m_ignorable = false;
        // An optional destination: kept only when this reader knows it.
        const bool numbering = info.word == RtfWord::Numbering && g.destination == Destination::Text;
        g.destination = numbering ? Destination::Numbering : Destination::Skip;
        return;
    }
    if (g.destination == Destination::Skip)
        return;
    if (g.destination == Destination::Numbering) {
        numberingWord(info.word);
        return;
    }

    // These destinations are set on the top group alone, so the former one returns when the group
    // closes.
    switch (info.word) {
    case RtfWord::Skip:
        g.destination = Destination::Skip;
        return;
    case RtfWord::FontTable:
        g.destination = Destination::FontTable;
        return;
    case RtfWord::ColorTable:
        g.destination = Destination::ColorTable;
        return;
    case RtfWord::Numbering:
        g.destination = g.destination == Destination::Text ? Destination::Numbering : Destination::Skip;
        return;
    case RtfWord::Mac:
        m_ansiCodePage = 10000;
        return;
    case RtfWord::Pc:
        m_ansiCodePage = 437;
        return;
    case RtfWord::Pca:
        m_ansiCodePage = 850;
        return;
    case RtfWord::AnsiCodePage:
        if (token.hasParam && token.param > 0)
            m_ansiCodePage = token.param;
        return;
    case RtfWord::DefaultFont:
        m_content.defaultFont = token.param;
        return;
    case RtfWord::UnicodeSkip:
        g.unicodeSkip = clampedParam(token, 1, 0, 16);
        return;
    case RtfWord::Unicode: {
        int code = token.param;
        if (code < 0)
            code += 65536;
        if (token.hasParam && code > 0 && code <= 0xFFFF) {
            const QChar ch(static_cast<char16_t>(code));
            deliver(QStringView(&ch, 1));
        }
        m_skipCount = g.unicodeSkip;
        return;
    }
    default:
        break;
    }

    if (g.destination == Destination::FontTable) {
        if (info.word == RtfWord::Font) {
            // A new font number also ends the entry before it, which covers entries that have
            // neither ';' nor braces of their own.
            if (m_fontOpen)
                commitFont();
            m_fontOpen = true;
            m_fontIndex = token.param;
        } else if (info.word == RtfWord::FontCharset) {
            m_fontCharsetPage = codePageForCharset(token.param);
        } else if (info.word == RtfWord::FontCodePage && token.param > 0) {
            m_fontCodePage = token.param;
        }
        return;
    }
    if (g.destination == Destination::ColorTable) {
        const int value = std::clamp(token.param, 0, 255);
        // Tells an entry that names a component from an empty one: \red0\green0\blue0; becomes
        // black, while a bare ';' becomes an invalid QColor.
        m_colorSet =
            m_colorSet || info.word == RtfWord::Red || info.word == RtfWord::Green || info.word == RtfWord::Blue;
        if (info.word == RtfWord::Red)
            m_red = value;
        else if (info.word == RtfWord::Green)
            m_green = value;
        else if (info.word == RtfWord::Blue)
            m_blue = value;
        return;
    }
    // Only the Text destination gets this far. Words that stand for a character fall through
    // formatWord() unchanged and are delivered after it.
    formatWord(info.word, token);
    if (info.word == RtfWord::Character)
        deliver(QStringView(reinterpret_cast<const QChar*>(&info.character), 1));
}

// Changes are made in the top group, so the closing brace brings back the earlier formatting
// without any undo step here.
void RtfParser::formatWord(RtfWord word, const RtfToken& token)
{
    RtfCharState& c = group().chars;
    switch (word) {
    case RtfWord::Font:
        c.font = token.param;
        break;
    case RtfWord::FontSize:
        // Sizes are in half points: \fs21 is 10.5 points.
        c.halfPoints = clampedParam(token, 24, 1, 3276);
        break;
    case RtfWord::Bold:
        c.bold = flagOn(token);
        break;
    case RtfWord::Italic:
        c.italic = flagOn(token);
        break;
    case RtfWord::Underline:
        c.underline = flagOn(token);
        break;
    case RtfWord::UnderlineNone:
        c.underline = false;
        break;
    case RtfWord::Strike:
        c.strike = flagOn(token);
        break;
    case RtfWord::Color:
        c.color = token.param;
        break;
    case RtfWord::Highlight:
        c.highlight = token.param;
        break;
    case RtfWord::Superscript:
        c.vertical = 1;
        break;
    case RtfWord::Subscript:
        c.vertical = 2;
        break;
    case RtfWord::NoSuperSub:
        c.vertical = 0;
        break;
    case RtfWord::Hidden:
        c.hidden = flagOn(token);
        break;
    case RtfWord::Plain:
        c = RtfCharState{};
        break;
    case RtfWord::Paragraph:
        paragraph();
        break;
    case RtfWord::ParagraphDefaults:
        group().paragraph = RtfParagraphFormat{};
        break;
    case RtfWord::AlignLeft:
        group().paragraph.alignment = RtfAlignment::Left;
        break;
    case RtfWord::AlignCenter:
        group().paragraph.alignment = RtfAlignment::Center;
        break;
    case RtfWord::AlignRight:
        group().paragraph.alignment = RtfAlignment::Right;
        break;
    case RtfWord::AlignJustify:
        group().paragraph.alignment = RtfAlignment::Justify;
        break;
    case RtfWord::LeftIndent:
        group().paragraph.leftIndent = clampedParam(token, 0, -kMaxTwips, kMaxTwips);
        break;
    case RtfWord::RightIndent:
        group().paragraph.rightIndent = clampedParam(token, 0, -kMaxTwips, kMaxTwips);
        break;
    case RtfWord::FirstIndent:
        group().paragraph.firstIndent = clampedParam(token, 0, -kMaxTwips, kMaxTwips);
        break;
    case RtfWord::SpaceBefore:
        group().paragraph.spaceBefore = clampedParam(token, 0, 0, kMaxTwips);
        break;
    case RtfWord::SpaceAfter:
        group().paragraph.spaceAfter = clampedParam(token, 0, 0, kMaxTwips);
        break;
    case RtfWord::LineSpacing:
        // The sign is kept because it selects the rule: negative values become a fixed line height
        // in the document, positive ones a minimum or a multiple.
        group().paragraph.lineSpacing = clampedParam(token, 0, -kMaxTwips, kMaxTwips);
        break;
    case RtfWord::LineMultiple:
        group().paragraph.lineMultiple = flagOn(token);
        break;
    default:
        break;
    }
}

// The kind is stored in the numbering group's own paragraph format and gets to the surrounding
// paragraph through closeGroup(). Other words leave it as inherited.
void RtfParser::numberingWord(RtfWord word)
{
    // Only the kind of list is kept; the bullet's font and the number's text follow from it.
    RtfList& list = group().paragraph.list;
    if (word == RtfWord::NumberingBullet)
        list = RtfList::Bullet;
    else if (word == RtfWord::NumberingBody)
        list = RtfList::Decimal;
    else if (word == RtfWord::NumberingNone)
        list = RtfList::None;
}

void RtfParser::controlSymbol(char16_t symbol)
{
    // Standing ahead of the '*' case, this also ignores a \* inside a skipped group, so no word
    // there can change the destination.
    if (group().destination == Destination::Skip)
        return;
    char16_t ch = 0;
    switch (symbol) {
    case u'*':
        m_ignorable = true;
        return;
    // A backslash before a line break acts as a paragraph mark, but only in document text.
    case u'\n':
        if (group().destination == Destination::Text)
            paragraph();
        return;
    case u'~':
        ch = 0x00A0;
        break; // non-breaking space
    case u'-':
        ch = 0x00AD;
        break; // optional hyphen
    case u'_':
        ch = 0x2011;
        break; // non-breaking hyphen
    case u'\\':
    case u'{':
    case u'}':
        ch = symbol;
        break;
    case u'\t':
        ch = u'\t';
        break;
    default:
        return; // \| \: and unknown symbols carry no text
    }
    deliver(QStringView(reinterpret_cast<const QChar*>(&ch), 1));
}

void RtfParser::hexByte(unsigned char byte)
{
    if (group().destination == Destination::Skip)
        return;
    const int page = codePage();
    // decodeAppend() takes one code page for the whole buffer, so bytes of two pages must not mix
    // in it.
    if (!m_bytes.isEmpty() && page != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = page;
    m_bytes.append(static_cast<char>(byte));
}

void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    // The decoder appends, so the text of the previous run has to go first.
    m_decoded.resize(0);
    m_decoder.decodeAppend(m_bytes, m_bytesCodePage, m_decoded);
    m_bytes.resize(0); // keeps its room for the next run
    deliver(m_decoded);
}

// Drops pending fallback characters, counted in UTF-16 units. With a count of 1, "?abc" delivers
// "abc"; with 3, "?a" delivers nothing and leaves 1 for the next token.
void RtfParser::text(QStringView run)
{
    if (m_skipCount > 0) {
        const qsizetype skipped = std::min<qsizetype>(m_skipCount, run.size());
        m_skipCount -= static_cast<int>(skipped);
        run = run.sliced(skipped);
    }
    if (!run.isEmpty())
        deliver(run);
}

void RtfParser::deliver(QStringView text)
{
    switch (group().destination) {
    case Destination::Text:
        appendRun(text);
        break;
    case Destination::FontTable:
        for (const QChar ch : text) {
            if (ch == u';')
                commitFont();
            else if (m_fontOpen)
                m_fontName.append(ch);
        }
        break;
    case Destination::ColorTable:
        for (const QChar ch : text) {
            if (ch == u';')
                commitColor();
        }
        break;
    case Destination::Skip:
    case Destination::Numbering:
        break;
    }
}

void RtfParser::appendRun(QStringView text)
{
    // No text (a lead byte of a double-byte page without its trail byte decodes to none) starts no
    // paragraph either: a paragraph mark followed by nothing adds no line.
    if (text.isEmpty() || group().chars.hidden)
        return;
    // Control characters are markup noise (\u0, stray bytes); the tab is the only one that is text.
    // The document's own frame and object markers must not come from the input either.
    const auto isNoise = [](QChar c) {
        return (c < u' ' && c != u'\t') || c == u'\x7F' || c == u'\xFDD0' || c == u'\xFDD1' ||
               c == QChar::ObjectReplacementCharacter;
    };
    if (m_plainOnly) {
        // One pass: noise left out, and the line breaks and hard spaces in the readable form of
        // QTextDocument::toPlainText(). A run of noise alone starts no paragraph.
        if (m_plainSize + text.size() + 1 > m_plain.size())
            m_plain.resize(2 * (m_plainSize + text.size() + 1));
        // The check above leaves room for one line break and the whole run, so writing through the
        // pointer stays inside the buffer. The pointer is taken after the resize, which may move
        // the data.
        QChar* const base = m_plain.data();
        QChar* to = base + m_plainSize;
        if (m_paragraphPending)
            *to++ = u'\n';
        const QChar* const textStart = to;
        for (const QChar c : text) {
            // The characters that need replacing all lie at 0xA0 or above, so the common ones take
            // just the noise test.
            if (c.unicode() < 0xA0) {
                if (!isNoise(c))
                    *to++ = c;
            } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                *to++ = u'\n';
            } else if (c == QChar::Nbsp) {
                *to++ = u' ';
            } else if (!isNoise(c)) {
                *to++ = c;
            }
        }
        // The line break may already be in the buffer, but as m_plainSize has not moved, the next
        // write starts over it and the paragraph stays pending.
        if (to == textStart)
            return;
        m_paragraphPending = false;
        m_plainSize = to - base;
        return;
    }
    // Declared outside the branch because text becomes a view into it and is used further down.
    QString clean;
    if (std::any_of(text.begin(), text.end(), isNoise)) {
        for (const QChar c : text) {
            if (!isNoise(c))
                clean.append(c);
        }
        if (clean.isEmpty())
            return;
        text = clean;
    }
    if (m_paragraphPending) {
        m_content.paragraphs.emplace_back();
        m_paragraphPending = false;
    }
    RtfParagraph& p = m_content.paragraphs.back();
    // Set with each run, so a last paragraph without a closing mark has its format too. A mark
    // overwrites it with the format in force there.
    p.format = group().paragraph;
    // Neighbouring text in the same state becomes one run, even across groups: {\b a}{\b b} gives
    // a single "ab".
    if (!p.runs.empty() && p.runs.back().chars == group().chars)
        p.runs.back().text.append(text);
    else
        p.runs.push_back({text.toString(), group().chars});
}

void RtfParser::paragraph()
{
    // A paragraph mark ends the current paragraph; the next one starts only when something follows,
    // so the closing \par of a document adds no empty line.
    if (m_plainOnly) {
        // A second mark in a row turns the pending break into a real empty line. In a\par\par b
        // the first mark sets the flag, the second writes one break and the text b writes another,
        // which leaves an empty line between them.
        if (m_paragraphPending) {
            if (m_plainSize == m_plain.size())
                m_plain.resize(2 * m_plainSize + 1);
            m_plain[m_plainSize++] = u'\n';
        }
        m_paragraphPending = true;
        return;
    }
    if (m_paragraphPending)
        m_content.paragraphs.emplace_back();
    m_content.paragraphs.back().format = group().paragraph;
    // The mark's state is what an empty paragraph has in place of a run's, and it gives that line
    // its font and height.
    m_content.paragraphs.back().mark = group().chars;
    m_paragraphPending = true;
}

int RtfParser::codePage() const
{
    // Names in the font table are decoded with the entry's own page: an explicit code page first,
    // then the one of its charset, then the document's. Zero means not given.
    if (m_groups.back().destination == Destination::FontTable) {
        const int page = m_fontCodePage ? m_fontCodePage : m_fontCharsetPage;
        return page ? page : m_ansiCodePage;
    }
    const int index = m_groups.back().chars.font;
    // A negative index means that no font was chosen, so the default font decides. A font that is
    // unknown or has no page falls back to the document's page.
    const auto font = m_content.fonts.find(index < 0 ? m_content.defaultFont : index);
    return font != m_content.fonts.end() && font->second.codePage ? font->second.codePage : m_ansiCodePage;
}

// Without an open entry this only resets the fields. That matters for the brace after "Arial;}":
// the ';' has stored the name, and the brace must not replace it with an empty one.
void RtfParser::commitFont()
{
    if (m_fontOpen) {
        RtfFont& font = m_content.fonts[m_fontIndex];
        font.name = m_fontName.trimmed();
        font.codePage = m_fontCodePage ? m_fontCodePage : m_fontCharsetPage;
    }
    m_fontOpen = false;
    m_fontName.clear();
    m_fontCharsetPage = 0;
    m_fontCodePage = 0;
}

// The position in the list is the index that colour words use. In "{\colortbl
// ;\red255\green0\blue0;}" the first ';' stores an invalid colour as 0, and red becomes 1.
void RtfParser::commitColor()
{
    m_content.colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

} // namespace tarn::richtext
