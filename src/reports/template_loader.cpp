/*
 * Turns the JSON text of a report template into a ReportTemplate, or into one error message.
 * parseTemplate() checks the syntax and hands the root object to parseRoot(), which descends
 * through page, objects and bands to paragraphs, runs, fonts and frames. Each JSON object read on
 * the way is wrapped in a Node, which checks its keys on construction and its values as they are
 * read. The first fault throws a TemplateError that leaves the parse functions at once, so a
 * half-read template is never returned.
 */
#include "template_loader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

// Thrown inside the loader only; parseTemplate() turns it into its error text.
struct TemplateError
{
    QString message;
};

// Being [[noreturn]], it lets functions such as choose() end in a call to it without a return
// value.
[[noreturn]] void fail(const QString& message)
{
    throw TemplateError{message};
}

// One JSON object of the template with the place it has there ("Memo1.font"). Every key must be
// one the loader knows and every value of the kind it expects: a misspelt key would otherwise
// silently print with the default it stands for.
class Node
{
public:
    // Checks the keys before any is read, so an unknown one fails even where its value would not
    // matter. A new template key therefore has to be added to the list given here as well as to
    // the code that reads it.
    Node(const QJsonObject& json, QString path, std::initializer_list<QStringView> known)
        : m_json(json), m_path(std::move(path))
    {
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (std::find(known.begin(), known.end(), it.key()) == known.end())
                fail(u"nieznany klucz „%1”."_s.arg(keyPath(it.key())));
        }
    }

    const QString& path() const { return m_path; }
    // The root has an empty path, so its keys read "page" rather than ".page".
    QString keyPath(const QString& key) const { return m_path.isEmpty() ? key : m_path + u'.' + key; }
    bool has(const QString& key) const { return m_json.contains(key); }
    QJsonValue raw(const QString& key) const { return m_json.value(key); }

    // As in the other typed readers, the fallback serves an absent key only; a value of another
    // kind throws.
    QString text(const QString& key, const QString& fallback = {}) const
    {
        return typed(key, QJsonValue::String, u"tekstem"_s) ? m_json.value(key).toString() : fallback;
    }
    double number(const QString& key, double fallback = 0) const
    {
        return typed(key, QJsonValue::Double, u"liczbą"_s) ? m_json.value(key).toDouble() : fallback;
    }
    bool flag(const QString& key, bool fallback = false) const
    {
        return typed(key, QJsonValue::Bool, u"wartością true albo false"_s) ? m_json.value(key).toBool() : fallback;
    }
    QJsonArray array(const QString& key) const
    {
        return typed(key, QJsonValue::Array, u"listą"_s) ? m_json.value(key).toArray() : QJsonArray();
    }
    // An absent key gives an empty object, and a Node over that yields the defaults; optional
    // parts such as a font or frame need no check of their own.
    QJsonObject object(const QString& key) const
    {
        return typed(key, QJsonValue::Object, u"obiektem"_s) ? m_json.value(key).toObject() : QJsonObject();
    }

    [[noreturn]] void wrongType(const QString& key, const QString& what) const
    {
        fail(u"klucz „%1” musi być %2."_s.arg(keyPath(key), what));
    }

private:
    // False when the key is absent; throws when it holds another kind of value.
    bool typed(const QString& key, QJsonValue::Type type, const QString& what) const
    {
        const QJsonValue value = m_json.value(key);
        // A JSON null is not undefined, so a key set to null fails the type check below instead of
        // taking its default.
        if (value.isUndefined())
            return false;
        if (value.type() != type)
            wrongType(key, what);
        return true;
    }

    QJsonObject m_json;
    QString m_path;
};

// The element of a list that must hold objects.
QJsonObject element(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        fail(u"element „%1” musi być obiektem."_s.arg(path));
    return value.toObject();
}

