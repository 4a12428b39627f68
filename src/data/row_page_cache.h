#pragma once

#include <QVariantList>

#include <list>
#include <vector>

namespace tarn::data {

/// Rows of a record set's key snapshot, fetched a page at a time and kept for the few pages last
/// used, so that browsing a million rows holds only what the screen shows.
class RowPageCache
{
public:
    static constexpr qsizetype kPageSize = 64;

    explicit RowPageCache(qsizetype maxPages = 16) : m_maxPages(maxPages) {}

    /// The cached row at this snapshot position, or nullptr; marks its page as just used.
    const QVariantList* find(qsizetype position);
    /// Keeps the rows of one page (position / kPageSize), forgetting the least recently used page.
    void insert(qsizetype page, std::vector<QVariantList> rows);
    /// Forgets the page holding this position.
    void invalidate(qsizetype position);
    void clear() { m_pages.clear(); }

private:
    struct Page
    {
        qsizetype index;
        std::vector<QVariantList> rows;
    };
    std::list<Page> m_pages; ///< most recently used first
    qsizetype m_maxPages;
};

} // namespace tarn::data
