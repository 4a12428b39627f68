/*
 * Tells what an RTF control word means by looking its name up in a hash table. makeTable() lists
 * the names with their meanings, WordIndex copies them into a flat slot array made for quick
 * probing, and lookupControlWord() builds both once and from then on only searches. A name that is
 * not listed gives RtfWord::Unknown with character 0. The index sizes itself from the table, so a
 * new word needs only an entry in makeTable().
 */
#include "rtf_control_words.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarn::richtext {

namespace {

using Table = std::unordered_map<std::u16string_view, RtfWordInfo>;

// Control words are looked up once a word of markup, thousands of times a document: an open-addressed
// table with a plain FNV-1a over the characters, several slots a word so that chains stay short.
class WordIndex
{
public:
    // Puts each name into the slot its hash points to, or the next free one after it. Slots hold
    // views, not the characters, so the names must outlive the index; here they are string
    // literals.
    explicit WordIndex(const Table& table)
    {
        // The size stays a power of two so that m_mask can replace a modulo, and at least four
        // times the number of names. 150 names would need 600 slots, so 64 doubles up to 1024.
        size_t size = 64;
        while (size < table.size() * 4)
            size *= 2;
        m_slots.resize(size);
        m_mask = size - 1;
        for (const auto& [name, info] : table) {
            size_t at = hash(name) & m_mask;
            while (!m_slots[at].name.empty())
                at = (at + 1) & m_mask;
            m_slots[at] = {name, info};
        }
    }