// Names match exactly, case included, and a name outside the list throws. Enum is deduced from the
// fallback, so callers that want a Qt::Alignment name the type themselves; a bare flag such as
// Qt::AlignLeft would deduce the flag enum.
template <typename Enum>
Enum choose(const Node& node, const QString& key, const QList<std::pair<QString, Enum>>& choices, Enum fallback)
{
    if (!node.has(key))
        return fallback;
    const QString text = node.text(key);
    for (const auto& [name, choice] : choices) {
        if (name == text)
            return choice;
    }
    fail(u"nieznana wartość „%1” klucza „%2”."_s.arg(text, node.keyPath(key)));
}

QColor parseColor(const Node& node, const QString& key, const QColor& fallback)
{
    if (!node.has(key))
        return fallback;
    const QString name = node.text(key);
    const QColor color = QColor::fromString(name);
    if (!color.isValid())
        fail(u"nieznany kolor „%1” klucza „%2”."_s.arg(name, node.keyPath(key)));
    return color;
}

// The font passed in supplies what the JSON leaves out. With Arial 10 coming in, {"bold": true}
// gives Arial 10 bold, and an absent key gives the font unchanged.
TemplateFont parseFont(const Node& owner, const QString& key, TemplateFont font)
{
    const Node json(owner.object(key), owner.keyPath(key),
                    {u"family", u"size", u"bold", u"italic", u"underline", u"color"});
    font.family = json.text(u"family"_s, font.family);
    font.pointSize = json.number(u"size"_s, font.pointSize);
    font.bold = json.flag(u"bold"_s, font.bold);
    font.italic = json.flag(u"italic"_s, font.italic);
    font.underline = json.flag(u"underline"_s, font.underline);
    font.color = parseColor(json, u"color"_s, font.color);
    return font;
}

Qt::Alignment parseHorizontal(const Node& node)
{
    return choose<Qt::Alignment>(node, u"align"_s,
                                 {{u"left"_s, Qt::AlignLeft},
                                  {u"center"_s, Qt::AlignHCenter},
                                  {u"right"_s, Qt::AlignRight},
                                  {u"justify"_s, Qt::AlignJustify}},
                                 Qt::AlignLeft);
}

ReportObject::Frame parseFrame(const Node& owner)
{
    ReportObject::Frame frame;
    const Node json(owner.object(u"frame"_s), owner.keyPath(u"frame"_s), {u"sides", u"color", u"width"});
    // Read raw because two kinds are allowed here, the text "all" or a list; typed access would
    // refuse one of them.
    const QJsonValue sides = json.raw(u"sides"_s);
    if (sides.isString()) {
        if (sides.toString() != u"all")
            fail(u"nieznana wartość „%1” klucza „%2”."_s.arg(sides.toString(), json.keyPath(u"sides"_s)));
        frame.left = frame.top = frame.right = frame.bottom = true;
    } else if (sides.isArray()) {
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
                fail(u"nieznany bok ramki „%1” klucza „%2”."_s.arg(name, json.keyPath(u"sides"_s)));
        }
    } else if (!sides.isUndefined()) {
        // Reached by numbers, objects, booleans and null; an absent key leaves all sides off.
        json.wrongType(u"sides"_s, u"tekstem „all” albo listą boków"_s);
    }
    frame.color = parseColor(json, u"color"_s, frame.color);
    frame.widthPt = json.number(u"width"_s, frame.widthPt);
    return frame;
}

ReportObject::Paragraph parseParagraph(const Node& json, const TemplateFont& objectFont)
{
    ReportObject::Paragraph paragraph;
    paragraph.alignment = parseHorizontal(json);
    // Fonts are inherited step by step: object, paragraph, then run. In an Arial 10 object, a
    // paragraph with size 12 makes its runs Arial 12 unless a run sets its own size.
    const TemplateFont paragraphFont = parseFont(json, u"font"_s, objectFont);
    const QJsonArray runs = json.array(u"runs"_s);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // The place reads like Memo1.paragraphs[0].runs[2], counted from 0.
        const QString path = u"%1[%2]"_s.arg(json.keyPath(u"runs"_s)).arg(i);
        const Node run(element(runs.at(i), path), path, {u"text", u"font"});
        paragraph.runs.append({run.text(u"text"_s), parseFont(run, u"font"_s, paragraphFont)});
    }
    // Inherits from the paragraph, not from its last run.
    paragraph.markFont = parseFont(json, u"markFont"_s, paragraphFont);
    return paragraph;
}

