#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

namespace tarn::reports {

/// A font as a template names it: the Windows family, the size in points and the style.
struct TemplateFont
{
    QString family = QStringLiteral("Arial");
    qreal pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    /// The font for layout: an installed family, sized in layout units.
    QFont layoutFont() const;
    /// Character format with every property of this font set.
    QTextCharFormat charFormat() const;
};

/// The installed family that stands in for a Windows family of the templates and of stored rich text
/// (Arial → Liberation Sans and so on); a name ending in " CE" maps like its base family; other
/// names are returned as they are.
QString installedFamily(const QString& family);

} // namespace tarn::reports