    RtfWordInfo find(std::u16string_view name) const
    {
        // An empty name marks a free slot, so it can't be a key.
        if (name.empty())
            return {};
        // Starts at the slot where the constructor started for the same name and walks on,
        // wrapping at the end. A free slot proves the name was not stored, and since at least
        // three quarters of the slots are free, the loop is sure to end.
        for (size_t at = hash(name) & m_mask;; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.name.empty())
                return {};
            if (slot.name == name)
                return slot.info;
        }
    }

private:
    struct Slot
    {
        std::u16string_view name;
        RtfWordInfo info;
    };
    static size_t hash(std::u16string_view name)
    {
        // Unsigned overflow simply wraps. With 1024 slots only the low ten bits count: for "b"
        // they are 423 after the XOR and 403 in the multiplier, and 423 * 403 mod 1024 gives slot
        // 485.
        size_t h = 2166136261u;
        for (const char16_t c : name)
            h = (h ^ c) * 16777619u;
        return h;
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

Table makeTable()
{
    Table t;
    // Several spellings may share one meaning. A name entered twice keeps the later entry, because
    // t[name] overwrites.
    const auto words = [&t](std::initializer_list<std::u16string_view> names, RtfWord word) {
        for (const auto name : names)
            t[name] = {word, 0};
    };
    const auto character = [&t](std::u16string_view name, char16_t ch) { t[name] = {RtfWord::Character, ch}; };

    // Destinations that hold no readable text of the document, or hold it in a form we do not show.
    words({u"pict",
           u"object",
           u"fldinst",
           u"stylesheet",
           u"info",
           u"header",
           u"headerl",
           u"headerr",
           u"headerf",
           u"footer",
           u"footerl",
           u"footerr",
           u"footerf",
           u"footnote",
           u"nonshppict",
           u"shp",
           u"do",
           u"xe",
           u"tc",
           u"txe",
           u"rxe",
           u"pntext",
           u"pntxta",
           u"pntxtb",
           u"ftnsep",
           u"ftnsepc",
           u"ftncn",
           u"aftnsep",
           u"aftnsepc",
           u"aftncn",
           u"annotation",
           u"atnid",
           u"atnauthor",
           u"bkmkstart",
           u"bkmkend",
           u"listtable",
           u"listoverridetable",
           u"revtbl",
           u"rsidtbl",
           u"filetbl",
           u"generator",
           u"themedata",
           u"colorschememapping",
           u"latentstyles",
           u"datastore",
           u"xmlnstbl",
           u"mmathPr",
           u"pgdsctbl",
           u"userprops",
           u"docvar",
           u"objdata",
           u"objclass",
           u"fontemb",
           u"fontfile",
           u"falt",
           u"panose",
           u"template",
           u"private"},
          RtfWord::Skip);
    words({u"fonttbl"}, RtfWord::FontTable);
    words({u"colortbl"}, RtfWord::ColorTable);
    words({u"ansi"}, RtfWord::Ansi);
    words({u"mac"}, RtfWord::Mac);
    words({u"pc"}, RtfWord::Pc);
    words({u"pca"}, RtfWord::Pca);
    words({u"ansicpg"}, RtfWord::AnsiCodePage);
    words({u"deff"}, RtfWord::DefaultFont);
    words({u"f"}, RtfWord::Font);
    words({u"fcharset"}, RtfWord::FontCharset);
    words({u"cpg"}, RtfWord::FontCodePage);
    words({u"fs"}, RtfWord::FontSize);
    words({u"b"}, RtfWord::Bold);
    words({u"i"}, RtfWord::Italic);
    // All underline styles become the same word, so the kind of line is lost from here on.
    words({u"ul", u"uld", u"uldash", u"uldashd", u"uldashdd", u"uldb", u"ulhwave", u"ulldash", u"ulth", u"ulthd",
           u"ulthdash", u"ulthdashd", u"ulthdashdd", u"ulthldash", u"ululdbwave", u"ulw", u"ulwave"},
          RtfWord::Underline);
    words({u"ulnone"}, RtfWord::UnderlineNone);
    words({u"strike", u"striked"}, RtfWord::Strike);
    words({u"cf"}, RtfWord::Color);
    words({u"highlight", u"cb", u"chcbpat"}, RtfWord::Highlight);
    words({u"super"}, RtfWord::Superscript);
    words({u"sub"}, RtfWord::Subscript);
    words({u"nosupersub"}, RtfWord::NoSuperSub);
    words({u"v"}, RtfWord::Hidden);
    words({u"plain"}, RtfWord::Plain);
    // Section, page and row breaks count as the end of a paragraph. With the tabs for cells below,
    // a table reads as tabbed lines.
    words({u"par", u"sect", u"page", u"row"}, RtfWord::Paragraph);
    words({u"pard"}, RtfWord::ParagraphDefaults);
    words({u"ql"}, RtfWord::AlignLeft);
    words({u"qc"}, RtfWord::AlignCenter);
    words({u"qr"}, RtfWord::AlignRight);
    words({u"qj", u"qd"}, RtfWord::AlignJustify);
    words({u"li", u"lin"}, RtfWord::LeftIndent);
    words({u"ri", u"rin"}, RtfWord::RightIndent);
    words({u"fi"}, RtfWord::FirstIndent);
    words({u"sb"}, RtfWord::SpaceBefore);
    words({u"sa"}, RtfWord::SpaceAfter);
    words({u"sl"}, RtfWord::LineSpacing);
    words({u"slmult"}, RtfWord::LineMultiple);
    words({u"pn"}, RtfWord::Numbering);
    words({u"pnlvlblt"}, RtfWord::NumberingBullet);
    words({u"pnlvlbody", u"pnlvl"}, RtfWord::NumberingBody);
    words({u"pnlvlcont"}, RtfWord::NumberingNone);
    words({u"uc"}, RtfWord::UnicodeSkip);
    words({u"u"}, RtfWord::Unicode);
    words({u"red"}, RtfWord::Red);
    words({u"green"}, RtfWord::Green);
    words({u"blue"}, RtfWord::Blue);

    character(u"tab", u'\t');
    character(u"cell", u'\t');
    character(u"nestcell", u'\t');
    // A line separator, so the break stays inside the paragraph, which \par would end.
    character(u"line", u'\x2028');
    character(u"emdash", u'\x2014');
    character(u"endash", u'\x2013');
    character(u"bullet", u'\x2022');
    character(u"lquote", u'\x2018');
    character(u"rquote", u'\x2019');
    character(u"ldblquote", u'\x201C');
    character(u"rdblquote", u'\x201D');
    character(u"emspace", u'\x2003');
    character(u"enspace", u'\x2002');
    character(u"qmspace", u'\x2005');
    character(u"zwj", u'\x200D');
    character(u"zwnj", u'\x200C');
    character(u"zwbo", u'\x200B');
    character(u"ltrmark", u'\x200E');
    character(u"rtlmark", u'\x200F');
    return t;
}

} // namespace

// Expects the bare name without backslash or number: \fs24 is looked up as fs. Case counts, and
// the whole name has to match.
RtfWordInfo lookupControlWord(QStringView name)
{
    // Must stand before index, whose constructor reads it; both are built on the first call only.
    static const Table table = makeTable(); // the names the index points into
    static const WordIndex index(table);
    return index.find(std::u16string_view(name.utf16(), static_cast<size_t>(name.size())));
}

} // namespace tarn::richtext