// Objects are named by their name, which the templates keep unique; a nameless one by its place.
QString elementPath(const QJsonValue& value, const QString& list, qsizetype index)
{
    // Runs before element() has checked the value. Something other than an object gives an empty
    // name here, so the error names the entry by place, such as objects[2].
    const QString name = value.toObject().value(u"name").toString();
    return name.isEmpty() ? u"%1[%2]"_s.arg(list).arg(index) : name;
}

ReportObject parseObject(const Node& json)
{
    ReportObject object;
    object.name = json.text(u"name"_s);
    if (object.name.isEmpty())
        fail(u"obiekt „%1” nie ma nazwy."_s.arg(json.path()));
    object.kind = choose(json, u"kind"_s,
                         {{u"text"_s, ObjectKind::Text},
                          {u"systemText"_s, ObjectKind::SystemText},
                          {u"richText"_s, ObjectKind::RichText}},
                         ObjectKind::Text);
    object.geometryMm =
        QRectF(json.number(u"left"_s), json.number(u"top"_s), json.number(u"width"_s), json.number(u"height"_s));
    object.centred = json.flag(u"centred"_s);
    object.text = json.text(u"text"_s);
    // Must come before the paragraphs, which start from object.font.
    object.font = parseFont(json, u"font"_s, TemplateFont{});
    const Qt::Alignment vertical = choose<Qt::Alignment>(
        json, u"valign"_s, {{u"top"_s, Qt::AlignTop}, {u"center"_s, Qt::AlignVCenter}, {u"bottom"_s, Qt::AlignBottom}},
        Qt::AlignTop);
    // Both parts have a default, so the result holds one horizontal and one vertical flag even
    // when neither key is present.
    object.alignment = parseHorizontal(json) | vertical;
    object.wordWrap = json.flag(u"wordWrap"_s, true);
    object.stretch = choose(json, u"stretch"_s,
                            {{u"none"_s, StretchMode::None},
                             {u"actualHeight"_s, StretchMode::ActualHeight},
                             {u"maximumHeight"_s, StretchMode::MaximumHeight}},
                            StretchMode::None);
    object.frame = parseFrame(json);
    object.fill = parseColor(json, u"fill"_s, QColor());
    object.everyPage = json.flag(u"everyPage"_s);
    object.gapX = json.number(u"gapX"_s, object.gapX);
    object.gapY = json.number(u"gapY"_s, object.gapY);
    const QJsonArray paragraphs = json.array(u"paragraphs"_s);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const QString path = u"%1[%2]"_s.arg(json.keyPath(u"paragraphs"_s)).arg(i);
        const Node paragraph(element(paragraphs.at(i), path), path, {u"align", u"font", u"runs", u"markFont"});
        object.paragraphs.append(parseParagraph(paragraph, object.font));
    }
    // A missing width reads as 0 and fails here; a missing height also reads as 0 but passes, as
    // only negative heights are refused.
    if (object.geometryMm.width() <= 0 || object.geometryMm.height() < 0)
        fail(u"obiekt „%1” ma niewłaściwe wymiary."_s.arg(object.name));
    return object;
}

