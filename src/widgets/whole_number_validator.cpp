/*
 * Accepts digits after an optional minus; empty text and a lone "-" pass too, so that typing can
 * begin.
 */
#include "whole_number_validator.h"

using namespace Qt::StringLiterals;

namespace tarn::widgets {

WholeNumberValidator::WholeNumberValidator(QObject* parent)
    : QRegularExpressionValidator(QRegularExpression(u"^-?\\d*$"_s), parent)
{}

} // namespace tarn::widgets
