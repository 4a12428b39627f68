/*
 * Checks the RTF reader and writer, mostly by comparing two routes to the same text: toPlainText,
 * which works on the markup directly, and readRtf, which fills a QTextDocument. Formats are
 * checked on the filled document, and the writer by its markup and by reading that markup back
 * into a second document. Helpers above the test class reduce a document to its text, the format
 * of one word or a line describing its paragraphs, so that expected values can be plain strings.
 * Damaged, cut and very deeply nested input gets the same treatment as well-formed input.
 */
#include "code_page_decoder.h"
#include "code_pages.h"
#include "rtf.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace Qt::StringLiterals;
using namespace tarn::richtext;

namespace {

// Shaped like what WordPad / RichEdit 4.1 stores for a service order.
const QString kRichEditSample = uR"({\rtf1\ansi\ansicpg1250\deff0\nouicompat\deflang1045
{\fonttbl{\f0\fnil\fcharset238 Tahoma;}{\f1\fswiss\fprq2\fcharset238{\*\panose 020b0604020202020204}Arial;}
{\f2\fnil\fcharset0 Calibri;}}
{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\qc\b\f0\fs20\lang1045 Zg\'b3oszenie serwisowe\b0\par
\pard\sa200\sl276\slmult1 Klient zg\'b3asza: drukarka nie drukuje \cf1 pilne\cf0 .\par
{\field{\*\fldinst{HYPERLINK "mailto:biuro@firma.pl"}}{\fldrslt{\ul\cf2 biuro@firma.pl}}}\f0\fs20\par
{\pict{\*\picprop}\wmetafile8\picw265\pich265\picwgoal150\pichgoal150 
0100090000036e00000000004500000000000400000003010800050000000b0200000000050000
}\par
\f2\lang1033 Cena: 100\u8364?\f0\par
}
)"_s;

// The empty line is the paragraph that held only the picture. The last \par ends its paragraph
// without opening another, so no newline follows the euro sign, whose fallback "?" is skipped.
const QString kRichEditText =
    u"Zgłoszenie serwisowe\nKlient zgłasza: drukarka nie drukuje pilne.\nbiuro@firma.pl\n\nCena: 100€"_s;

// The route through a document, for comparison with toPlainText, which gets the same markup.
QString documentText(const QString& rtf)
{
    QTextDocument document;
    readRtf(rtf, &document);
    return document.toPlainText();
}

// Gives the format of the first character of the first match. A word that isn't there makes at -1
// and the cursor position 0, which is still valid, and the result is an empty format. The
// const_cast is there because QTextCursor takes a non-const document; nothing is changed through
// it.
QTextCharFormat formatAt(const QTextDocument& document, const QString& word)
{
    const int at = static_cast<int>(document.toPlainText().indexOf(word));
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(at + 1); // the format of the character before the cursor
    return at < 0 ? QTextCharFormat() : cursor.charFormat();
}

// Paragraph properties of each block, in RTF's twips (the document keeps pixels at 96 dpi).
QString describeParagraphs(const QTextDocument& document)
{
    QStringList out;
    // Lists in order of first appearance. The position here becomes the number in the output, so
    // two items show the same number only if they share one QTextList.
    QList<const QTextList*> lists;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        // An inch is 1440 twips or 96 pixels, so a pixel is 15 twips: a left margin of 48 pixels
        // comes out as li720.
        const auto twips = [](qreal pixels) { return QString::number(qRound(pixels * 15)); };
        QString s = b.text();
        const std::pair<const char*, qreal> distances[] = {{" li", f.leftMargin()},
                                                           {" ri", f.rightMargin()},
                                                           {" fi", f.textIndent()},
                                                           {" sb", f.topMargin()},
                                                           {" sa", f.bottomMargin()}};
        // Distances of zero are left out, so a paragraph without properties is described by its
        // text alone.
        for (const auto& [name, pixels] : distances)
            if (pixels != 0)
                s += QLatin1StringView(name) + twips(pixels);
        if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
            s += u" line%1%"_s.arg(f.lineHeight());
        else if (f.lineHeightType() == QTextBlockFormat::MinimumHeight)
            s += u" atleast"_s + twips(f.lineHeight());
        else if (f.lineHeightType() == QTextBlockFormat::FixedHeight)
            s += u" exactly"_s + twips(f.lineHeight());
        if (const QTextList* list = b.textList()) {
            if (!lists.contains(list))
                lists << list;
            // Any style other than a disc counts as a number.
            s += list->format().style() == QTextListFormat::ListDisc ? u" bullet"_s : u" number"_s;
            s += QString::number(lists.indexOf(list) + 1);
        }
        out << s;
    }
    return out.join(u" | "_s);
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data; slots
// without one run once.
class TestRtf : public QObject
{
    Q_OBJECT

private slots:
    void readText_data();
    void readText();
    void plainValuesStayPlain();
    void characterFormats_data();
    void characterFormats();
    void paragraphAlignment();
    void builtInTablesMatchTheSystemConverters();
    void truncatedAtEveryPosition();
    void deepNesting();
    void writerEscapes_data();
    void writerEscapes();
    void roundTripText_data();
    void roundTripText();
    void roundTripFormats();
    void fillingIsNotAnEdit();
    void paragraphFormats_data();
    void paragraphFormats();
    void codePageCacheStaysSmall();
    void plainTextAgreesWithTheDocument_data();
    void plainTextAgreesWithTheDocument();
    void eachValueStartsClean_data();
    void eachValueStartsClean();
};

