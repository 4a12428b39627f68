#include "engine.h"

#include <map>

namespace tarn::data {

namespace {

/// Keys read at once, handed out in parts.
class ReadKeys final : public KeyReader
{
public:
    explicit ReadKeys(std::vector<qint64> keys) : m_keys(std::move(keys)) {}

    bool read(std::vector<qint64>& keys, size_t count) override
    {
        const size_t n = std::min(count, m_keys.size() - m_next);
        keys.insert(keys.end(), m_keys.begin() + qsizetype(m_next), m_keys.begin() + qsizetype(m_next + n));
        m_next += n;
        return m_next < m_keys.size();
    }

private:
    std::vector<qint64> m_keys;
    size_t m_next = 0;
};

// The program's data layer runs on one thread, so the list needs no lock.
std::map<int, std::function<void()>>& unfinished()
{
    static std::map<int, std::function<void()>> lists;
    return lists;
}

int lastUnfinishedId = 0;

} // namespace

std::unique_ptr<KeyReader> Engine::openKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                            const QString& orderBy, const QList<IndexNarrowing>& narrowings)
{
    return std::make_unique<ReadKeys>(selectKeys(table, where, binds, orderBy, narrowings));
}

int registerUnfinishedKeys(std::function<void()> finish)
{
    unfinished().emplace(++lastUnfinishedId, std::move(finish));
    return lastUnfinishedId;
}

void unregisterUnfinishedKeys(int id)
{
    unfinished().erase(id);
}

void finishUnfinishedKeys()
{
    // Each finish unregisters itself; take them one at a time since a finish may change the list.
    while (!unfinished().empty()) {
        auto it = unfinished().begin();
        const std::function<void()> finish = it->second;
        unfinished().erase(it);
        finish();
    }
}

} // namespace tarn::data
