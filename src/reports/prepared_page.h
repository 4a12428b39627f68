#pragma once

#include "page_item.h"

#include <QList>
#include <QSizeF>

namespace tarn::reports {

/// A page of a prepared report.
struct PreparedPage
{
    QSizeF size; ///< the sheet, in layout units
    QList<PageItem> items;

    /// The first item of the named object; null when the page has none.
    const PageItem* item(const QString& objectName) const
    {
        for (const PageItem& candidate : items) {
            if (candidate.objectName == objectName)
                return &candidate;
        }
        return nullptr;
    }
};

} // namespace tarn::reports
