/*
 * Splits one SQL statement into tokens and refuses text outside the small dialect it accepts.
 * tokenize runs a Lexer over the string: run skips white space, next picks a reader by the first
 * character, and that reader leaves m_i just past its token. Literals are converted on the way, so
 * a token carries a ready value beside its position. Errors go through fail, which throws
 * DataError with a message in Polish that says where the statement went wrong.
 */
#include "statement_lexer.h"

#include "data_error.h"
#include "dates.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn::data::sql {

namespace {

bool isNameStart(QChar c)
{
    // isLetter covers Unicode letters, so Polish names need no brackets.
    return c.isLetter() || c == u'_';
}
bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts, which are not wanted in
    // numbers or names.
    return c >= u'0' && c <= u'9';
}
bool isNameChar(QChar c)
{
    return isNameStart(c) || isAsciiDigit(c);
}

constexpr QLatin1StringView reservedWords[] = {
    "select"_L1, "from"_L1, "where"_L1, "order"_L1, "by"_L1,   "asc"_L1, "desc"_L1,    "and"_L1,
    "or"_L1,     "not"_L1,  "like"_L1,  "is"_L1,    "null"_L1, "in"_L1,  "between"_L1,
};

class Lexer
{
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            skipSpace();
            if (m_i >= m_s.size())
                break;
            // Checked only when more text follows, so one closing semicolon with spaces after it
            // passes, while `a; b` fails at b and `;;` at its second semicolon.
            if (!out.empty() && out.back().kind == Tok::Semicolon)
                fail(m_s, m_i, u"dozwolona jest tylko jedna instrukcja, a po średniku jest dalszy tekst"_s);
            out.push_back(next());
        }
        Token end;
        // The end token stands at the statement's length, a position fail reports as the end of
        // the statement.
        end.pos = m_s.size();
        out.push_back(end);
        return out;
    }

private:
    void skipSpace()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }

    // Past the end this gives a null QChar, which is no digit, name character or quote, so the
    // loops built on it stop there without a bounds check of their own.
    QChar peek(qsizetype ahead = 0) const { return m_i + ahead < m_s.size() ? m_s.at(m_i + ahead) : QChar(); }

    Token simple(Tok kind, qsizetype length)
    {
        Token t;
        t.kind = kind;
        t.pos = m_i;
        m_i += length;
        return t;
    }

    Token next()
    {
        const QChar c = peek();
        switch (c.unicode()) {
        case u'\'':
            return quotedText();
        case u'#':
            return dateLiteral();
        case u'[':
            return bracketedName();
        case u'"':
            // fail does not return, so control cannot run on into the next case.
            fail(m_s, m_i, u"tekst w cudzysłowie jest niedozwolony, tekst ujmuje się w apostrofy"_s);
        case u'(':
            return simple(Tok::LParen, 1);
        case u')':
            return simple(Tok::RParen, 1);
        case u',':
            return simple(Tok::Comma, 1);
        case u'*':
            return simple(Tok::Star, 1);
        case u'+':
            return simple(Tok::Plus, 1);
        case u';':
            return simple(Tok::Semicolon, 1);
        case u'=':
            return simple(Tok::Eq, 1);
        case u'-':
            // `a--1` is refused as a comment, while `a - -1` gives two Minus tokens.
            if (peek(1) == u'-')
                fail(m_s, m_i, u"komentarze są niedozwolone"_s);
            return simple(Tok::Minus, 1);
        case u'/':
            if (peek(1) == u'*')
                fail(m_s, m_i, u"komentarze są niedozwolone"_s);
            return simple(Tok::Slash, 1);
        case u'<':
            // The longer operators are tried first; otherwise `<=` would come out as Lt followed
            // by Eq.
            if (peek(1) == u'=')
                return simple(Tok::Le, 2);
            if (peek(1) == u'>')
                return simple(Tok::Ne, 2);
            return simple(Tok::Lt, 1);
        case u'>':
            if (peek(1) == u'=')
                return simple(Tok::Ge, 2);
            return simple(Tok::Gt, 1);
        case u'!':
            if (peek(1) == u'=')
                return simple(Tok::Ne, 2);
            // A lone `!` ends up at the unknown character error below.
            break;
        default:
            break;
        }
        if (isAsciiDigit(c) || (c == u'.' && isAsciiDigit(peek(1))))
            return number();
        if (isNameStart(c))
            return plainName();
        fail(m_s, m_i, u"nieznany znak „%1”"_s.arg(c));
    }

    // Reads up to the first quote that is not doubled: `'a''b'` gives a'b. In `'O'Brien'` the text
    // ends after O, and the B glued to it raises the error at that second quote.
    Token quotedText()
    {
        Token t;
        t.kind = Tok::Text;
        t.pos = m_i++;
        for (;;) {
            if (m_i >= m_s.size())
                fail(m_s, t.pos, u"brak apostrofu zamykającego tekst"_s);
            const QChar c = m_s.at(m_i++);
            if (c != u'\'') {
                t.text += c;
            } else if (peek() == u'\'') {
                t.text += c; // '' inside a text is one quote
                ++m_i;
            } else {
                break;
            }
        }
        // A search text with a quote ends the text early and leaves the rest glued to it.
        if (isNameChar(peek()) || peek() == u'%')
            fail(m_s, m_i - 1, u"apostrof wewnątrz tekstu kończy go przedwcześnie"_s);
        t.value = t.text;
        return t;
    }

    Token dateLiteral()
    {
        Token t;
        t.kind = Tok::Date;
        t.pos = m_i++;
        const qsizetype close = m_s.indexOf(u'#', m_i);
        if (close < 0)
            fail(m_s, t.pos, u"brak znaku # zamykającego datę"_s);
        const QString inner = m_s.mid(m_i, close - m_i);
        const auto reading = dates::fromLiteral(inner);
        if (!reading)
            fail(m_s, t.pos, u"nieprawidłowa data „%1”"_s.arg(inner));
        // Goes through dates::storedText as bindValue does for dates, so a literal and a stored
        // date compare as the same kind of text.
        t.value = dates::storedText(*reading);
        m_i = close + 1;
        return t;
    }

    Token bracketedName()
    {
        Token t;
        t.kind = Tok::Name;
        // Keeps isReserved from taking the name for a keyword, so `[order]` can name a column.
        t.bracketed = true;
        t.pos = m_i++;
        // The first `]` ends the name; there is no way to escape one inside it.
        const qsizetype close = m_s.indexOf(u']', m_i);
        if (close < 0)
            fail(m_s, t.pos, u"brak nawiasu ] zamykającego nazwę"_s);
        t.text = m_s.mid(m_i, close - m_i);
        // Letters, digits, '_' and inner spaces: enough for real names, nothing the engine could read as syntax.
        const bool valid =
            !t.text.isEmpty() && !t.text.front().isSpace() &&
            std::all_of(t.text.cbegin(), t.text.cend(), [](QChar c) { return isNameChar(c) || c == u' '; });
        if (!valid)
            fail(m_s, t.pos, u"niedozwolona nazwa w nawiasach kwadratowych"_s);
        m_i = close + 1;
        return t;
    }

    // Takes `12`, `12.`, `12.5` and `.5`. A sign is a token of its own, and anything glued to the
    // end is refused rather than split off, so `12abc`, `1e5` and `1.2.3` are all errors.
    Token number()
    {
        Token t;
        t.kind = Tok::Number;
        t.pos = m_i;
        while (isAsciiDigit(peek()))
            ++m_i;
        if (peek() == u'.') {
            ++m_i;
            while (isAsciiDigit(peek()))
                ++m_i;
        }
        t.text = m_s.mid(t.pos, m_i - t.pos);
        if (isNameChar(peek()) || peek() == u'.')
            fail(m_s, t.pos, u"nieprawidłowa liczba"_s);
        t.value = numberValue(t.text);
        if (!t.value.isValid())
            fail(m_s, t.pos, u"liczba poza zakresem"_s);
        return t;
    }

    Token plainName()
    {
        Token t;
        t.kind = Tok::Name;
        t.pos = m_i;
        while (isNameChar(peek()))
            ++m_i;
        t.text = m_s.mid(t.pos, m_i - t.pos);
        return t;
    }

    // A reference, so the string must outlive the lexer; in tokenize the lexer lasts for a single
    // expression.
    const QString& m_s;
    qsizetype m_i = 0;
};

} // namespace

