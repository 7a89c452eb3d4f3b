#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A table keyed by id that enumerates its entries in the order they were first added.
// Replacing an entry keeps its place; removing one closes the gap.
template <typename K, typename V>
class OrderedTable {
public:
    using Entry = std::pair<K, V>;

    // Adds the entry, or replaces the value of an existing key in place.
    void Set(const K& key, V value) {
        if (auto found = index.find(key); found != index.end()) {
            entries[found->second].second = std::move(value);
            return;
        }
        index.emplace(key, entries.size());
        entries.emplace_back(key, std::move(value));
    }

    bool Contains(const K& key) const { return index.contains(key); }

    // The value under the key, or nullptr.
    V* Find(const K& key) {
        auto found = index.find(key);
        return found == index.end() ? nullptr : &entries[found->second].second;
    }
    const V* Find(const K& key) const {
        auto found = index.find(key);
        return found == index.end() ? nullptr : &entries[found->second].second;
    }

    // The value under the key, or a default-made V (an empty pointer for pointer values).
    V Get(const K& key) const {
        const V* value = Find(key);
        return value != nullptr ? *value : V{};
    }

    bool Remove(const K& key) {
        auto found = index.find(key);
        if (found == index.end()) {
            return false;
        }
        const std::size_t at = found->second;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
        index.erase(found);
        for (auto& [k, position] : index) {
            if (position > at) {
                --position;
            }
        }
        return true;
    }

    void Clear() {
        entries.clear();
        index.clear();
    }
    std::size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    void Reserve(std::size_t count) {
        entries.reserve(count);
        index.reserve(count);
    }

    auto begin() { return entries.begin(); }
    auto end() { return entries.end(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    std::vector<Entry> entries;
    std::unordered_map<K, std::size_t> index;
};
