#pragma once

#include <cstddef>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovra::service {

// The memory that unfinished request lines hold, for all connections of the channel together.
// Each holder (one connection) reports what it holds after every read; when the total would pass
// the limit, the holders of the most bytes are dropped from the budget until it fits, and the
// caller cuts them off. A short request line is never the largest, so it always gets through.
template <typename Holder>
class LineBudget {
public:
    explicit LineBudget(std::size_t limit) : m_limit(limit) {}

    // Sets what `holder` holds to `bytes` (0 leaves the budget). Returns the holders to cut off,
    // largest first, already out of the budget; `holder` itself may be among them.
    std::vector<Holder> charge(Holder holder, std::size_t bytes) {
        release(holder);
        if (bytes > 0) {
            m_held.emplace(holder, bytes);
            m_bySize.emplace(bytes, holder);
            m_total += bytes;
        }
        std::vector<Holder> cut;
        while (m_total > m_limit && !m_bySize.empty()) {
            const auto largest = std::prev(m_bySize.end());
            cut.push_back(largest->second);
            release(largest->second);
        }
        return cut;
    }

    void release(Holder holder) {
        const auto it = m_held.find(holder);
        if (it == m_held.end()) return;
        m_bySize.erase({it->second, holder});
        m_total -= it->second;
        m_held.erase(it);
    }

    std::size_t total() const { return m_total; }
    std::size_t limit() const { return m_limit; }

private:
    std::size_t m_limit;
    std::size_t m_total = 0;
    std::unordered_map<Holder, std::size_t> m_held;
    std::set<std::pair<std::size_t, Holder>> m_bySize;
};

}  // namespace tovra::service