// Each row isolates one rule of reading, with markup small enough to trace by hand. The same
// expected text holds for both routes.
void TestRtf::readText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("richedit sample") << kRichEditSample << kRichEditText;
    QTest::newRow("cp1250 hex") << uR"({\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fnil\fcharset238 Tahoma;}}
\f0 Za\'bf\'f3\'b3\'e6 g\'ea\'9cl\'b9 ja\'9f\'f1 \'a3\'d3D\'8f\par})"_s
                                << u"Zażółć gęślą jaźń ŁÓDŹ"_s;
    QTest::newRow("unicode with fallback") << uR"({\rtf1\ansi\ansicpg1252\uc1 \u321?\u243?d\u378?})"_s << u"Łódź"_s;
    QTest::newRow("negative unicode") << uR"({\rtf1\u-1279?x})"_s << u"\xFB01x"_s;
    QTest::newRow("two fallback hex bytes") << uR"({\rtf1\uc2\u322\'b3\'b3x})"_s << u"łx"_s;
    QTest::newRow("no fallback") << uR"({\rtf1\uc0\u322 x})"_s << u"łx"_s;
    // Inside the group two question marks are skipped; after it the count is back at the default
    // of 1, so a single one goes.
    QTest::newRow("uc is scoped to its group") << uR"({\rtf1{\uc2\u322??}\u322?x})"_s << u"łłx"_s;
    // Three characters are due to be skipped, but the opening brace ends the skipping, and a and b
    // are both kept.
    QTest::newRow("fallback stops at a group") << uR"({\rtf1\uc3\u322{a}b})"_s << u"łab"_s;
    QTest::newRow("ansicpg1252") << uR"({\rtf1\ansi\ansicpg1252 caf\'e9 \'b3})"_s << u"café ³"_s;
    QTest::newRow("no ansicpg reads as cp1250") << uR"({\rtf1\ansi \'b3})"_s << u"ł"_s;
    // The first font names no charset and falls back to code page 1252, where b3 is a superscript
    // three. Charset 238 switches the same byte to code page 1250, where it is a Polish letter.
    QTest::newRow("fcharset overrides ansicpg")
        << uR"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\froman Times;}{\f1\fswiss\fcharset238 Arial CE;}}
