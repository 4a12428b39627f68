#include "template_loader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

// Thrown inside the loader only; parseTemplate() turns it into its error text.
struct TemplateError
{
    QString message;
};

[[noreturn]] void fail(const QString& message)
{
    throw TemplateError{message};
}

template <typename Enum>
Enum choose(const QJsonValue& value, const QList<std::pair<QString, Enum>>& choices, Enum fallback, const QString& what)
{
    if (value.isUndefined())
        return fallback;
    const QString text = value.toString();
    for (const auto& [name, choice] : choices) {
        if (name == text)
            return choice;
    }
    fail(u"Nieznana wartość „%1” (%2)."_s.arg(text, what));
}

QColor parseColor(const QJsonValue& value, const QColor& fallback)
{
    if (value.isUndefined())
        return fallback;
    const QColor color = QColor::fromString(value.toString());
    if (!color.isValid())
        fail(u"Nieznany kolor „%1”."_s.arg(value.toString()));
    return color;
}

TemplateFont parseFont(const QJsonValue& value, TemplateFont font)
{
    const QJsonObject json = value.toObject();
    font.family = json.value(u"family").toString(font.family);
    font.pointSize = json.value(u"size").toDouble(font.pointSize);
    font.bold = json.value(u"bold").toBool(font.bold);
    font.italic = json.value(u"italic").toBool(font.italic);
    font.underline = json.value(u"underline").toBool(font.underline);
    font.color = parseColor(json.value(u"color"), font.color);
    return font;
}

Qt::Alignment parseHorizontal(const QJsonValue& value)
{
    return choose<Qt::Alignment>(value,
                                 {{u"left"_s, Qt::AlignLeft},
                                  {u"center"_s, Qt::AlignHCenter},
                                  {u"right"_s, Qt::AlignRight},
                                  {u"justify"_s, Qt::AlignJustify}},
                                 Qt::AlignLeft, u"align"_s);
}

ReportObject::Frame parseFrame(const QJsonValue& value)
{
    ReportObject::Frame frame;
    const QJsonObject json = value.toObject();
    const QJsonValue sides = json.value(u"sides");
    if (sides.toString() == u"all") {
        frame.left = frame.top = frame.right = frame.bottom = true;
    } else {
        for (const QJsonValue& side : sides.toArray()) {
            const QString name = side.toString();
            if (name == u"left")
                frame.left = true;
            else if (name == u"top")
                frame.top = true;
            else if (name == u"right")
                frame.right = true;
            else if (name == u"bottom")
                frame.bottom = true;
            else
                fail(u"Nieznany bok ramki „%1”."_s.arg(name));
        }
    }
    frame.color = parseColor(json.value(u"color"), frame.color);
    frame.widthPt = json.value(u"width").toDouble(frame.widthPt);
    return frame;
}

ReportObject::Paragraph parseParagraph(const QJsonObject& json, const TemplateFont& objectFont)
{
    ReportObject::Paragraph paragraph;
    paragraph.alignment = parseHorizontal(json.value(u"align"));
    const TemplateFont paragraphFont = parseFont(json.value(u"font"), objectFont);
    for (const QJsonValue& runValue : json.value(u"runs").toArray()) {
        const QJsonObject run = runValue.toObject();
        paragraph.runs.append({run.value(u"text").toString(), parseFont(run.value(u"font"), paragraphFont)});
    }
    paragraph.markFont = parseFont(json.value(u"markFont"), paragraphFont);
    return paragraph;
}

