#pragma once

#include <QtGlobal>

// Reports are laid out in tenths of a point (1/720 inch): every font size of the templates is then a
// whole number of units, and the layout does not depend on the resolution of screen, printer or PDF.
namespace tarn::reports::units {

inline constexpr qreal kPerInch = 720.0;
inline constexpr qreal kPerMm = kPerInch / 25.4;
/// The reference engine stores positions, gaps and frame widths in 1/96 inch.
inline constexpr qreal kPerEnginePixel = kPerInch / 96.0;

constexpr qreal fromMm(qreal mm)
{
    return mm * kPerMm;
}
constexpr qreal toMm(qreal value)
{
    return value / kPerMm;
}
constexpr qreal fromPoints(qreal pt)
{
    return pt * 10.0;
}

} // namespace tarn::reports::units
