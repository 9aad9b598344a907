#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "hot-update/FlatKeyIndex.h"
#include "hot-update/ManifestAsset.h"

namespace kite {
namespace extension {

// The assets of a manifest by key, in the order they were first added. They lie in a row
// of blocks and are found through one flat index, so a manifest of hundreds of thousands
// neither follows a node per asset when read or compared nor makes one; an asset stays at
// its address until the table is cleared.
class AssetTable {
public:
    using Entry = std::pair<const std::string, ManifestAsset>;
    using const_iterator = std::deque<Entry>::const_iterator;

    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    const Entry& operator[](size_t position) const { return _entries[position]; }

    // end() when the key is not there. Any number of threads may look up together while
    // none adds.
    const_iterator find(std::string_view key) const;
    size_t count(std::string_view key) const { return _index.find(key) != nullptr ? 1 : 0; }
    // Null when the key is not there.
    ManifestAsset* findAsset(std::string_view key);

    void reserve(size_t count) { _index.reserve(count); }
    // The asset of the key, and whether it was added: a known key keeps its asset.
    std::pair<ManifestAsset*, bool> add(std::string key, ManifestAsset asset);
    void clear();
    void swap(AssetTable& other) noexcept;

private:
    std::deque<Entry> _entries;
    // Positions in `_entries`, by views of the keys the entries hold.
    FlatKeyIndex<size_t> _index;
};

}  // namespace extension
}  // namespace kite
