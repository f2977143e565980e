#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace zantor::canopen {

// The orders in which the table files list their entries, for the entries' keys in table order. Any
// key compares, however large, so every entry is written once.

// Ascending by key, of entries with equal keys the later one first.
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

// Ascending by key, entries with equal keys in table order.
template <class Key> std::vector<std::size_t> AscendingStable(const std::vector<Key>& keys) {
    // Each key sorted beside its position, which breaks every tie, so a plain sort over keys held in
    // place gives the stable order without looking keys up through the positions.
    std::vector<std::pair<Key, std::size_t>> keyed;
    keyed.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keyed.emplace_back(keys[i], i);
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const auto& entry : keyed)
        order.push_back(entry.second);
    return order;
}

} // namespace zantor::canopen
