/*
 * Translates the text of a SELECT into engine SQL with bound values, and can take index narrowings
 * off a finished condition again. translateStatement runs the Lexer over the whole text, then
 * gives the tokens to a Parser whose rules descend from OR to single operands and return Expr
 * pieces. The values collect in m_binds in the order of their ? marks. A LIKE on %text% may add
 * candidates from a search index; run appends them to the condition as AND terms, and
 * splitNarrowings depends on exactly that shape.
 */
#include "statement_translator.h"

#include "dates.h"
#include "sql_quoting.h"
#include "unicode_like.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

enum class Tok {
    Name, // plain or [bracketed] identifier, or a keyword
    Text, // 'quoted text'
    Date, // #date#
    Number,
    LParen,
    RParen,
    Comma,
    // One kind for both meanings; the Parser tells the column list from a multiplication by where
    // the star stands.
    Star,
    Plus,
    Minus,
    Slash,
    Semicolon,
    Eq,
    // Written <> or != in the statement; the engine SQL gets <> for both.
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    End
};

struct Token
{
    Tok kind = Tok::End;
    qsizetype pos = 0;      // index in the statement text, for error messages
    QString text;           // name, or the unquoted value of a text literal
    bool bracketed = false; // a [name] is never a keyword
    QVariant value;         // bound value of a literal
};

// Quotes a piece of the statement so the user sees where it went wrong.
[[noreturn]] void fail(const QString& statement, qsizetype pos, const QString& reason)
{
    // The End token has the text's size as its position, so there is nothing left to quote there.
    if (pos >= statement.size())
        throw DataError(u"Błąd w instrukcji SQL, na jej końcu: %1."_s.arg(reason));
    constexpr qsizetype excerptLength = 24;
    // Collapses line breaks and runs of spaces, so the message stays on one line.
    QString excerpt = statement.mid(pos, excerptLength).simplified();
    if (pos + excerptLength < statement.size())
        excerpt += u'…';
    // The position is shown counting from one. Excerpt and reason go into a single arg call, so a
    // %3 inside a quoted LIKE pattern is not taken for a place marker.
    throw DataError(u"Błąd w instrukcji SQL, znak %1 („%2”): %3."_s.arg(pos + 1).arg(excerpt, reason));
}

// Letters of other alphabets count, such as ł. The test sees one UTF-16 unit, so a letter stored
// as a surrogate pair is refused.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
// Digits of other scripts are left out, so the number conversions get ASCII digits only.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isNameChar(QChar c)
{
    return isNameStart(c) || isAsciiDigit(c);
}

// Keywords are ASCII; comparing only ASCII letters keeps folded look-alikes from becoming keywords.
bool sameKeyword(const QString& word, QLatin1StringView keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word.at(i).unicode();
        // Moves only A to Z, by the 32 between the ASCII cases. The Kelvin sign, which Unicode
        // folds to k, therefore cannot spell LIKE.
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        if (lower != char16_t(keyword.at(i).toLatin1()))
            return false;
    }
    return true;
}

// Holds the words the Parser tests with keyword(). A new keyword has to be added here as well, or
// name() and primary() would accept it as a column.
constexpr QLatin1StringView reservedWords[] = {
    "select"_L1, "from"_L1, "where"_L1, "order"_L1, "by"_L1,   "asc"_L1, "desc"_L1,    "and"_L1,
    "or"_L1,     "not"_L1,  "like"_L1,  "is"_L1,    "null"_L1, "in"_L1,  "between"_L1,
};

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
    // A number without a point stays an integer when it fits 64 bits. A longer one falls through
    // to the double below and may lose its last digits.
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
    // Left for fractions such as 12.5 and for whole values from 9.0e15 up. Below that bound, which
    // is under 2^53, a double holds whole numbers exactly, so the conversion above loses nothing.
    return QVariant::fromValue(d);
}

