/*
 * Keeps the entries in a deque and finds them through an index of views of their keys, so an entry
 * is stored first and its position is indexed second.
 */
#include "hot-update/AssetTable.h"

namespace kite {
namespace extension {

AssetTable::const_iterator AssetTable::find(std::string_view key) const {
    const size_t* position = _index.find(key);
    return position == nullptr ? _entries.end() : _entries.begin() + static_cast<std::ptrdiff_t>(*position);
}

ManifestAsset* AssetTable::findAsset(std::string_view key) {
    const size_t* position = _index.find(key);
    return position == nullptr ? nullptr : &_entries[*position].second;
}

std::pair<ManifestAsset*, bool> AssetTable::add(std::string key, ManifestAsset asset) {
    if (ManifestAsset* known = findAsset(key)) return {known, false};
    Entry& entry = _entries.emplace_back(std::move(key), std::move(asset));
    // The entry's own key, which stays where it is while the entry does.
    _index.insert(entry.first, _entries.size() - 1);
    return {&entry.second, true};
}

void AssetTable::clear() {
    // The index goes first, as its views point into keys the entries own.
    _index.clear();
    // Swapping with an empty deque hands back the blocks too.
    std::deque<Entry>().swap(_entries);
}

void AssetTable::swap(AssetTable& other) noexcept {
    _entries.swap(other._entries);
    _index.swap(other._index);
}

}  // namespace extension
}  // namespace kite
