/*
 * Writes a QTextDocument as RTF in two walks over its blocks. collectTables() first gathers fonts
 * and colours, because the header has to list them before the body can refer to them by index; the
 * second walk writes each block as paragraph words, numbering and text. m_chars and m_paragraph
 * hold what was written last, so that only changes are put out, and m_needSpace records whether
 * the next plain character needs a space before it. Tables and output are not reset, so a writer
 * serves for one call of write().
 */
#include "rtf.h"

#include "code_pages.h"
#include "rtf_content.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn::richtext {

namespace {

// Writes the document the way rich-edit controls store it: code page 1250, one font table with the
// Eastern European charset, the colour table, then paragraphs with only the changes of formatting.
class RtfWriter
{
public:
    explicit RtfWriter(const QTextDocument& document) : m_document(document) {}

    QString write()
    {
        collectTables();
        m_out.reserve(m_document.characterCount() * 2 + 256);
        m_out += u"{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl"_s;
        // A font's place in m_fonts is its number in the file, and stateOf() looks it up the same
        // way.
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            m_out += u"{\\f%1\\fnil\\fcharset238 "_s.arg(i);
            // The entry's head already ends in a space, and a second one would become part of the
            // name.
            m_needSpace = false;
            text(QString(m_fonts.at(i)).remove(u';')); // ';' would end the entry
            m_out += u";}"_s;
        }
        // The number after the last text font is used, so the other font numbers stay as they are.
        if (m_hasBullets) {
            // Bullets are the Symbol font's character B7, as rich-edit controls write them.
            m_symbolFont = static_cast<int>(m_fonts.size());
            m_out += u"{\\f%1\\fnil\\fcharset2 Symbol;}"_s.arg(m_symbolFont);
        }
        // The lone ';' is entry 0, the automatic colour. The first colour in m_colors is therefore
        // number 1, which colorIndex() allows for.
        m_out += u"}\r\n{\\colortbl ;"_s;
        for (const QColor& c : std::as_const(m_colors))
            m_out += u"\\red%1\\green%2\\blue%3;"_s.arg(c.red()).arg(c.green()).arg(c.blue());
        m_out += u"}\r\n\\viewkind4\\uc1"_s;

        bool first = true;
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            const RtfParagraphFormat paragraph = paragraphOf(block);
            // RTF carries paragraph properties over to the next paragraph, so one with equal
            // properties needs no words. A changed one starts with \pard and then lists its full
            // set, not the difference.
            const bool changed = first || !(paragraph == m_paragraph);
            if (changed)
                word(u"\\pard"_s);
            // This has to follow \pard, which resets the paragraph's properties and would undo a
            // list description written before it.
            numbering(block, paragraph.list, changed);
            if (changed) {
                paragraphWords(paragraph);
                m_paragraph = paragraph;
                first = false;
            }
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                switchTo(stateOf(fragment.charFormat()));
                text(fragment.text());
            }
            // length() counts the block's separator, so 1 means that there is no text and the loop
            // above wrote no state.
            if (block.length() <= 1)
                switchTo(stateOf(block.charFormat())); // an empty line keeps its height
            word(u"\\par"_s);
            m_out += u"\r\n"_s;
            // The line break already ends the \par word, so the next text needs no space.
            m_needSpace = false;
        }
        m_out += u"}\r\n"_s;
        return m_out;
    }