// Serves the page and the bands alike: the owner is either the root or a band, and its path leads
// the place of a nameless object.
QList<ReportObject> parseObjects(const Node& owner)
{
    QList<ReportObject> objects;
    const QJsonArray list = owner.array(u"objects"_s);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = elementPath(list.at(i), owner.keyPath(u"objects"_s), i);
        const Node json(element(list.at(i), path), path,
                        {u"name", u"kind", u"left", u"top", u"width", u"height", u"centred", u"text", u"font",
                         u"valign", u"align", u"wordWrap", u"stretch", u"frame", u"fill", u"everyPage", u"gapX",
                         u"gapY", u"paragraphs"});
        objects.append(parseObject(json));
    }
    return objects;
}

// A band, unlike an object, may lack a name. Two bands of one kind are accepted here, though
// ReportTemplate::band() finds only the first.
ReportBand parseBand(const Node& json)
{
    ReportBand band;
    band.name = json.text(u"name"_s);
    band.kind = choose(json, u"kind"_s,
                       {{u"reportTitle"_s, BandKind::ReportTitle},
                        {u"reportSummary"_s, BandKind::ReportSummary},
                        {u"pageFooter"_s, BandKind::PageFooter}},
                       BandKind::ReportTitle);
    band.heightMm = json.number(u"height"_s);
    band.widthMm = json.number(u"width"_s);
    band.startNewPage = json.flag(u"startNewPage"_s);
    band.objects = parseObjects(json);
    return band;
}

ReportTemplate parseRoot(const Node& json)
{
    ReportTemplate result;
    result.name = json.text(u"name"_s);
    // Without a page key the Node is empty, and the reads below give portrait A4 with the default
    // margins.
    const Node page(json.object(u"page"_s), u"page"_s, {u"name", u"paper", u"orientation", u"margins"});
    result.pageName = page.text(u"name"_s);
    // A4 is the one paper name accepted; any other fails in choose().
    result.paper = choose(page, u"paper"_s, {{u"A4"_s, QPageSize::A4}}, QPageSize::A4);
    result.orientation = choose(page, u"orientation"_s,
                                {{u"portrait"_s, QPageLayout::Portrait}, {u"landscape"_s, QPageLayout::Landscape}},
                                QPageLayout::Portrait);
    const QJsonArray margins = page.array(u"margins"_s);
    // An absent or empty list keeps the default margins of 10 mm. Otherwise the order is left,
    // top, right, bottom: [20, 10, 15, 5] gives 20 left and 5 bottom.
    if (!margins.isEmpty()) {
        const bool numbers =
            std::all_of(margins.begin(), margins.end(), [](const QJsonValue& v) { return v.isDouble(); });
        if (margins.size() != 4 || !numbers)
            page.wrongType(u"margins"_s, u"listą czterech liczb"_s);
        result.marginsMm =
            QMarginsF(margins[0].toDouble(), margins[1].toDouble(), margins[2].toDouble(), margins[3].toDouble());
    }
    result.objects = parseObjects(json);
    const QJsonArray bands = json.array(u"bands"_s);
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const QString path = elementPath(bands.at(i), u"bands"_s, i);
        const Node band(element(bands.at(i), path), path,
                        {u"name", u"kind", u"height", u"width", u"startNewPage", u"objects"});
        result.bands.append(parseBand(band));
    }
    return result;
}

} // namespace

std::optional<ReportTemplate> parseTemplate(const QByteArray& json, const QString& templateName, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    try {
        // Checked first, because a text that doesn't parse gives a document without an object and
        // would otherwise be reported as the wrong kind.
        if (parseError.error != QJsonParseError::NoError)
            fail(parseError.errorString() + u'.');
        if (!document.isObject())
            fail(u"dokument nie jest obiektem JSON."_s);
        return parseRoot(Node(document.object(), QString(), {u"name", u"page", u"objects", u"bands"}));
    } catch (const TemplateError& e) {
        // The caller may pass null and learn of the failure from the empty result alone. On
        // success *error is left untouched.
        if (error)
            *error = u"Szablon wydruku „%1”: %2"_s.arg(templateName, e.message);
        return std::nullopt;
    }
}

} // namespace tarn::reports
