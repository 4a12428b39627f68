#include "template_font.h"

#include "report_units.h"

using namespace Qt::StringLiterals;

namespace tarn::reports {

QString installedFamily(const QString& family)
{
    // Metric-compatible families first, so text breaks where it did on the reference platform.
    static const QList<std::pair<QString, QString>> map = {
        {u"Arial"_s, u"Liberation Sans"_s},
        {u"Helvetica"_s, u"Liberation Sans"_s},
        {u"Times New Roman"_s, u"Liberation Serif"_s},
        {u"Times"_s, u"Liberation Serif"_s},
        {u"Courier New"_s, u"Liberation Mono"_s},
        {u"Courier"_s, u"Liberation Mono"_s},
        {u"Tahoma"_s, u"DejaVu Sans"_s},
        {u"MS Sans Serif"_s, u"DejaVu Sans"_s},
        {u"Microsoft Sans Serif"_s, u"DejaVu Sans"_s},
        {u"Verdana"_s, u"DejaVu Sans"_s},
    };
    QString name = family.trimmed();
    // "Arial CE", "Times New Roman CE": the east-European character set of the base family.
    if (name.endsWith(u" CE"_s, Qt::CaseInsensitive))
        name = name.chopped(3).trimmed();
    for (const auto& [windows, installed] : map) {
        if (name.compare(windows, Qt::CaseInsensitive) == 0)
            return installed;
    }
    return name;
}

QFont TemplateFont::layoutFont() const
{
    QFont font(installedFamily(family));
    font.setPixelSize(qMax(1, qRound(units::fromPoints(pointSize))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Unhinted outlines scale the same to every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QTextCharFormat TemplateFont::charFormat() const
{
    QTextCharFormat format;
    format.setFont(layoutFont());
    format.setForeground(color);
    return format;
}

} // namespace tarn::reports
