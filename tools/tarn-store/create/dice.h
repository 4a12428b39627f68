#pragma once

#include <QString>
#include <random>

namespace tarn::storetool {

/// Seeded random choices for the generated stores: the same seed gives the same store on every
/// platform, so reductions are done here rather than by the library's distributions.
class Dice
{
public:
    explicit Dice(quint32 seed) : m_engine(seed) {}

    /// A whole number from low to high, both included.
    int between(int low, int high) { return low + int(m_engine() % quint32(high - low + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename List>
    const auto& pick(const List& list)
    {
        return list[between(0, int(list.size()) - 1)];
    }
    QString digits(int count)
    {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QChar(u'0' + between(0, 9));
        return out;
    }

private:
    std::mt19937 m_engine;
};

} // namespace tarn::storetool
