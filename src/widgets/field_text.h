#pragma once

#include "schema.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace tarn::widgets {

/// Text of a value as grids and lists show it: the program's display text of the value, rich text
/// as its readable text, line breaks as spaces.
QString gridText(const QVariant& value, data::ColumnKind kind);

/// Typed text as a value of the column's kind. Text columns take the text as it stands; in other
/// columns an empty text is Null. Empty optional when the text is not (yet) a valid value.
std::optional<QVariant> valueFromText(data::ColumnKind kind, const QString& text);

/// Columns whose values are free text.
bool isTextKind(data::ColumnKind kind);

} // namespace tarn::widgets
