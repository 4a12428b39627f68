#pragma once

#include "schema.h"

#include <QRegularExpressionValidator>

namespace tarn::widgets {

/// Typing into a whole-number field: digits with an optional leading minus, so nothing that can
/// never become a whole number (a decimal point, letters) gets into the edit.
class WholeNumberValidator : public QRegularExpressionValidator
{
    Q_OBJECT
public:
    explicit WholeNumberValidator(QObject* parent = nullptr);

    /// Fields typed through this validator.
    static bool fits(data::ColumnKind kind) { return kind == data::ColumnKind::Integer; }
};

} // namespace tarn::widgets
