/*
 * Holds pages of 64 rows in a list ordered by last use: a lookup moves its page to the front, and
 * an insert drops pages from the back while there are too many.
 */
#include "row_page_cache.h"

namespace tarn::data {

const QVariantList* RowPageCache::find(qsizetype position)
{
    const qsizetype index = position / kPageSize;
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        if (it->index != index)
            continue;
        if (it != m_pages.begin())
            m_pages.splice(m_pages.begin(), m_pages, it);
        // Position 130 is in page 2 at offset 130 - 128 = 2; past the end of a short page the
        // answer is nullptr.
        const qsizetype offset = position - index * kPageSize;
        const auto& rows = m_pages.front().rows;
        return offset < qsizetype(rows.size()) ? &rows[size_t(offset)] : nullptr;
    }
    return nullptr;
}

void RowPageCache::insert(qsizetype page, std::vector<QVariantList> rows)
{
    // Removing the old copy first keeps each index in the list once.
    m_pages.remove_if([page](const Page& p) { return p.index == page; });
    m_pages.push_front(Page{page, std::move(rows)});
    while (qsizetype(m_pages.size()) > m_maxPages)
        m_pages.pop_back();
}

void RowPageCache::invalidate(qsizetype position)
{
    const qsizetype index = position / kPageSize;
    m_pages.remove_if([index](const Page& p) { return p.index == index; });
}

} // namespace tarn::data