// Walks the text once, with m_i at the next unread character. It keeps a reference to the text,
// which has to outlive it.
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
            // Reached only when something other than space is left, so a closing semicolon with
            // spaces after it passes, while a second semicolon fails.
            if (!out.empty() && out.back().kind == Tok::Semicolon)
                fail(m_s, m_i, u"dozwolona jest tylko jedna instrukcja, a po średniku jest dalszy tekst"_s);
            out.push_back(next());
        }
        // The Parser finds the end by this token and not by the size of the list, so it is added
        // even when the text gave no other.
        Token end;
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

    // Past the end it gives a null character, which matches none of the tests made on it here, so
    // callers need no bounds check.
    QChar peek(qsizetype ahead = 0) const { return m_i + ahead < m_s.size() ? m_s.at(m_i + ahead) : QChar(); }

    Token simple(Tok kind, qsizetype length)
    {
        Token t;
        t.kind = kind;
        t.pos = m_i;
        m_i += length;
        return t;
    }

    // Expects a character that is not a space at m_i, which run ensures. Each way out either
    // returns a token with m_i moved past it or throws.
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
        // SQLite takes double quotes for an identifier first, so text written this way could be
        // read as a column.
        case u'"':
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
            // Two minus signs in a row open a comment in SQL, so 5--3 is refused, while 5 - -3
            // gives separate tokens.
            if (peek(1) == u'-')
                fail(m_s, m_i, u"komentarze są niedozwolone"_s);
            return simple(Tok::Minus, 1);
        case u'/':
            if (peek(1) == u'*')
                fail(m_s, m_i, u"komentarze są niedozwolone"_s);
            return simple(Tok::Slash, 1);
        case u'<':
            // The longer signs are tried first; otherwise <= would come out as < followed by =.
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
            break;
        default:
            break;
        }
        // A point starts a number only before a digit: .5 is read as one, while the point in
        // t.name ends as an unknown character.
        if (isAsciiDigit(c) || (c == u'.' && isAsciiDigit(peek(1))))
            return number();
        if (isNameStart(c))
            return plainName();
        fail(m_s, m_i, u"nieznany znak „%1”"_s.arg(c));
    }

    Token quotedText()
    {
        Token t;
        t.kind = Tok::Text;
        // Keeps the place of the opening apostrophe, which is what the error for an unclosed text
        // points at.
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
                // The text ends here, and the next character decides whether it ended well:
                // 'O'Brien' leaves the loop after O, and the B then fails.
                break;
            }
        }
        // A search text with a quote ends the text early and leaves the rest glued to it.
        if (isNameChar(peek()) || peek() == u'%')
            fail(m_s, m_i - 1, u"apostrof wewnątrz tekstu kończy go przedwcześnie"_s);
        // For 'it''s' both hold it's. The value is what gets bound; the text lets the Parser
        // examine a LIKE pattern.
        t.value = t.text;
        return t;
    }

    Token dateLiteral()
    {
        Token t;
        t.kind = Tok::Date;
        t.pos = m_i++;
        // The first # after the opening one closes the literal, and only the text between them is
        // read as a date.
        const qsizetype close = m_s.indexOf(u'#', m_i);
        if (close < 0)
            fail(m_s, t.pos, u"brak znaku # zamykającego datę"_s);
        const QString inner = m_s.mid(m_i, close - m_i);
        const auto reading = dates::fromLiteral(inner);
        if (!reading)
            fail(m_s, t.pos, u"nieprawidłowa data „%1”"_s.arg(inner));
        // Binds the date in its stored form, whatever spelling the statement used.
        t.value = dates::storedText(*reading);
        m_i = close + 1;
        return t;
    }

    Token bracketedName()
    {
        Token t;
        t.kind = Tok::Name;
        t.bracketed = true;
        t.pos = m_i++;
        // The first ] closes the name, so a name cannot contain one.
        const qsizetype close = m_s.indexOf(u']', m_i);
        if (close < 0)
            fail(m_s, t.pos, u"brak nawiasu ] zamykającego nazwę"_s);
        t.text = m_s.mid(m_i, close - m_i);
        // Letters, digits, '_' and inner spaces: enough for real names, nothing the engine could read as syntax.
        const bool valid =
            !t.text.isEmpty() && !t.text.front().isSpace() &&
            std::all_of(t.text.cbegin(), t.text.cend(), [](QChar c) { return isNameChar(c) || c == u' '; });
        // The emptiness test has to come before front(), which needs a character. Unlike a plain
        // name, a bracketed one may start with a digit, as in [2 floor].
        if (!valid)
            fail(m_s, t.pos, u"niedozwolona nazwa w nawiasach kwadratowych"_s);
        m_i = close + 1;
        return t;
    }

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
        // Refuses 12abc and 1.2.3, and also 1e5, because the e counts as a name character.
        if (isNameChar(peek()) || peek() == u'.')
            fail(m_s, t.pos, u"nieprawidłowa liczba"_s);
        // The digits stay in text too, since negativeNumber reads them again with a sign.
        t.value = numberValue(t.text);
        if (!t.value.isValid())
            fail(m_s, t.pos, u"liczba poza zakresem"_s);
        return t;
    }

    // Keywords come out as plain names as well; the Parser decides by position whether a word acts
    // as one.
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

    const QString& m_s;
    qsizetype m_i = 0;
};