\f0 \'b3\f1 \'b3})"_s
        << u"³ł"_s;
    QTest::newRow("fcharset0 is Western")
        << uR"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fcharset0 Arial;}}\f0 \'b3})"_s << u"³"_s;
    QTest::newRow("cyrillic font") << uR"({\rtf1\ansi\ansicpg1250{\fonttbl{\f2\fcharset204 Arial;}}\f2 \'cf\'f0\'e8})"_s
                                   << u"При"_s;
    QTest::newRow("greek font") << uR"({\rtf1\ansi{\fonttbl{\f0\fcharset161 Arial;}}\f0 \'e1})"_s << u"α"_s;
    QTest::newRow("baltic font") << uR"({\rtf1\ansi{\fonttbl{\f0\fcharset186 Arial;}}\f0 \'e0})"_s << u"ą"_s;
    QTest::newRow("font cpg") << uR"({\rtf1\ansi{\fonttbl{\f0\cpg1251 Arial;}}\f0 \'e0})"_s << u"а"_s;
    // No \f comes before the byte, so \deff1 alone has to select the font and with it the code
    // page.
    QTest::newRow("deff picks the font")
        << uR"({\rtf1\ansi\ansicpg1252\deff1{\fonttbl{\f0 A;}{\f1\fcharset238 B;}}\'b3})"_s << u"ł"_s;
    // The two bytes make one character in code page 932, so the reader has to collect bytes before
    // decoding instead of taking them one by one.
    QTest::newRow("double-byte pair") << uR"({\rtf1\ansi\ansicpg932 \'82\'a0})"_s << u"あ"_s;
    // A lead byte without its partner yields nothing, and it must not open a second paragraph
    // either.
    QTest::newRow("lone lead byte after a paragraph") << uR"({\rtf1\ansi\ansicpg932 a\par\'82})"_s << u"a"_s;
    QTest::newRow("nested groups") << uR"({\rtf1 a{b{c{\b d}}e}f})"_s << u"abcdef"_s;
    QTest::newRow("unknown starred destination") << uR"({\rtf1 a{\*\unknown hidden {text}}b})"_s << u"ab"_s;
    QTest::newRow("picture hex") << uR"({\rtf1 a{\pict\wmetafile8\picw10\pich10 0100090000035000}b})"_s << u"ab"_s;
    // The four characters after the delimiting space are raw data. Read as markup, the braces and
    // backslashes would upset the nesting; skipped by count, the next brace closes the picture.
    QTest::newRow("binary data") << uR"({\rtf1 a{\pict\bin4 {}\\}b})"_s << u"ab"_s;
    QTest::newRow("object") << uR"({\rtf1 a{\object\objemb{\*\objclass Paint}{\*\objdata 0105}{\result{\pict 00}}}b})"_s
                            << u"ab"_s;
    QTest::newRow("hidden text") << uR"({\rtf1 a{\v ukryte}b\v c\v0 d})"_s << u"abd"_s;
    QTest::newRow("field result kept") << uR"({\rtf1 {\field{\fldinst PAGE}{\fldrslt 1}} z})"_s << u"1 z"_s;
    QTest::newRow("stylesheet and info") << uR"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title Tytu\'b3}}tekst})"_s
                                         << u"tekst"_s;
    QTest::newRow("symbols") << uR"({\rtf1 a\{b\}c\\d\~e\_f\tab g\line h\emdash})"_s << u"a{b}c\\d e\u2011f\tg\nh—"_s;
    QTest::newRow("paragraphs") << uR"({\rtf1 a\par b\par})"_s << u"a\nb"_s;
    QTest::newRow("empty paragraph") << uR"({\rtf1 a\par\par b})"_s << u"a\n\nb"_s;
    QTest::newRow("backslash newline") << u"{\\rtf1 a\\\nb}"_s << u"a\nb"_s;
    QTest::newRow("markup line breaks") << u"{\\rtf1 a\r\nb\nc}"_s << u"abc"_s;
    // Reading goes on after the outermost group has closed, so b is kept.
    QTest::newRow("surplus closing brace") << uR"({\rtf1 a}}b})"_s << u"ab"_s;
    QTest::newRow("missing closing braces") << uR"({\rtf1 {\b a)"_s << u"a"_s;
    // Without two hex digits only the \' is dropped and zz remains as text. The escape cut off at
    // the end gives nothing.
    QTest::newRow("broken hex") << uR"({\rtf1 a\'zzb\'4)"_s << u"azzb"_s;
    // Numbers far out of range must neither overflow into a stray character nor stop the reading,
    // and the negative colour index must do no harm.
    QTest::newRow("huge numbers") << uR"({\rtf1\fs99999999999999\u99999999999?x\cf-5 y})"_s << u"xy"_s;
    QTest::newRow("control characters dropped") << u"{\\rtf1 a\u0001\\u0?b\\u64976?c\x7F}"_s << u"abc"_s;
    QTest::newRow("literal unicode") << u"{\\rtf1 ł}"_s << u"ł"_s;
}

void TestRtf::readText()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QCOMPARE(toPlainText(rtf), text);
    QCOMPARE(documentText(rtf), text);
}

// Markup counts only at the very start of a value, so the leading space in the second one makes it
// plain text. Such values have to pass through both functions unchanged.
void TestRtf::plainValuesStayPlain()
{
    for (const QString& value : {u"Zwykły tekst {\\b nie RTF}"_s, u" {\\rtf1 x}"_s, QString()}) {
        QVERIFY(!isRtf(value));
        QCOMPARE(toPlainText(value), value);
        QTextDocument document;
        setDocumentValue(&document, value);
        QCOMPARE(document.toPlainText(), value);
    }
}