private:
    static RtfAlignment alignmentOf(Qt::Alignment a)
    {
        if (a & Qt::AlignHCenter)
            return RtfAlignment::Center;
        if ((a & Qt::AlignJustify) == Qt::AlignJustify)
            return RtfAlignment::Justify;
        if (a & Qt::AlignRight)
            return RtfAlignment::Right;
        return RtfAlignment::Left;
    }

    static QString alignmentWord(RtfAlignment a)
    {
        switch (a) {
        case RtfAlignment::Center:
            return u"\\qc"_s;
        case RtfAlignment::Right:
            return u"\\qr"_s;
        case RtfAlignment::Justify:
            return u"\\qj"_s;
        case RtfAlignment::Left:
            break;
        }
        return u"\\ql"_s;
    }

    static RtfList listOf(const QTextBlock& block)
    {
        const QTextList* list = block.textList();
        if (!list)
            return RtfList::None;
        // Letters, Roman numerals and other non-bullet styles are all written as decimal numbers.
        switch (list->format().style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare:
            return RtfList::Bullet;
        default:
            return RtfList::Decimal;
        }
    }

    // Turns pixels back into twips and keeps them within the distance the parser accepts. NaN and
    // infinity become 0 first, because converting them to int is undefined.
    static int twips(qreal pixels)
    {
        const double t = std::round(pixels * kTwipsPerPixel);
        return static_cast<int>(std::clamp(std::isfinite(t) ? t : 0.0, -31680.0, 31680.0));
    }

    RtfParagraphFormat paragraphOf(const QTextBlock& block) const
    {
        const QTextBlockFormat f = block.blockFormat();
        RtfParagraphFormat p;
        p.alignment = alignmentOf(f.alignment());
        p.list = listOf(block);
        // Indent levels (Qt's own, and a list's) are part of the left indent in RTF.
        const int levels = f.indent() + (block.textList() ? block.textList()->format().indent() : 0);
        // With an indent width of 40 pixels, a block at level 2 with a margin of 10 pixels is
        // written with 90 pixels of left indent.
        p.leftIndent = twips(f.leftMargin() + levels * m_document.indentWidth());
        p.rightIndent = twips(f.rightMargin());
        // For a list the reader stored the first-line indent in twips, and it is used unchanged. A
        // list without that property gets -360, a hanging indent of a quarter inch.
        if (p.list == RtfList::None)
            p.firstIndent = twips(f.textIndent());
        else
            p.firstIndent = f.hasProperty(kListFirstIndentProperty) ? f.intProperty(kListFirstIndentProperty) : -360;
        p.spaceBefore = std::max(0, twips(f.topMargin()));
        p.spaceAfter = std::max(0, twips(f.bottomMargin()));
        const qreal height = f.lineHeight();
        // The reverse of the reader's mapping: 150 percent becomes 360 with the multiple flag, a
        // minimum height stays positive and a fixed height turns negative. 100 percent is normal
        // spacing and is left out.
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (height > 0 && height != 100) {
                // The lower bound of 1 matters because 0 would mean that no spacing is set.
                p.lineSpacing = std::clamp(static_cast<int>(std::lround(height * 2.4)), 1, 31680);
                p.lineMultiple = true;
            }
            break;
        case QTextBlockFormat::MinimumHeight:
            p.lineSpacing = std::max(0, twips(height));
            break;
        case QTextBlockFormat::FixedHeight:
            p.lineSpacing = -std::max(0, twips(height));
            break;
        default:
            break;
        }
        return p;
    }

    // Left alignment and zero values are left out, as the \pard written before has already set
    // them.
    void paragraphWords(const RtfParagraphFormat& p)
    {
        if (p.alignment != RtfAlignment::Left)
            word(alignmentWord(p.alignment));
        const auto distance = [this](const QString& name, int value) {
            if (value)
                word(u"\\%1%2"_s.arg(name).arg(value));
        };
        distance(u"fi"_s, p.firstIndent);
        distance(u"li"_s, p.leftIndent);
        distance(u"ri"_s, p.rightIndent);
        distance(u"sb"_s, p.spaceBefore);
        distance(u"sa"_s, p.spaceAfter);
        if (p.lineSpacing) {
            distance(u"sl"_s, p.lineSpacing);
            word(p.lineMultiple ? u"\\slmult1"_s : u"\\slmult0"_s);
        }
    }

    // A list paragraph as WordPad writes it: the bullet or number as text for readers without lists,
    // then, where the paragraph's properties start, the list's description.
    void numbering(const QTextBlock& block, RtfList list, bool describe)
    {
        if (list == RtfList::Bullet) {
            // write() has set m_symbolFont by now, since collectTables() finds bullets with the
            // same listOf() test.
            symbol(u"{\\pntext\\f%1\\'b7\\tab}"_s.arg(m_symbolFont));
            if (describe)
                symbol(u"{\\*\\pn\\pnlvlblt\\pnf%1\\pnindent0{\\pntxtb\\'b7}}"_s.arg(m_symbolFont));
        } else if (list == RtfList::Decimal) {
            // itemNumber() counts from 0, so the third item is written as "3.".
            symbol(u"{\\pntext\\f0 %1.\\tab}"_s.arg(block.textList()->itemNumber(block) + 1));
            if (describe)
                symbol(u"{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"_s);
        }
    }

    QString familyOf(const QTextCharFormat& format) const
    {
        const QStringList families = format.fontFamilies().toStringList();
        return families.isEmpty() || families.first().isEmpty() ? m_document.defaultFont().family() : families.first();
    }

    static QColor colorOf(const QTextCharFormat& format, QTextFormat::Property property)
    {
        // Without this check an unset colour would come back as a default brush's black and be
        // written as a real colour.
        if (!format.hasProperty(property))
            return {};
        const QBrush brush = format.brushProperty(property);
        // Converting to RGB makes equal colours given in different colour models compare equal, so
        // they share one table entry.
        return brush.style() == Qt::NoBrush ? QColor() : brush.color().toRgb();
    }

    void addColor(const QColor& color)
    {
        if (color.isValid() && !m_colors.contains(color))
            m_colors.append(color);
    }

    void collectTables()
    {
        // The default font goes first and so becomes number 0, the one that \deff0 in the header
        // names.
        m_fonts.append(m_document.defaultFont().family());
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            m_hasBullets = m_hasBullets || listOf(block) == RtfList::Bullet;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                const QString family = familyOf(format);
                if (!m_fonts.contains(family))
                    m_fonts.append(family);
                addColor(colorOf(format, QTextFormat::ForegroundBrush));
                addColor(colorOf(format, QTextFormat::BackgroundBrush));
            }
        }
    }

    // The added 1 makes room for the automatic entry. A colour that is not in the table also ends
    // at 0, as indexOf() returns -1.
    int colorIndex(const QColor& color) const
    {
        return color.isValid() ? static_cast<int>(m_colors.indexOf(color)) + 1 : 0;
    }

    RtfCharState stateOf(const QTextCharFormat& format) const
    {
        RtfCharState s;
        s.font = static_cast<int>(m_fonts.indexOf(familyOf(format)));
        // A format may have no point size, and a default font sized in pixels reports none either,
        // so 12 points is the last resort.
        double points = format.fontPointSize();
        if (points <= 0)
            points = m_document.defaultFont().pointSizeF();
        if (points <= 0)
            points = 12;
        // 10.5 points become 21 half points.
        s.halfPoints = std::clamp(static_cast<int>(std::lround(points * 2)), 1, 3276);
        s.color = colorIndex(colorOf(format, QTextFormat::ForegroundBrush));
        s.highlight = colorIndex(colorOf(format, QTextFormat::BackgroundBrush));
        // RTF knows only bold on or off, so every weight above Medium counts as bold.
        s.bold = format.fontWeight() > QFont::Medium;
        s.italic = format.fontItalic();
        s.underline = format.fontUnderline();
        s.strike = format.fontStrikeOut();
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            s.vertical = 1;
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            s.vertical = 2;
        return s;
    }

    // Writes a word for each property that differs from the last state written. That state is kept
    // from paragraph to paragraph, because \pard resets paragraph properties and not those of
    // characters.
    void switchTo(const RtfCharState& s)
    {
        RtfCharState& c = m_chars;
        const auto flag = [this](bool on, bool was, const QString& onWord, const QString& offWord) {
            if (on != was)
                word(on ? onWord : offWord);
        };
        if (s.font != c.font)
            word(u"\\f%1"_s.arg(s.font));
        if (s.halfPoints != c.halfPoints)
            word(u"\\fs%1"_s.arg(s.halfPoints));
        if (s.color != c.color)
            word(u"\\cf%1"_s.arg(s.color));
        if (s.highlight != c.highlight)
            word(u"\\highlight%1"_s.arg(s.highlight));
        flag(s.bold, c.bold, u"\\b"_s, u"\\b0"_s);
        flag(s.italic, c.italic, u"\\i"_s, u"\\i0"_s);
        flag(s.underline, c.underline, u"\\ul"_s, u"\\ulnone"_s);
        flag(s.strike, c.strike, u"\\strike"_s, u"\\strike0"_s);
        // Raised, lowered and normal exclude each other, so a single word replaces the former
        // state.
        if (s.vertical != c.vertical)
            word(s.vertical == 1 ? u"\\super"_s : s.vertical == 2 ? u"\\sub"_s : u"\\nosupersub"_s);
        c = s;
    }

    // A letter right after a control word would be read as part of its name and a digit as its
    // number, so the flag makes text() put a space between them.
    void word(const QString& controlWord)
    {
        m_out += controlWord;
        m_needSpace = true;
    }

    // Symbols and closed groups end by themselves. A space after them would show up as text, so
    // the flag is cleared.
    void symbol(QStringView escaped)
    {
        m_out += escaped;
        m_needSpace = false;
    }

    void text(QStringView text)
    {
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            switch (c) {
            case u'\\':
                symbol(u"\\\\");
                continue;
            case u'{':
                symbol(u"\\{");
                continue;
            case u'}':
                symbol(u"\\}");
                continue;
            case u'\t':
                word(u"\\tab"_s);
                continue;
            case 0x2028:
                word(u"\\line"_s);
                continue;
            case 0x00A0:
                symbol(u"\\~");
                continue;
            case 0x00AD:
                symbol(u"\\-");
                continue;
            case 0x2011:
                symbol(u"\\_");
                continue;
            case 0xFFFC:
                continue; // an embedded object; only its text is kept
            default:
                break;
            }
            if (c < 0x20 || c == 0x7F)
                continue;
            // The space ends the control word and is not text: after \b, the letter a is written
            // as "\b a". A real space in that place is written as two, of which readers drop the
            // first.
            if (c < 0x80) {
                if (m_needSpace)
                    m_out += u' ';
                m_out += ch;
                m_needSpace = false;
            } else if (const int byte = unicodeToCp1250(c); byte >= 0) {
                static constexpr char16_t hex[] = u"0123456789abcdef";
                // The high four bits give the first digit and the low four the second, so byte
                // 0xB7 is written as \'b7.
                const char16_t escape[] = {u'\\', u'\'', hex[byte >> 4], hex[byte & 15]};
                symbol(QStringView(escape, 4));
            } else {
                // \uN takes a signed 16-bit number; '?' is the fallback older readers show.
                symbol(u"\\u%1?"_s.arg(static_cast<int>(static_cast<qint16>(c))));
            }
        }
    }

    const QTextDocument& m_document;
    QString m_out;
    QStringList m_fonts;
    QList<QColor> m_colors;
    RtfCharState m_chars{-2, -1}; // nothing written yet: the first run names its font and size
    RtfParagraphFormat m_paragraph;
    bool m_hasBullets = false;
    int m_symbolFont = 0;
    bool m_needSpace = false;
};

} // namespace

QString writeRtf(const QTextDocument& document)
{
    return RtfWriter(document).write();
}

} // namespace tarn::richtext
