#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace tarn::data::sql {

enum class Tok {
    Name, // plain or [bracketed] identifier, or a keyword
    Text, // 'quoted text'
    Date, // #date#
    Number,
    LParen,
    RParen,
    Comma,
    Star,
    Plus,
    Minus,
    Slash,
    Semicolon,
    Eq,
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

/// Throws DataError for `reason`, quoting the statement at `pos` so the user sees where it went wrong.
[[noreturn]] void fail(const QString& statement, qsizetype pos, const QString& reason);

/// Whether `word` is the ASCII `keyword` (lower case), without regard to case.
bool sameKeyword(const QString& word, QLatin1StringView keyword);

/// Whether the token is a keyword of the accepted grammar, which no column may be called.
bool isReserved(const Token& t);

/// The bound value of a number as written; invalid when it is beyond what a double holds.
QVariant numberValue(const QString& digits);

/// The statement's tokens, ending with an End token. Throws DataError for text that is no token
/// (an unknown character, an unclosed literal, a comment, a second statement).
std::vector<Token> tokenize(const QString& statement);

} // namespace tarn::data::sql