// A restriction of the key to a search index's candidates, implied by a condition.
struct Narrowing
{
    // Contains exactly one ?, whose value is bind. splitNarrowings counts on this when it takes
    // one value off for each term.
    QString sql;
    QVariant bind;
};

// A piece of engine SQL; a condition yields true or false, anything else is a value.
struct Expr
{
    QString sql;
    bool condition = false;
    bool column = false; // names a column somewhere
    bool text = false;   // is exactly one text column, which then decides how to compare
    QString columnName = {};           // set when this is a bare column
    std::optional<QString> literal = {}; // set when this is a text literal
    QList<Narrowing> narrowings = {};  // hold for every row for which this condition is true
};

// The text every row matching `pattern` contains, when the pattern is %text% with no other
// wildcard; an index cannot find shorter text.
std::optional<QString> containedText(const QString& pattern)
{
    // A single % would pass both the start and the end test, so the size is checked first.
    if (pattern.size() < 2 || !pattern.startsWith(u'%') || !pattern.endsWith(u'%'))
        return std::nullopt;
    qsizetype from = 0, to = pattern.size();
    while (from < to && pattern.at(from) == u'%')
        ++from;
    while (to > from && pattern.at(to - 1) == u'%')
        --to;
    const QString inner = pattern.mid(from, to - from);
    // A wildcard left inside, as in %ab_cd%, means that matching rows share no single known text.
    if (inner.contains(u'%') || inner.contains(u'_') || inner.contains(QChar(0)))
        return std::nullopt;
    // LIKE compares folded text; so does the index. Three code points make one trigram.
    const QString folded = foldForSearch(inner);
    if (folded.toUcs4().size() < 3)
        return std::nullopt;
    return folded;
}

// arg fills in the name at both places. splitNarrowings recognises this wording by a regular
// expression, so the two have to change together.
QString candidatesOf(const QString& quotedIndex)
{
    return u"SELECT rowid FROM %1 WHERE %1 MATCH ?"_s.arg(quotedIndex);
}

// Reads one statement and is then used up: the position, the depth and the bound values are not
// reset. Statement, collation and indexes are references that have to stay alive until run
// returns.
class Parser
{
public:
    Parser(const QString& s, std::vector<Token> tokens, const TextCollation& collation, const SearchIndexes& indexes)
        : m_s(s), m_t(std::move(tokens)), m_collation(collation), m_indexes(indexes)
    {}

    SelectStatement run()
    {
        SelectStatement st;
        if (!keyword("select"_L1))
            fail(m_s, cur().pos, u"dozwolona jest tylko instrukcja SELECT"_s);
        ++m_i;
        if (cur().kind == Tok::Star) {
            ++m_i;
        } else {
            do {
                st.columns << name(u"oczekiwano * albo nazwy kolumny"_s);
            } while (accept(Tok::Comma));
        }
        expectKeyword("from"_L1, u"oczekiwano słowa FROM"_s);
        st.table = name(u"oczekiwano nazwy tabeli"_s);
        // Has to be known before the condition and the order list, whose columns are looked up by
        // table and name.
        m_table = st.table;
        if (keyword("where"_L1)) {
            ++m_i;
            const qsizetype at = cur().pos;
            const Expr e = orExpr();
            if (!e.condition)
                fail(m_s, at, u"oczekiwano warunku"_s);
            st.where = e.sql;
            st.whereBinds = m_binds;
            // Wraps the condition once and adds one term per narrowing, so "name" LIKE ? becomes
            // ("name" LIKE ?) AND "id" IN (SELECT rowid FROM "ix" WHERE "ix" MATCH ?). Without
            // narrowings the condition gets no outer parentheses.
            if (!e.narrowings.isEmpty()) {
                st.where = u'(' + st.where + u')';
                for (const Narrowing& n : e.narrowings) {
                    st.where += u" AND "_s + n.sql;
                    // Added after the condition's own values, as the ? of the term also comes
                    // after theirs.
                    st.whereBinds << n.bind;
                }
            }
        }
        if (keyword("order"_L1)) {
            ++m_i;
            expectKeyword("by"_L1, u"oczekiwano słowa BY"_s);
            QStringList items;
            do {
                const QString column = name(u"oczekiwano nazwy kolumny"_s);
                // SQL wants the collation before the direction, as in "name" COLLATE nc DESC.
                QString item = quotedName(column) + collateFor(column);
                if (keyword("asc"_L1)) {
                    item += u" ASC"_s;
                    ++m_i;
                } else if (keyword("desc"_L1)) {
                    item += u" DESC"_s;
                    ++m_i;
                }
                items << item;
            } while (accept(Tok::Comma));
            st.orderBy = items.join(u", "_s);
        }
        accept(Tok::Semicolon);
        if (cur().kind != Tok::End)
            fail(m_s, cur().pos, u"nieoczekiwany dalszy ciąg instrukcji"_s);
        return st;
    }

private:
    // Limits recursion through NOT and parentheses together. A level is counted on entry and given
    // back after its closing part, so siblings such as (a = 1) AND (b = 2) never add up.
    static constexpr int maxDepth = 64;

