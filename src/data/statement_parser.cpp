/*
 * Turns the tokens of one SELECT statement into engine SQL by recursive descent, with a ? in place
 * of each literal. Control goes from orExpr down through AND, NOT, comparisons, sums and products
 * to primary, and each level returns an Expr whose SQL the caller extends. The literals gather in
 * m_binds in the order of their marks, so pieces have to be joined in the order they were read. A
 * LIKE on %text% can also yield index narrowings, which are returned apart from the condition.
 */
#include "statement_parser.h"

#include "sql_quoting.h"
#include "unicode_like.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::data::sql {

namespace {

// A piece of engine SQL; a condition yields true or false, anything else is a value.
struct Expr
{
    QString sql;
    bool condition = false;
    bool column = false;                   // names a column somewhere
    bool text = false;                     // is exactly one text column, which then decides how to compare
    QString columnName = {};               // set when this is a bare column
    std::optional<QString> literal = {};   // set when this is a text literal
    QList<IndexNarrowing> narrowings = {}; // hold for every row for which this condition is true
};

// The text every row matching `pattern` contains, when the pattern is %text% with no other
// wildcard; an index cannot find shorter text.
std::optional<QString> containedText(const QString& pattern)
{
    // A lone % both starts and ends with the wildcard, so the length test keeps it out.
    if (pattern.size() < 2 || !pattern.startsWith(u'%') || !pattern.endsWith(u'%'))
        return std::nullopt;
    // Strips the runs of % from both ends. For %%abcd% from stops at 2 and to at 6, leaving abcd;
    // for %%% the two meet and the empty rest is too short below.
    qsizetype from = 0, to = pattern.size();
    while (from < to && pattern.at(from) == u'%')
        ++from;
    while (to > from && pattern.at(to - 1) == u'%')
        --to;
    const QString inner = pattern.mid(from, to - from);
    if (inner.contains(u'%') || inner.contains(u'_') || inner.contains(QChar(0)))
        return std::nullopt;
    // LIKE compares folded text; so does the index. Three code points make one trigram.
    const QString folded = foldForSearch(inner);
    // Counted after folding, which may change the length, and in code points, because size() would
    // count a surrogate pair as two.
    if (folded.toUcs4().size() < 3)
        return std::nullopt;
    return folded;
}

// One instance serves one statement: m_i only moves forward, and m_binds and m_depth are not
// reset. The statement, the collation and the indexes are held by reference and have to outlive
// it; the tokens are its own.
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
        // Set before WHERE and ORDER BY are read, because both look up their columns under this
        // table.
        m_table = st.table;
        if (keyword("where"_L1)) {
            ++m_i;
            const qsizetype at = cur().pos;
            const Expr e = orExpr();
            // orExpr lets a plain value through, so WHERE price + 1 gets as far as this test.
            if (!e.condition)
                fail(m_s, at, u"oczekiwano warunku"_s);
            st.where = e.sql;
            // Complete at this point: ORDER BY takes names only and adds no further values.
            st.whereBinds = m_binds;
            st.narrowings = e.narrowings;
        }
        if (keyword("order"_L1)) {
            ++m_i;
            expectKeyword("by"_L1, u"oczekiwano słowa BY"_s);
            QStringList items;
            do {
                const QString column = name(u"oczekiwano nazwy kolumny"_s);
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
        // Catches what no rule consumed, such as the second = in a = 1 = 2.
        if (cur().kind != Tok::End)
            fail(m_s, cur().pos, u"nieoczekiwany dalszy ciąg instrukcji"_s);
        return st;
    }

private:
    // NOT and parentheses share this limit, since both recurse; it bounds the call stack. The 65th
    // open level fails, while long AND and OR chains run in a loop and do not count.
    static constexpr int maxDepth = 64;

    // There is no bounds check: the tokens have to end with End, and no rule steps past it.
    const Token& cur() const { return m_t[m_i]; }
    // Clamped to the last token, so looking ahead from End gives End again.
    const Token& ahead() const { return m_t[std::min(m_i + 1, m_t.size() - 1)]; }

    // A clearer message than the grammar's own for "(select …".
    void refuseSubquery() const
    {
        const Token& next = ahead();
        if (cur().kind == Tok::LParen && next.kind == Tok::Name && !next.bracketed &&
            sameKeyword(next.text, "select"_L1))
            fail(m_s, next.pos, u"podzapytania są niedozwolone"_s);
    }

    // Only tests the word; the caller has to step past it.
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

    // Returns the name as written, without quotes, and steps past it. SELECT a, FROM t fails at
    // FROM, because a reserved word is no name unless it is bracketed.
    QString name(const QString& reason)
    {
        if (cur().kind != Tok::Name || isReserved(cur()))
            fail(m_s, cur().pos, reason);
        return m_t[m_i++].text;
    }

    // False when the collation has no name, so an Expr marked as text implies that
    // collateComparison has a name to append.
    bool isTextColumn(const QString& column) const
    {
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

    // The caller lowers m_depth itself once its inner part is read. A failure throws and ends the
    // whole parse, so nothing has to restore the count then.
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

    // The SQL is joined without added parentheses. That keeps the meaning because SQLite ranks NOT
    // over AND and AND over OR, as these levels do.
    Expr orExpr() { return conditionChain(&Parser::andExpr, "or"_L1, u" OR "_s); }

    Expr andExpr() { return conditionChain(&Parser::notExpr, "and"_L1, u" AND "_s); }

    /// Conditions joined by one logical keyword, each side a condition of the next level.
    Expr conditionChain(Expr (Parser::*operand)(), QLatin1StringView word, const QString& sql)
    {
        qsizetype at = cur().pos;
        Expr left = (this->*operand)();
        // Without the keyword the first operand goes back unchanged, even when it is a plain
        // value. This is what lets the parentheses in (a + 1) * 2 go through orExpr.
        while (keyword(word)) {
            needCondition(left, at);
            ++m_i;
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
        // Leaves the inner narrowings behind: rows for which the inner condition is false need not
        // be among the index's candidates.
        return {u"NOT "_s + inner.sql, true};
    }

    Expr predicate()
    {
        const qsizetype start = cur().pos;
        Expr left = additive();
        // Refers into m_t, which does not change during the parse, so it stays valid while m_i
        // moves on.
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
        // With a collation called nc, name > 'b' on a text column becomes "name" COLLATE nc > ?,
        // and b is bound.
        if (!sqlOp.isEmpty()) {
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
            expectKeyword("null"_L1, u"oczekiwano słowa NULL"_s);
            return {left.sql + (negated ? u" IS NOT NULL"_s : u" IS NULL"_s), true};
        }
        // This NOT stands after the operand, as in a NOT IN (1); one in front of the condition was
        // already taken by notExpr.
        const bool negated = keyword("not"_L1);
        if (negated)
            ++m_i;
        QString prefix = left.sql + (negated ? u" NOT "_s : u" "_s);
        if (keyword("like"_L1)) {
            needValue(left, at);
            ++m_i;
            const Expr pattern = valueOperand();
            needColumn(left.column || pattern.column, start);
            // The collation may supply its own SQL for LIKE, and an empty result selects the plain
            // operator. The operands' values are already bound, so that SQL has to keep their ?
            // marks, once each and in the same order.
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
            // This changes left.sql, so the prefix made earlier is out of date and has to be built
            // again.
            collateComparison(left, nullptr);
            prefix = left.sql + (negated ? u" NOT "_s : u" "_s);
            return {prefix + u"IN ("_s + literalList() + u')', true};
        }
        if (keyword("between"_L1)) {
            needValue(left, at);
            ++m_i;
            const Expr low = valueOperand();
            // This AND belongs to BETWEEN and is consumed before andExpr can see it. In a BETWEEN
            // 1 AND 5 AND b = 2 only the second AND joins conditions.
            expectKeyword("and"_L1, u"oczekiwano słowa AND w BETWEEN"_s);
            const Expr high = valueOperand();
            needColumn(left.column || low.column || high.column, start);
            collateComparison(left, nullptr);
            prefix = left.sql + (negated ? u" NOT "_s : u" "_s);
            return {prefix + u"BETWEEN "_s + low.sql + u" AND "_s + high.sql, true};
        }
        if (negated)
            fail(m_s, cur().pos, u"po NOT oczekiwano LIKE, IN albo BETWEEN"_s);
        return left;
    }

    Expr valueOperand()
    {
        const qsizetype at = cur().pos;
        Expr e = additive();
        needValue(e, at);
        return e;
    }

    // Binds the values in list order and returns their marks: ('a', -2) gives two marks with a and
    // -2 bound. An empty list fails, as the loop wants a constant first, and so does NULL.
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
        // The flat text keeps the grouping, since SQLite also reads a - b - c from the left.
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
        return bind(numberValue(u'-' + m_t[m_i++].text));
    }

    Expr primary()
    {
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
            // The text mark survives parentheses, so (name) = 'x' is still collated. The
            // columnName does not, so (name) LIKE '%abcd%' gets no narrowing.
            Expr grouped{u'(' + inner.sql + u')', inner.condition, inner.column, inner.text && !inner.condition};
            if (inner.condition)
                grouped.narrowings = inner.narrowings;
            return grouped;
        }
        case Tok::Name:
            if (sameKeyword(t.text, "select"_L1) && !t.bracketed)
                fail(m_s, t.pos, u"podzapytania są niedozwolone"_s);
            if (!isReserved(t)) {
                // Tested before the name is consumed, so abs(x) is reported as a function call and
                // not as a stray parenthesis.
                if (ahead().kind == Tok::LParen)
                    fail(m_s, t.pos, u"wywołania funkcji są niedozwolone"_s);
                ++m_i;
                return {quotedName(t.text), false, true, isTextColumn(t.text), t.text};
            }
            break;
        default:
            break;
        }
        fail(m_s, t.pos, u"oczekiwano nazwy kolumny albo wartości"_s);
    }