// Each row names a word of the one sample in characterFormats and the complete format expected
// there, so a property leaking in from a neighbouring word fails the row too.
void TestRtf::characterFormats_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strike");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QColor>("color");

    // An invalid colour stands for text that sets no colour of its own.
    const QColor none;
    QTest::newRow("plain") << u"zwykły"_s << false << false << false << false << 8.0 << u"Tahoma"_s << none;
    QTest::newRow("bold") << u"gruby"_s << true << false << false << false << 8.0 << u"Tahoma"_s << none;
    QTest::newRow("italic") << u"pochyły"_s << false << true << false << false << 8.0 << u"Tahoma"_s << none;
    QTest::newRow("underline") << u"podkreślony"_s << false << false << true << false << 8.0 << u"Tahoma"_s << none;
    QTest::newRow("ulnone") << u"dalej"_s << false << false << false << false << 8.0 << u"Tahoma"_s << none;
    QTest::newRow("strike") << u"skreślony"_s << false << false << false << true << 8.0 << u"Tahoma"_s << none;
    QTest::newRow("colour") << u"czerwony"_s << false << false << false << false << 8.0 << u"Tahoma"_s
                            << QColor(Qt::red);
    // \fs counts half points: \fs25 is 12.5 points, and the \fs16 around it is 8.
    QTest::newRow("font and size") << u"times"_s << false << false << false << false << 12.5 << u"Times New Roman"_s
                                   << none;
    QTest::newRow("group restores") << u"potem"_s << false << false << false << false << 8.0 << u"Tahoma"_s << none;
    // \plain drops the colour and italics set just before it and returns the size to RTF's default
    // of 24 half points, hence 12 and not 8. The \b after it applies again.
    QTest::newRow("plain resets") << u"reset"_s << true << false << false << false << 12.0 << u"Tahoma"_s << none;
}

void TestRtf::characterFormats()
{
    QFETCH(QString, word);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strike);
    QFETCH(double, points);
    QFETCH(QString, family);
    QFETCH(QColor, color);

    QTextDocument document;
    setDocumentValue(&document, uR"({\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fnil\fcharset238 Tahoma;}
{\f1\froman\fcharset238 Times New Roman;}}{\colortbl ;\red255\green0\blue0;}
\viewkind4\uc1\pard\f0\fs16 zwyk\'b3y {\b gruby} {\i pochy\'b3y} \ul podkre\'9clony\ulnone  dalej
{\strike skre\'9clony} \cf1 czerwony\cf0  {\f1\fs25 times\b {\b0 x}} potem {\cf1\i\plain\b reset}\par})"_s);
    const QTextCharFormat f = formatAt(document, word);
    // A missing word would give an empty format, and the comparisons below would then fail in a
    // misleading way; this shows the text instead.
    QVERIFY2(document.toPlainText().contains(word), qPrintable(document.toPlainText()));
    QCOMPARE(f.fontWeight() == QFont::Bold, bold);
    QCOMPARE(f.fontItalic(), italic);
    QCOMPARE(f.fontUnderline(), underline);
    QCOMPARE(f.fontStrikeOut(), strike);
    QCOMPARE(f.fontPointSize(), points);
    QCOMPARE(f.fontFamilies().toStringList().value(0), family);
    // A format without a brush still reports black as its colour, so the brush style has to be
    // looked at first.
    QCOMPARE(f.foreground().style() == Qt::NoBrush ? QColor() : f.foreground().color(), color);
}

void TestRtf::paragraphAlignment()
{
    // Paragraph properties in force at \par decide; \pard and groups reset them.
    QTextDocument document;
    readRtf(uR"({\rtf1\pard\qc a\par\pard b\par\qr c\par\qj d\par e\qc\par{\qr f\par}g})"_s, &document);
    // The fifth paragraph is centred although \qc comes after its text, since it still precedes
    // the \par. The last is centred again because the \qr of the sixth ended with its group.
    const QList<Qt::Alignment> expected = {Qt::AlignHCenter, Qt::AlignLeft,  Qt::AlignRight,  Qt::AlignJustify,
                                           Qt::AlignHCenter, Qt::AlignRight, Qt::AlignHCenter};
    QCOMPARE(document.blockCount(), expected.size());
    // The mask removes vertical alignment bits, which would otherwise break the comparison.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(document.findBlockByNumber(i).blockFormat().alignment() & Qt::AlignHorizontal_Mask, expected[i]);
}

void TestRtf::builtInTablesMatchTheSystemConverters()
{
    QStringDecoder cp1250("windows-1250");
    QStringDecoder cp1252("windows-1252");
    if (!cp1250.isValid() || !cp1252.isValid())
        QSKIP("the system has no Windows code page converters");
    // Only the upper half is compared, as bytes below 0x80 are ASCII in both code pages. Each byte
    // is decoded on its own and, for 1250, also mapped back, so no two of these bytes may share a
    // character.
    for (int b = 0x80; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        const auto u = static_cast<unsigned char>(b);
        QCOMPARE(QString(QChar(cp1250ToUnicode(u))), cp1250.decode(QByteArrayView(&byte, 1)));
        QCOMPARE(QString(QChar(cp1252ToUnicode(u))), cp1252.decode(QByteArrayView(&byte, 1)));
        QCOMPARE(unicodeToCp1250(cp1250ToUnicode(u)), b);
    }
    // A Cyrillic letter has no byte in code page 1250, and -1 reports that.
    QCOMPARE(unicodeToCp1250(u'Ж'), -1);
}