    // Relies on the End token the Lexer appends: no rule consumes it, so m_i stays inside the
    // list.
    const Token& cur() const { return m_t[m_i]; }
    const Token& ahead() const { return m_t[std::min(m_i + 1, m_t.size() - 1)]; }

    // A clearer message than the grammar's own for "(select …".
    void refuseSubquery() const
    {
        const Token& next = ahead();
        if (cur().kind == Tok::LParen && next.kind == Tok::Name && !next.bracketed &&
            sameKeyword(next.text, "select"_L1))
            fail(m_s, next.pos, u"podzapytania są niedozwolone"_s);
    }

    bool keyword(QLatin1StringView word) const
    {
        return cur().kind == Tok::Name && !cur().bracketed && sameKeyword(cur().text, word);
    }

    void expectKeyword(QLatin1StringView word, const QString& reason)
    {
        if (!keyword(word))
            fail(m_s, cur().pos, reason);
        ++m_i;
    }

    bool accept(Tok kind)
    {
        if (cur().kind != kind)
            return false;
        ++m_i;
        return true;
    }

    void expect(Tok kind, const QString& reason)
    {
        if (!accept(kind))
            fail(m_s, cur().pos, reason);
    }

    QString name(const QString& reason)
    {
        if (cur().kind != Tok::Name || isReserved(cur()))
            fail(m_s, cur().pos, reason);
        return m_t[m_i++].text;
    }

    bool isTextColumn(const QString& column) const
    {
        // The callback may be unset, so it is tested before the call. Without a collation name no
        // column counts as text, and comparisons stay as written.
        return !m_collation.name.isEmpty() && m_collation.isTextColumn && m_collation.isTextColumn(m_table, column);
    }

    QString collateFor(const QString& column) const
    {
        return isTextColumn(column) ? u" COLLATE "_s + m_collation.name : QString();
    }

    // The collation goes on the text column's side; SQLite then uses it for the whole comparison.
    void collateComparison(Expr& left, Expr* right) const
    {
        const QString collate = u" COLLATE "_s + m_collation.name;
        if (left.text)
            left.sql += collate;
        else if (right && right->text)
            right->sql += collate;
    }

    void enter(qsizetype pos)
    {
        if (++m_depth > maxDepth)
            fail(m_s, pos, u"zbyt głębokie zagnieżdżenie warunku"_s);
    }

    void needValue(const Expr& e, qsizetype pos) const
    {
        if (e.condition)
            fail(m_s, pos, u"po warunku nie może stać porównanie ani działanie"_s);
    }

    // Windows only compare columns; a condition of constants alone ('a'='a') is what a quote
    // smuggled in through a search text produces.
    void needColumn(bool hasColumn, qsizetype pos) const
    {
        if (!hasColumn)
            fail(m_s, pos, u"porównanie musi dotyczyć kolumny tabeli"_s);
    }

    void needCondition(const Expr& e, qsizetype pos) const
    {
        if (!e.condition)
            fail(m_s, pos, u"oczekiwano warunku"_s);
    }