    QList<IndexNarrowing> narrowingFor(const Expr& column, const Expr& pattern) const
    {
        // Only a bare column qualifies. Arithmetic extends sql but leaves columnName set, so the
        // comparison with the quoted name is what rules out name + 1.
        if (!m_indexes.lookup || column.columnName.isEmpty() || column.sql != quotedName(column.columnName) ||
            !pattern.literal)
            return {};
        const std::optional<QString> text = containedText(*pattern.literal);
        if (!text)
            return {};
        const std::optional<SubstringIndex> index = m_indexes.lookup(m_table, column.columnName);
        if (!index)
            return {};
        return {{*index, *text}};
    }

    // The marks carry no numbers, so the order of calls is the only link between a value and its
    // place in the SQL.
    QString bind(const QVariant& v)
    {
        m_binds << v;
        return u"?"_s;
    }

    const QString& m_s;
    std::vector<Token> m_t;
    size_t m_i = 0;
    // Number of NOTs and parentheses open at the moment.
    int m_depth = 0;
    QVariantList m_binds;
    const TextCollation& m_collation;
    const SearchIndexes& m_indexes;
    QString m_table;
};

} // namespace

// The Parser is a temporary that lives until run returns, so the references it keeps to the
// arguments stay valid throughout.
SelectStatement parse(const QString& statement, std::vector<Token> tokens, const TextCollation& collation,
                      const SearchIndexes& indexes)
{
    return Parser(statement, std::move(tokens), collation, indexes).run();
}

} // namespace tarn::data::sql
