#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace zantor::canopen {

// The order in which the EMCY tables write their entries: ascending by key, and of entries with
// equal keys the later one first. Any key compares, however large, so every entry is written once.
template <class Key> std::vector<std::size_t> AscendingLaterFirst(const std::vector<Key>& keys) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (keys[a] < keys[b]) return true;
        if (keys[b] < keys[a]) return false;
        return a > b;
    });
    return order;
}

} // namespace zantor::canopen
