#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "tarvine/models/persist/json_writer.hpp"

namespace tarvine::models::persist {

// Writes a keyed collection (a hash map of the model) as a list of
// [key, value] pairs in ascending key order, so equal projects give equal
// bytes whatever order their maps iterate in. Ids compare as unsigned
// integers and std::string keys bytewise (unsigned bytes, a prefix first).
// The map is not changed; only references to its entries are sorted.
template <class Map, class WriteKey, class WriteValue, class Less = std::less<>>
void write_sorted_pairs(JsonWriter& w, const Map& map, WriteKey&& write_key,
                        WriteValue&& write_value, Less less = {}) {
    using Entry = typename Map::value_type;
    std::vector<const Entry*> entries;
    entries.reserve(map.size());
    for (const Entry& e : map) {
        entries.push_back(&e);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry* a, const Entry* b) { return less(a->first, b->first); });
    w.begin_array();
    for (const Entry* e : entries) {
        w.element();
        w.begin_array();
        w.element();
        write_key(w, e->first);
        w.element();
        write_value(w, e->second);
        w.end_array();
    }
    w.end_array();
}

}  // namespace tarvine::models::persist