    // OR calls AND and AND calls NOT, so a = 1 OR b = 2 AND c = 3 groups the last two, just as
    // SQLite does with the same flat text.
    Expr orExpr() { return conditionChain(&Parser::andExpr, "or"_L1, u" OR "_s); }

    Expr andExpr() { return conditionChain(&Parser::notExpr, "and"_L1, u" AND "_s); }

    /// Conditions joined by one logical keyword, each side a condition of the next level.
    Expr conditionChain(Expr (Parser::*operand)(), QLatin1StringView word, const QString& sql)
    {
        qsizetype at = cur().pos;
        Expr left = (this->*operand)();
        while (keyword(word)) {
            needCondition(left, at);
            ++m_i;
            // Moves on with the operand being read, so the error points at the side that is no
            // condition.
            at = cur().pos;
            const Expr right = (this->*operand)();
            needCondition(right, at);
            left.sql += sql + right.sql;
            // Both sides of AND hold for its rows; either side of OR may not.
            if (word == "and"_L1)
                left.narrowings += right.narrowings;
            else
                left.narrowings.clear();
        }
        return left;
    }

    Expr notExpr()
    {
        if (!keyword("not"_L1))
            return predicate();
        enter(cur().pos);
        ++m_i;
        const qsizetype at = cur().pos;
        const Expr inner = notExpr();
        needCondition(inner, at);
        --m_depth;
        // The result carries no narrowings, because the index lists rows that hold the text and
        // NOT may want the others.
        return {u"NOT "_s + inner.sql, true};
    }

    Expr predicate()
    {
        const qsizetype start = cur().pos;
        Expr left = additive();
        const Token& op = cur();
        const qsizetype at = op.pos;
        QString sqlOp;
        switch (op.kind) {
        case Tok::Eq:
            sqlOp = u"="_s;
            break;
        case Tok::Ne:
            sqlOp = u"<>"_s;
            break;
        case Tok::Lt:
            sqlOp = u"<"_s;
            break;
        case Tok::Gt:
            sqlOp = u">"_s;
            break;
        case Tok::Le:
            sqlOp = u"<="_s;
            break;
        case Tok::Ge:
            sqlOp = u">="_s;
            break;
        default:
            break;
        }
        if (!sqlOp.isEmpty()) {
            // A condition cannot be compared again: (a = 1) = 2 stops here.
            needValue(left, at);
            ++m_i;
            Expr right = valueOperand();
            needColumn(left.column || right.column, start);
            collateComparison(left, &right);
            return {left.sql + u' ' + sqlOp + u' ' + right.sql, true};
        }
        if (keyword("is"_L1)) {
            needValue(left, at);
            needColumn(left.column, start);
            ++m_i;
            const bool negated = keyword("not"_L1);
            if (negated)
                ++m_i;
            // NULL is accepted only after IS. Elsewhere it is a reserved word that no operand rule
            // takes, so a = NULL fails.
            expectKeyword("null"_L1, u"oczekiwano słowa NULL"_s);
            return {left.sql + (negated ? u" IS NOT NULL"_s : u" IS NULL"_s), true};
        }
        const bool negated = keyword("not"_L1);
        if (negated)
            ++m_i;
        QString prefix = left.sql + (negated ? u" NOT "_s : u" "_s);
        if (keyword("like"_L1)) {
            needValue(left, at);
            ++m_i;
            const Expr pattern = valueOperand();
            needColumn(left.column || pattern.column, start);
            // An empty answer means the plain LIKE is used. SQL from the callback has to keep the
            // ? marks of both operands in order, since their values are already recorded.
            const QString own = m_collation.like ? m_collation.like(left.sql, pattern.sql, negated) : QString();
            Expr like{own.isEmpty() ? prefix + u"LIKE "_s + pattern.sql : own, true};
            if (!negated)
                like.narrowings = narrowingFor(left, pattern);
            return like;
        }
        if (keyword("in"_L1)) {
            needValue(left, at);
            needColumn(left.column, start);
            ++m_i;
            // There is no right side to collate, as the list holds constants only. The call
            // extends left.sql, hence the new prefix after it.
            collateComparison(left, nullptr);
            prefix = left.sql + (negated ? u" NOT "_s : u" "_s);
            return {prefix + u"IN ("_s + literalList() + u')', true};
        }
        if (keyword("between"_L1)) {
            needValue(left, at);
            ++m_i;
            const Expr low = valueOperand();
            expectKeyword("and"_L1, u"oczekiwano słowa AND w BETWEEN"_s);
            const Expr high = valueOperand();
            needColumn(left.column || low.column || high.column, start);
            collateComparison(left, nullptr);
            prefix = left.sql + (negated ? u" NOT "_s : u" "_s);
            return {prefix + u"BETWEEN "_s + low.sql + u" AND "_s + high.sql, true};
        }
        if (negated)
            fail(m_s, cur().pos, u"po NOT oczekiwano LIKE, IN albo BETWEEN"_s);
        // No operator followed, so the operand goes up as it is: a value, or a condition in
        // parentheses.
        return left;
    }

