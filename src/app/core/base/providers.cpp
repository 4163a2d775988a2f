#include "core/base/providers.h"

#include <algorithm>
#include <vector>

ProviderContainer::~ProviderContainer() {
    // Later providers usually depend on earlier ones: tear down newest first.
    std::vector<std::pair<quint64, std::shared_ptr<void>>> byAge;
    byAge.reserve(m_singles.size());
    for (auto& [key, entry] : m_singles) byAge.emplace_back(entry.order, std::move(entry.instance));
    m_singles.clear();
    std::sort(byAge.begin(), byAge.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& item : byAge) item.second.reset();
}
