#pragma once

#include <QList>
#include <QString>

namespace tarn::storetool {

/// One paragraph of a note: an optional bold label, then plain text.
struct RtfLine
{
    QString bold;
    QString text;
};

/// The markup a Windows rich edit stores for a few lines of Tahoma 8 pt: code page 1250, letters
/// of that page as \'xx, any other letter as \uN?, one \par per line.
QString richEditRtf(const QList<RtfLine>& lines);

} // namespace tarn::storetool
