#pragma once

#include <QString>

namespace tarn::data {

// Both engines read the standard SQL forms (the server with standard_conforming_strings, its
// default), so one spelling serves the file store and the server alike.

/// `text` between two `mark`s, each `mark` inside it doubled.
inline QString enclosedIn(QChar mark, const QString& text)
{
    QString inner = text;
    inner.replace(mark, QString(2, mark));
    return mark + inner + mark;
}

/// A name as an SQL identifier: in double quotes, an inner double quote doubled.
inline QString quotedName(const QString& name)
{
    return enclosedIn(u'"', name);
}

/// A text as an SQL literal: in apostrophes, an inner apostrophe doubled.
inline QString quotedText(const QString& text)
{
    return enclosedIn(u'\'', text);
}

} // namespace tarn::data