    // Reads one side of a comparison. It stops at keywords, so the lower bound of BETWEEN ends
    // before its AND.
    Expr valueOperand()
    {
        const qsizetype at = cur().pos;
        Expr e = additive();
        needValue(e, at);
        return e;
    }

    QString literalList()
    {
        refuseSubquery();
        expect(Tok::LParen, u"oczekiwano nawiasu z listą wartości"_s);
        QStringList marks;
        do {
            if (cur().kind == Tok::Minus)
                marks << negativeNumber();
            else if (cur().kind == Tok::Text || cur().kind == Tok::Date || cur().kind == Tok::Number)
                marks << bind(m_t[m_i++].value);
            else
                fail(m_s, cur().pos, u"na liście IN mogą stać tylko stałe wartości"_s);
        } while (accept(Tok::Comma));
        expect(Tok::RParen, u"oczekiwano nawiasu zamykającego listę"_s);
        return marks.join(u", "_s);
    }

    Expr additive() { return operatorChain(&Parser::multiplicative, Tok::Plus, u" + "_s, Tok::Minus, u" - "_s); }

    Expr multiplicative() { return operatorChain(&Parser::unary, Tok::Star, u" * "_s, Tok::Slash, u" / "_s); }

    /// One precedence level of left-associative operators over the next level's operands.
    Expr operatorChain(Expr (Parser::*operand)(), Tok first, const QString& firstSql, Tok second,
                       const QString& secondSql)
    {
        Expr left = (this->*operand)();
        while (cur().kind == first || cur().kind == second) {
            const QString op = cur().kind == first ? firstSql : secondSql;
            needValue(left, cur().pos);
            ++m_i;
            const qsizetype at = cur().pos;
            const Expr right = (this->*operand)();
            needValue(right, at);
            left.sql += op + right.sql;
            left.text = false; // arithmetic gives a number
            // One column on either side is enough, so 2 * price > 10 passes needColumn.
            left.column = left.column || right.column;
        }
        return left;
    }

    Expr unary()
    {
        if (cur().kind == Tok::Minus)
            return {negativeNumber(), false};
        return primary();
    }

    QString negativeNumber()
    {
        ++m_i;
        if (cur().kind != Tok::Number)
            fail(m_s, cur().pos, u"minus może stać tylko przed liczbą"_s);
        // Reads the digits again with the sign instead of negating the token's value:
        // 9223372036854775808 alone does not fit 64 bits and became a double, but with the minus
        // it is an exact integer.
        return bind(numberValue(u'-' + m_t[m_i++].text));
    }

    Expr primary()
    {
        // A reference into m_t, still good after ++m_i, because only the index moves and the list
        // stays as it is.
        const Token& t = cur();
        switch (t.kind) {
        case Tok::Text:
        case Tok::Date:
        case Tok::Number: {
            ++m_i;
            Expr e{bind(t.value), false};
            if (t.kind == Tok::Text)
                e.literal = t.text;
            return e;
        }
        case Tok::LParen: {
            refuseSubquery();
            enter(t.pos);
            ++m_i;
            Expr inner = orExpr();
            expect(Tok::RParen, u"oczekiwano nawiasu zamykającego"_s);
            --m_depth;
            Expr grouped{u'(' + inner.sql + u')', inner.condition, inner.column, inner.text && !inner.condition};
            // A condition means the same inside parentheses, so its narrowings still hold for the
            // group.
            if (inner.condition)
                grouped.narrowings = inner.narrowings;
            return grouped;
        }
        case Tok::Name:
            // The word is reserved and would fail below anyway; this gives the more precise
            // message.
            if (sameKeyword(t.text, "select"_L1) && !t.bracketed)
                fail(m_s, t.pos, u"podzapytania są niedozwolone"_s);
            if (!isReserved(t)) {
                if (ahead().kind == Tok::LParen)
                    fail(m_s, t.pos, u"wywołania funkcji są niedozwolone"_s);
                ++m_i;
                return {quotedName(t.text), false, true, isTextColumn(t.text), t.text};
            }
            break;
        default:
            break;
        }
        // Reached by reserved words, by End and by signs that cannot start an operand.
        fail(m_s, t.pos, u"oczekiwano nazwy kolumny albo wartości"_s);
    }

