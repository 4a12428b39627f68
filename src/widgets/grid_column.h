#pragma once

#include <QColor>
#include <QString>
#include <Qt>

namespace tarn::widgets {

/// One column of a grid's column list.
struct GridColumn
{
    QString field{};
    QString title{}; ///< empty: the field's own name
    int width = -1;  ///< pixels; -1: the grid's default
    QColor color{};  ///< cell background; invalid: the grid's
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    QColor titleColor{};      ///< title text; invalid: the header's
    QColor titleBackground{}; ///< title cell; invalid: the header's
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace tarn::widgets
