#pragma once

#include "placeholder_context.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace tarn::reports {

/// A piece of an object's text after substitution: template text or a substituted value.
struct TextPiece
{
    QString text;
    bool isValue = false;
};

/// Splits an object's text at its placeholders and fills them in: [dataset."column"], [DATE],
/// [PAGE#], [TOTALPAGES#] and [(now())], each value in the program's display text
/// (data::values::displayText). A placeholder that cannot be filled appends the engine's
/// message naming the object to *errors and gives empty text.
QList<TextPiece> expandPlaceholders(const QString& text, const PlaceholderContext& context, const QString& objectName,
                                    QStringList* errors);

/// The pieces of expandPlaceholders() joined.
QString substitutePlaceholders(const QString& text, const PlaceholderContext& context, const QString& objectName,
                               QStringList* errors);

/// Whether the text holds a placeholder that needs the page count.
bool mentionsTotalPages(const QString& text);

} // namespace tarn::reports