[[noreturn]] void fail(const QString& statement, qsizetype pos, const QString& reason)
{
    if (pos >= statement.size())
        throw DataError(u"Błąd w instrukcji SQL, na jej końcu: %1."_s.arg(reason));
    // Long statements are quoted from the error onwards only, with line breaks and repeated spaces
    // reduced to single spaces by simplified.
    constexpr qsizetype excerptLength = 24;
    QString excerpt = statement.mid(pos, excerptLength).simplified();
    if (pos + excerptLength < statement.size())
        excerpt += u'…';
    // Positions are 0-based inside and 1-based in the message. Excerpt and reason are filled in by
    // one arg call, so a `%3` quoted from the statement, as in a LIKE pattern, is not taken for a
    // placeholder.
    throw DataError(u"Błąd w instrukcji SQL, znak %1 („%2”): %3."_s.arg(pos + 1).arg(excerpt, reason));
}

// Keywords are ASCII; comparing only ASCII letters keeps folded look-alikes from becoming keywords.
bool sameKeyword(const QString& word, QLatin1StringView keyword)
{
    // Only the word is lowered, so the keyword must be passed in lower case.
    if (word.size() != keyword.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word.at(i).unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        if (lower != char16_t(keyword.at(i).toLatin1()))
            return false;
    }
    return true;
}

bool isReserved(const Token& t)
{
    if (t.kind != Tok::Name || t.bracketed)
        return false;
    for (auto word : reservedWords)
        if (sameKeyword(t.text, word))
            return true;
    return false;
}

// Invalid when the number is beyond what a double holds.
QVariant numberValue(const QString& digits)
{
    bool ok = false;
    // Whole numbers stay exact as qint64. One too large for that, such as 9223372036854775808,
    // falls through and becomes a double.
    if (!digits.contains(u'.')) {
        const qint64 whole = digits.toLongLong(&ok);
        if (ok)
            return QVariant::fromValue(whole);
    }
    const double d = digits.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return {};
    // A whole value written as 12.0 behaves like 12, which matters for LIKE against a number.
    if (d == std::floor(d) && std::abs(d) < 9.0e15)
        return QVariant::fromValue(qint64(d));
    // Reached by fractions such as 12.5 and by large values. The limit above lies just under 2^53,
    // up to which a double holds every whole number exactly, so the conversion to qint64 loses
    // nothing.
    return QVariant::fromValue(d);
}

std::vector<Token> tokenize(const QString& statement)
{
    return Lexer(statement).run();
}

} // namespace tarn::data::sql