void TestRtf::truncatedAtEveryPosition()
{
    const QString full = toPlainText(kRichEditSample);
    // Five characters are the length of "{\rtf", so the cuts start where that opening is complete.
    for (qsizetype i = 5; i <= kRichEditSample.size(); ++i) {
        const QString cut = kRichEditSample.left(i);
        const QString text = toPlainText(cut);
        // A number cut short may read as one stray character; all before it is the text so far.
        QVERIFY2(full.startsWith(text.chopped(qMin<qsizetype>(1, text.size()))),
                 qPrintable(u"cut at %1: %2"_s.arg(i).arg(text)));
        QCOMPARE(documentText(cut), text);
    }
}

// At this depth a reader that called itself for each brace would risk running out of stack. The b
// after the closing braces shows that they were counted exactly, and the second check leaves all
// groups open.
void TestRtf::deepNesting()
{
    const qsizetype depth = 200000;
    const QString open(depth, u'{');
    const QString close(depth, u'}');
    QCOMPARE(toPlainText(u"{\\rtf1 "_s + open + u"a"_s + close + u"b}"_s), u"ab"_s);
    QCOMPARE(documentText(u"{\\rtf1 "_s + open + u"a"_s), u"a"_s);
    // Groups past the depth limit must still close exactly, or text after a skipped group is lost.
    QCOMPARE(toPlainText(u"{\\rtf1 {\\*\\x "_s + open + u"ukryte"_s + close + u"}widoczne}"_s), u"widoczne"_s);
}

void TestRtf::writerEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("markup");

    QTest::newRow("cp1250 letter") << u"ł"_s << u"\\'b3"_s;
    QTest::newRow("euro in cp1250") << u"€"_s << u"\\'80"_s;
    QTest::newRow("outside cp1250") << u"Ж"_s << u"\\u1046?"_s;
    // The reverse of the reader's sum: 64257 - 65536 = -1279.
    QTest::newRow("above 32767") << u"\xFB01"_s << u"\\u-1279?"_s;
    QTest::newRow("braces and backslash") << u"{\\}"_s << u"\\{\\\\\\}"_s;
    // The space ends the control word. Without it the b would join it and be read as \tabb.
    QTest::newRow("tab") << u"a\tb"_s << u"a\\tab b"_s;
}

void TestRtf::writerEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, markup);
    QTextDocument document;
    document.setPlainText(text);
    const QString rtf = writeRtf(document);
    QVERIFY2(rtf.contains(markup), qPrintable(rtf));
    QVERIFY(rtf.startsWith(u"{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl"_s));
    QVERIFY(rtf.contains(u"\\viewkind4\\uc1\\pard"_s));
}

// The texts are chosen for what they could merge with: digits would extend the number of a
// preceding control word, letters its name, and a first space would be taken as its delimiter. The
// text ending in a newline has a last, empty paragraph, which has to survive although the reader
// adds none after a final \par.
void TestRtf::roundTripText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("polish") << u"Zażółć gęślą jaźń. ZAŻÓŁĆ GĘŚLĄ JAŹŃ"_s;
    QTest::newRow("digit after a size") << u"2024 r."_s;
    QTest::newRow("leading spaces") << u"  dwie spacje"_s;
    QTest::newRow("letters after a word") << u"abc"_s;
    QTest::newRow("markup characters") << u"{\\b nie} \\par ;"_s;
    QTest::newRow("other scripts") << u"Привет Ελλάδα 中文 😀 €"_s;
    QTest::newRow("special spaces") << u"a\u00A0b\tc\u2011d"_s;
    QTest::newRow("paragraphs") << u"jeden\n\ndwa\n"_s;
    QTest::newRow("empty") << QString();
}