ReportObject parseObject(const QJsonObject& json)
{
    ReportObject object;
    object.name = json.value(u"name").toString();
    if (object.name.isEmpty())
        fail(u"Obiekt bez nazwy."_s);
    object.kind = choose(json.value(u"kind"),
                         {{u"text"_s, ObjectKind::Text},
                          {u"systemText"_s, ObjectKind::SystemText},
                          {u"richText"_s, ObjectKind::RichText}},
                         ObjectKind::Text, object.name);
    object.geometryMm = QRectF(json.value(u"left").toDouble(), json.value(u"top").toDouble(),
                               json.value(u"width").toDouble(), json.value(u"height").toDouble());
    object.centred = json.value(u"centred").toBool();
    object.text = json.value(u"text").toString();
    object.font = parseFont(json.value(u"font"), TemplateFont{});
    const Qt::Alignment vertical = choose<Qt::Alignment>(
        json.value(u"valign"),
        {{u"top"_s, Qt::AlignTop}, {u"center"_s, Qt::AlignVCenter}, {u"bottom"_s, Qt::AlignBottom}}, Qt::AlignTop,
        object.name);
    object.alignment = parseHorizontal(json.value(u"align")) | vertical;
    object.wordWrap = json.value(u"wordWrap").toBool(true);
    object.stretch = choose(json.value(u"stretch"),
                            {{u"none"_s, StretchMode::None},
                             {u"actualHeight"_s, StretchMode::ActualHeight},
                             {u"maximumHeight"_s, StretchMode::MaximumHeight}},
                            StretchMode::None, object.name);
    object.frame = parseFrame(json.value(u"frame"));
    object.fill = parseColor(json.value(u"fill"), QColor());
    object.everyPage = json.value(u"everyPage").toBool();
    object.gapX = json.value(u"gapX").toDouble(object.gapX);
    object.gapY = json.value(u"gapY").toDouble(object.gapY);
    for (const QJsonValue& paragraph : json.value(u"paragraphs").toArray())
        object.paragraphs.append(parseParagraph(paragraph.toObject(), object.font));
    if (object.geometryMm.width() <= 0 || object.geometryMm.height() < 0)
        fail(u"Obiekt „%1” ma niewłaściwe wymiary."_s.arg(object.name));
    return object;
}

QList<ReportObject> parseObjects(const QJsonValue& value)
{
    QList<ReportObject> objects;
    for (const QJsonValue& object : value.toArray())
        objects.append(parseObject(object.toObject()));
    return objects;
}

ReportBand parseBand(const QJsonObject& json)
{
    ReportBand band;
    band.name = json.value(u"name").toString();
    band.kind = choose(json.value(u"kind"),
                       {{u"reportTitle"_s, BandKind::ReportTitle},
                        {u"reportSummary"_s, BandKind::ReportSummary},
                        {u"pageFooter"_s, BandKind::PageFooter}},
                       BandKind::ReportTitle, band.name);
    band.heightMm = json.value(u"height").toDouble();
    band.widthMm = json.value(u"width").toDouble();
    band.startNewPage = json.value(u"startNewPage").toBool();
    band.objects = parseObjects(json.value(u"objects"));
    return band;
}

ReportTemplate parseRoot(const QJsonObject& json)
{
    ReportTemplate result;
    result.name = json.value(u"name").toString();
    const QJsonObject page = json.value(u"page").toObject();
    result.pageName = page.value(u"name").toString();
    result.paper = choose(page.value(u"paper"), {{u"A4"_s, QPageSize::A4}}, QPageSize::A4, u"paper"_s);
    result.orientation = choose(page.value(u"orientation"),
                                {{u"portrait"_s, QPageLayout::Portrait}, {u"landscape"_s, QPageLayout::Landscape}},
                                QPageLayout::Portrait, u"orientation"_s);
    const QJsonArray margins = page.value(u"margins").toArray();
    if (!margins.isEmpty()) {
        if (margins.size() != 4)
            fail(u"Marginesy strony muszą mieć cztery wartości."_s);
        result.marginsMm =
            QMarginsF(margins[0].toDouble(), margins[1].toDouble(), margins[2].toDouble(), margins[3].toDouble());
    }
    result.objects = parseObjects(json.value(u"objects"));
    for (const QJsonValue& band : json.value(u"bands").toArray())
        result.bands.append(parseBand(band.toObject()));
    return result;
}

} // namespace

std::optional<ReportTemplate> parseTemplate(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    try {
        if (parseError.error != QJsonParseError::NoError)
            fail(u"Niepoprawny szablon wydruku: %1."_s.arg(parseError.errorString()));
        if (!document.isObject())
            fail(u"Niepoprawny szablon wydruku."_s);
        return parseRoot(document.object());
    } catch (const TemplateError& e) {
        if (error)
            *error = e.message;
        return std::nullopt;
    }
}

} // namespace tarn::reports
