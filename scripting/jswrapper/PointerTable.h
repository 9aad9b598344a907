#pragma once

#include <cstddef>
#include <new>
#include <unordered_map>

namespace se {

// A process-wide hash table keyed by native pointer that exists while a machine does.
// Outside that time lookups behave as on an empty table instead of touching null.
// Tag gives each table its own storage.
template <typename Mapped, typename Tag>
class PointerTable {
public:
    using Map = std::unordered_map<void*, Mapped>;

    static bool init() {
        if (_map == nullptr) {
            _map = new (std::nothrow) Map();
            if (_map != nullptr) _map->max_load_factor(1.0f);
        }
        return _map != nullptr;
    }
    static void destroy() {
        delete _map;
        _map = nullptr;
    }
    static bool isValid() { return _map != nullptr; }
    static typename Map::iterator find(void* nativeObj) {
        return _map != nullptr ? _map->find(nativeObj) : emptyMap().end();
    }
    static typename Map::iterator end() { return _map != nullptr ? _map->end() : emptyMap().end(); }
    static typename Map::iterator erase(typename Map::iterator it) {
        return _map != nullptr ? _map->erase(it) : emptyMap().end();
    }
    static void erase(void* nativeObj) {
        if (_map != nullptr) _map->erase(nativeObj);
    }
    static void clear() {
        if (_map != nullptr) _map->clear();
    }
    static size_t size() { return _map != nullptr ? _map->size() : 0; }
    static const Map& instance() { return _map != nullptr ? *_map : emptyMap(); }

protected:
    // Keeps an existing entry unchanged.
    static void emplaceEntry(void* nativeObj, Mapped value) {
        if (_map != nullptr) _map->emplace(nativeObj, value);
    }

private:
    static Map& emptyMap() {
        static Map empty;
        return empty;
    }
    static Map* _map;
};

template <typename Mapped, typename Tag>
typename PointerTable<Mapped, Tag>::Map* PointerTable<Mapped, Tag>::_map = nullptr;

}  // namespace se