void TestRtf::roundTripText()
{
    // Each text follows a bold word set in another size, so it comes right after control words.
    QFETCH(QString, text);
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    cursor.insertText(u"X"_s, bold);
    cursor.insertText(text, QTextCharFormat());

    const QString rtf = writeRtf(document);
    // Plain ASCII reads the same in any code page, so everything else has to be escaped. The emoji
    // is a surrogate pair in the string and needs this for both halves.
    QVERIFY(std::all_of(rtf.begin(), rtf.end(), [](QChar c) { return c.unicode() < 128; }));
    QTextDocument copy;
    readRtf(rtf, &copy);
    // Raw text keeps hard spaces apart from ordinary ones, whereas toPlainText would turn them
    // into spaces and hide a loss.
    QCOMPARE(copy.toRawText(), document.toRawText());
}

void TestRtf::roundTripFormats()
{
    QTextDocument source;
    // Runs that set no font or size rely on this default. The copy gets no default font, so the
    // writer has to put it into the markup; the checks below expect Tahoma and 8 points for those
    // runs.
    source.setDefaultFont(QFont(u"Tahoma"_s, 8));
    QTextCursor cursor(&source);
    // Starts from an empty format each time, so a run carries only what its change sets and
    // nothing from the run before.
    const auto add = [&](const QString& text, auto change) {
        QTextCharFormat g;
        change(g);
        cursor.insertText(text, g);
    };
    add(u"zwykły "_s, [](QTextCharFormat&) {});
    add(u"gruby "_s, [](QTextCharFormat& g) { g.setFontWeight(QFont::Bold); });
    add(u"pochyły "_s, [](QTextCharFormat& g) { g.setFontItalic(true); });
    add(u"podkreślony "_s, [](QTextCharFormat& g) { g.setFontUnderline(true); });
    add(u"skreślony "_s, [](QTextCharFormat& g) { g.setFontStrikeOut(true); });
    add(u"zielony "_s, [](QTextCharFormat& g) { g.setForeground(QColor(0, 128, 0)); });
    add(u"Times 14,5"_s, [](QTextCharFormat& g) {
        g.setFontFamilies({u"Times New Roman"_s});
        g.setFontPointSize(14.5);
    });
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    add(u"środek"_s, [](QTextCharFormat& g) {
        g.setFontWeight(QFont::Bold);
        g.setFontItalic(true);
    });
    QTextCharFormat large;
    large.setFontPointSize(20);
    cursor.insertBlock(QTextBlockFormat(), large); // an empty line 20 pt high
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    add(u"prawo"_s, [](QTextCharFormat&) {});

    QTextDocument copy;
    readRtf(writeRtf(source), &copy);
    QCOMPARE(copy.toPlainText(), source.toPlainText());
    QCOMPARE(copy.blockCount(), source.blockCount());
    const auto alignment = [](const QTextBlock& b) { return b.blockFormat().alignment() & Qt::AlignHorizontal_Mask; };
    // The block counts were compared just above, so both walks end together.
    for (QTextBlock a = source.begin(), b = copy.begin(); a.isValid(); a = a.next(), b = b.next())
        QCOMPARE(alignment(b), alignment(a));
    // Block 2 is the empty line. It has no characters to carry a size, so its height lives in the
    // format of the block itself.
    QCOMPARE(copy.findBlockByNumber(2).charFormat().fontPointSize(), 20.0);
    // A cursor reports the format of the character before it, so the positions start at 1. The
    // source sets only some properties, and each expected value below fills in the default for one
    // left unset.
    for (int pos = 1; pos < source.characterCount(); ++pos) {
        QTextCursor ca(&source), cb(&copy);
        ca.setPosition(pos);
        cb.setPosition(pos);
        const QTextCharFormat x = ca.charFormat(), y = cb.charFormat();
        const QString at = source.toPlainText().mid(pos - 1, 1);
        QVERIFY2(y.fontWeight() == (x.fontWeight() == QFont::Bold ? QFont::Bold : QFont::Normal), qPrintable(at));
        QVERIFY2(y.fontItalic() == x.fontItalic(), qPrintable(at));
        QVERIFY2(y.fontUnderline() == x.fontUnderline(), qPrintable(at));
        QVERIFY2(y.fontStrikeOut() == x.fontStrikeOut(), qPrintable(at));
        QVERIFY2(y.fontPointSize() == (x.fontPointSize() > 0 ? x.fontPointSize() : 8.0), qPrintable(at));
        const QString family = x.fontFamilies().toStringList().value(0, u"Tahoma"_s);
        QVERIFY2(y.fontFamilies().toStringList().value(0) == family, qPrintable(at));
        QVERIFY2(y.foreground().color() == x.foreground().color(), qPrintable(at));
    }
}

// Loading a value must leave no undo step, or undoing would bring the previous text back into the
// document.
void TestRtf::fillingIsNotAnEdit()
{
    QTextDocument document;
    document.setPlainText(u"stare"_s);
    setDocumentValue(&document, uR"({\rtf1 nowe})"_s);
    QCOMPARE(document.toPlainText(), u"nowe"_s);
    QVERIFY(!document.isUndoAvailable());
}

