#include "unicode_like.h"

#include <sqlite3.h>

#include <QList>

#include <vector>

namespace tarn::data {

namespace {

struct PatternToken
{
    enum Kind { Literal, AnyOne, AnyRun } kind;
    char32_t ch;
};

using Pattern = std::vector<PatternToken>;

// Case folding first, then whole code points, so that `_` takes one character even outside the BMP.
QList<uint> folded(const QString& s)
{
    return foldForSearch(s).toUcs4();
}

Pattern compile(const QString& pattern, std::optional<char32_t> escape)
{
    // The escape character is folded like the pattern, so an escaped letter still matches both cases.
    std::optional<char32_t> esc;
    if (escape)
        esc = char32_t(folded(QString::fromUcs4(&*escape, 1)).value(0));
    Pattern out;
    const QList<uint> p = folded(pattern);
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char32_t c = p.at(i);
        if (esc && c == *esc && i + 1 < p.size()) {
            out.push_back({PatternToken::Literal, char32_t(p.at(++i))});
        } else if (c == U'%') {
            if (out.empty() || out.back().kind != PatternToken::AnyRun)
                out.push_back({PatternToken::AnyRun, 0});
        } else if (c == U'_') {
            out.push_back({PatternToken::AnyOne, 0});
        } else {
            out.push_back({PatternToken::Literal, c});
        }
    }
    return out;
}

template <typename Text>
bool matches(const Text& text, const Pattern& pattern)
{
    const qsizetype n = qsizetype(text.size());
    const qsizetype m = qsizetype(pattern.size());
    qsizetype t = 0, p = 0;
    qsizetype runAt = -1, runText = 0; // the last `%` seen and where its run started in the text
    while (t < n) {
        if (p < m && (pattern[p].kind == PatternToken::AnyOne ||
                      (pattern[p].kind == PatternToken::Literal && pattern[p].ch == char32_t(text[t])))) {
            ++p;
            ++t;
        } else if (p < m && pattern[p].kind == PatternToken::AnyRun) {
            runAt = p++;
            runText = t;
        } else if (runAt >= 0) {
            // Let the last `%` take one more character and retry from just after it.
            p = runAt + 1;
            t = ++runText;
        } else {
            return false;
        }
    }
    while (p < m && pattern[p].kind == PatternToken::AnyRun)
        ++p;
    return p == m;
}

/// The folded code points of a UTF-8 value, decoded into `out` without a QString per row: the
/// search re-checks every candidate row, and that allocation was most of its cost. Folding one code
/// point at a time gives exactly what QString::toCaseFolded gives; a malformed byte reads as U+FFFD.
void foldUtf8(const unsigned char* s, int size, std::vector<char32_t>& out)
{
    out.clear();
    out.reserve(size_t(size));
    int i = 0;
    while (i < size) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? char32_t(b + 32) : char32_t(b));
            ++i;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        char32_t least = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, least = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        int k = 1;
        for (; k <= extra && i + k < size && (s[i + k] & 0xC0) == 0x80; ++k)
            c = (c << 6) | (s[i + k] & 0x3F);
        if (k <= extra || c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out.push_back(0xFFFD);
            i += k;
            continue;
        }
        out.push_back(QChar::toCaseFolded(c));
        i += k;
    }
}

QString valueText(sqlite3_value* v)
{
    // sqlite3_value_text gives numbers their usual text ("12", "12.5").
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(s, sqlite3_value_bytes(v));
}

void deletePattern(void* p)
{
    delete static_cast<Pattern*>(p);
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, text[, escape]): SQLite passes the pattern first.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::optional<char32_t> escape;
    if (argc == 3) {
        const QList<uint> e = valueText(argv[2]).toUcs4();
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.first();
    }
    // The text pointer first: sqlite3_value_bytes is only exact after the conversion to text.
    const unsigned char* bytes = sqlite3_value_text(argv[1]);
    thread_local std::vector<char32_t> text;
    foldUtf8(bytes, sqlite3_value_bytes(argv[1]), text);
    if (escape) {
        sqlite3_result_int(ctx, matches(text, compile(valueText(argv[0]), escape)));
        return;
    }
    // The pattern is usually constant for the whole statement: compile it once and keep it with
    // the argument. SQLite may discard it at any time, so read it back rather than keep the pointer.
    if (auto* cached = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, matches(text, *cached));
        return;
    }
    Pattern pattern = compile(valueText(argv[0]), std::nullopt);
    sqlite3_result_int(ctx, matches(text, pattern));
    sqlite3_set_auxdata(ctx, 0, new Pattern(std::move(pattern)), deletePattern);
}

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray text = foldForSearch(valueText(argv[0])).toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

QString foldForSearch(const QString& text)
{
    return text.toCaseFolded();
}

bool unicodeLike(const QString& text, const QString& pattern, std::optional<char32_t> escape)
{
    const QByteArray bytes = text.toUtf8();
    std::vector<char32_t> folded;
    foldUtf8(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), folded);
    return matches(folded, compile(pattern, escape));
}

int registerUnicodeLike(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, kSearchFoldFunction, 1, flags, nullptr, foldFunction, nullptr, nullptr,
                                        nullptr);
    return rc;
}

} // namespace tarn::data