    QList<Narrowing> narrowingFor(const Expr& column, const Expr& pattern) const
    {
        // Arithmetic on a column leaves columnName set but changes sql, so both are checked to be
        // sure the column stands alone.
        if (!m_indexes.lookup || column.columnName.isEmpty() || column.sql != quotedName(column.columnName) ||
            !pattern.literal)
            return {};
        const std::optional<QString> text = containedText(*pattern.literal);
        if (!text)
            return {};
        const std::optional<SubstringIndex> index = m_indexes.lookup(m_table, column.columnName);
        // Having no index is no error: the condition finds the same rows without the extra term.
        if (!index)
            return {};
        QString phrase = *text;
        // A quote inside a quoted phrase is written twice, and the braces limit the search to one
        // column. Column name with the text ab"cd gives {name} : "ab""cd".
        phrase.replace(u'"', u"\"\""_s);
        const QString table = quotedName(index->table);
        return {{u"%1 IN (%2)"_s.arg(quotedName(index->keyColumn), candidatesOf(table)),
                 u"{%1} : \"%2\""_s.arg(index->column, phrase)}};
    }

    QString bind(const QVariant& v)
    {
        // Has to be called in the order the marks appear in the SQL, since nothing else pairs a
        // value with its mark.
        m_binds << v;
        return u"?"_s;
    }

    const QString& m_s;
    std::vector<Token> m_t;
    size_t m_i = 0;
    int m_depth = 0;
    QVariantList m_binds;
    const TextCollation& m_collation;
    const SearchIndexes& m_indexes;
    QString m_table;
};

} // namespace

// Undoes what run appended: returns the bare condition with its own values, and each narrowing as
// the SELECT for its candidates with the value for it.
NarrowedCondition splitNarrowings(const QString& where, const QVariantList& binds)
{
    // Narrowings are appended last, each with its value last: " AND key IN (candidates)".
    static const QRegularExpression last(u" AND \"[^\"]+\" IN \\((SELECT rowid FROM (\"[^\"]+\") WHERE \\2 MATCH \\?)\\)$"_s);
    NarrowedCondition out{where, binds, {}};
    // The expression is anchored at the end, so each round removes the last term. With values p,
    // q, r and two terms, the first round takes r and the second q; prepend restores the order q,
    // r, and p stays with the condition.
    for (;;) {
        const QRegularExpressionMatch m = last.match(out.where);
        // takeLast needs a value, so running out of them ends the loop even if the text still
        // matches.
        if (!m.hasMatch() || out.binds.isEmpty())
            break;
        out.narrowings.prepend({m.captured(1), out.binds.takeLast()});
        out.where.truncate(m.capturedStart());
    }
    // The condition itself was put in parentheses before the first narrowing.
    if (!out.narrowings.isEmpty() && out.where.startsWith(u'(') && out.where.endsWith(u')'))
        out.where = out.where.mid(1, out.where.size() - 2);
    // A condition without narrowings comes back untouched. Stripping it too would ruin (a = ?) OR
    // (b = ?), which also starts and ends with a parenthesis.
    return out;
}

SelectStatement translateStatement(const QString& text, const TextCollation& collation, const SearchIndexes& indexes)
{
    // Blank text gets its own message; otherwise the Parser would complain about a missing SELECT.
    if (text.trimmed().isEmpty())
        throw DataError(u"Pusta instrukcja SQL."_s);
    // The Lexer finishes before the Parser starts, so a bad character late in the text is reported
    // ahead of a grammar error near its beginning.
    return Parser(text, Lexer(text).run(), collation, indexes).run();
}

} // namespace tarn::data