void TestRtf::paragraphFormats_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("paragraphs");
    QTest::addColumn<QString>("written"); // markup the writer gives back, pieces separated by "|"

    // The written pieces end in a backslash, so that \ri360 can't match a longer number and
    // another control word has to follow at once. The writer puts \fi first, whatever the order
    // was on reading.
    QTest::newRow("indents") << uR"(\pard\li720\ri360\fi-200 a\par)"_s << u"a li720 ri360 fi-200"_s
                             << uR"(\pard\fi-200\li720\ri360\)"_s;
    QTest::newRow("spacing") << uR"(\pard\sb120\sa200 a\par)"_s << u"a sb120 sa200"_s << uR"(\pard\sb120\sa200\)"_s;
    // With \slmult1 the value is in 240ths of a line: 276 / 240 = 1.15, thus 115%.
    QTest::newRow("line multiple") << uR"(\pard\sl276\slmult1 a\par)"_s << u"a line115%"_s
                                   << uR"(\pard\sl276\slmult1\)"_s;
    QTest::newRow("line at least") << uR"(\pard\sl300\slmult0 a\par)"_s << u"a atleast300"_s
                                   << uR"(\pard\sl300\slmult0\)"_s;
    // The sign carries the meaning: a positive value is a minimum height, a negative one an exact
    // height, both in twips when \slmult is 0.
    QTest::newRow("line exactly") << uR"(\pard\sl-300\slmult0 a\par)"_s << u"a exactly300"_s
                                  << uR"(\pard\sl-300\slmult0\)"_s;
    // c has its own indent, the group around d changes it for d alone, and e gets the 360 back.
    QTest::newRow("pard resets, groups restore")
        << uR"(\pard\li720\sa200 a\par\pard b\par\li360 c\par{\li720 d\par}e\par)"_s
        << u"a li720 sa200 | b | c li360 | d li720 | e li360"_s << QString();
    // The \pntext group is a substitute for readers without lists, so its bullet must not appear
    // in the text. The second paragraph has no \pn of its own and stays in the list until \pard
    // ends it. Writing renumbers the symbol font from 1 to 2.
    QTest::newRow("wordpad bullets")
        << uR"(\pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\fi-360\li720\sa200 a\par
{\pntext\f1\'b7\tab}b\par\pard c\par)"_s
        << u"a li720 sa200 bullet1 | b li720 sa200 bullet1 | c"_s
        << uR"(\pard{\pntext\f2\'b7\tab}{\*\pn\pnlvlblt\pnf2\pnindent0{\pntxtb\'b7}}\fi-360\li720\sa200\)"_s
           u"|\r\n{\\pntext\\f2\\'b7\\tab}b\\par"_s;
    QTest::newRow("bullet word, pn without star")
        << uR"(\pard{\pntext\bullet\tab}{\pn\pnlvlblt\pnindent0}\fi-360\li360 a\par)"_s << u"a li360 bullet1"_s
        << uR"(\fi-360\li360\)"_s;
    QTest::newRow("numbered")
        << uR"(\pard{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pnf0\pnindent0\pnstart1\pndec{\pntxta.}}\fi-360\li720 a\par
{\pntext\f0 2.\tab}b\par)"_s
        << u"a li720 number1 | b li720 number1"_s << uR"({\pntext\f0 2.\tab}b)"_s;
    // A \pn after \pard starts a new list even with the same bullet, so c belongs to list 2.
    QTest::newRow("two lists") << uR"(\pard{\*\pn\pnlvlblt}\li720 a\par\pard b\par\pard{\*\pn\pnlvlblt}\li720 c\par)"_s
                               << u"a li720 bullet1 | b | c li720 bullet2"_s << QString();
    QTest::newRow("continued item has no bullet")
        << uR"(\pard{\*\pn\pnlvlblt}\li720 a\par\pard{\*\pn\pnlvlcont}\li720 b\par)"_s << u"a li720 bullet1 | b li720"_s
        << QString();
    // The \pn lies in an unknown starred group, so it must be ignored along with that group, while
    // the \li720 after it still applies.
    QTest::newRow("numbering inside a skipped group")
        << uR"({\*\unknown{\*\pn\pnlvlblt}}\li720 a\par)"_s << u"a li720"_s << QString();
}

