#pragma once

#include <QString>

namespace tarn::data {

// Both engines read the standard SQL forms (the server with standard_conforming_strings, its
// default), so one spelling serves the file store and the server alike.

/// A name as an SQL identifier: in double quotes, an inner double quote doubled.
inline QString quotedName(const QString& name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

/// A text as an SQL literal: in apostrophes, an inner apostrophe doubled.
inline QString quotedText(const QString& text)
{
    QString inner = text;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

} // namespace tarn::data