void TestRtf::paragraphFormats()
{
    QFETCH(QString, body);
    QFETCH(QString, paragraphs);
    QFETCH(QString, written);
    const QString rtf = uR"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}})"_s + body + u"}"_s;
    QTextDocument document;
    readRtf(rtf, &document);
    QCOMPARE(describeParagraphs(document), paragraphs);

    // Written back, an edited description keeps them, in the form WordPad writes.
    document.setDefaultFont(QFont(u"Tahoma"_s, 8));
    const QString out = writeRtf(document);
    // With no pieces given, split returns one empty string, which any text contains; such rows
    // rely on the second reading below alone.
    for (const QString& piece : written.split(u'|'))
        QVERIFY2(out.contains(piece), qPrintable(out));
    QTextDocument copy;
    readRtf(out, &copy);
    QCOMPARE(describeParagraphs(copy), paragraphs);
}

// Page numbers from 100000 on give 3000 distinct keys, and what they decode to doesn't matter
// here. Afterwards 1250 must still decode correctly, whether its converter was kept or had to be
// made again.
void TestRtf::codePageCacheStaysSmall()
{
    // A document may name a new code page at every turn; the converters kept must not grow with it.
    CodePageDecoder decoder;
    const QByteArray byte("\xb3");
    QCOMPARE(decoder.decode(byte, 1250), u"ł"_s);
    for (int page = 0; page < 3000; ++page)
        decoder.decode(byte, 100000 + page);
    QVERIFY(decoder.cachedPages() <= CodePageDecoder::kMaxPages);
    QCOMPARE(decoder.decode(byte, 1250), u"ł"_s);
    QCOMPARE(decoder.decode(byte, 1252), u"³"_s);
}

void TestRtf::plainTextAgreesWithTheDocument_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::newRow("rich edit sample") << kRichEditSample;
    QTest::newRow("breaks, hard spaces, noise and hidden text")
        << u"{\\rtf1 a\\line b\\~c\\u8233 d\\u65532 \\par\\u1 \\par{\\v ukryte}\\par\\tab e\\u0 \\par\\u1 }"_s;
    // Found by the fuzz target: the window showed an empty line that the export left out.
    QTest::newRow("double-byte lead byte without its trail byte after a paragraph mark")
        << u"{\\rtf1\\ansi\\ansicpg932\\deff0{\\fo\\row\\f0 \\'82\n"_s;
    const QDir corpus(QStringLiteral(RTF_CORPUS_DIR));
    for (const QString& name : corpus.entryList({u"*.rtf"_s}, QDir::Files)) {
        QFile file(corpus.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Latin-1 maps each byte to the character of the same number, so the bytes of a corpus
        // file reach the reader unchanged.
        QTest::newRow(qPrintable(name)) << QString::fromLatin1(file.readAll());
    }
}

// The export reads the text without building a document; it must still be the text a window shows,
// whole or cut anywhere.
void TestRtf::plainTextAgreesWithTheDocument()
{
    QFETCH(QString, rtf);
    // Cuts too short to count as RTF are passed over. Each cut is read twice from its start, so
    // the time grows with the square of the length; a large corpus file makes this slow.
    for (qsizetype i = 1; i <= rtf.size(); ++i) {
        const QString cut = rtf.left(i);
        if (isRtf(cut))
            QCOMPARE(toPlainText(cut), documentText(cut));
    }
}

void TestRtf::eachValueStartsClean_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    // If code page 1252 stayed in force, the byte would come out as a superscript three.
    QTest::newRow("code page") << u"{\\rtf1\\ansi\\ansicpg1252 x}"_s << u"{\\rtf1 \\'b3}"_s << u"ł"_s;
    // The first value stops inside its font table with a Cyrillic font 0. The second leaves font 0
    // undefined, so a table kept from before would turn the byte into a Cyrillic letter.
    QTest::newRow("font table left open") << u"{\\rtf1{\\fonttbl{\\f0\\fcharset204 A"_s
                                          << u"{\\rtf1{\\fonttbl;}\\f0 \\'b3}"_s << u"ł"_s;
    // A thousand braces are left open. If that depth were carried over, the skipped group in the
    // next value might not close where it should, and b would be lost.
    QTest::newRow("groups past the depth limit") << u"{\\rtf1 "_s + QString(1000, u'{')
                                                 << u"{\\rtf1 {\\*\\x a}b}"_s << u"b"_s;
}

// Values are read one after another by one reader; nothing of a value may carry into the next.
void TestRtf::eachValueStartsClean()
{
    QFETCH(QString, before);
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    // The result doesn't matter; the call is made for the state it could leave behind.
    toPlainText(before);
    QCOMPARE(toPlainText(rtf), text);
    QCOMPARE(toPlainText(rtf), documentText(rtf));
}

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
