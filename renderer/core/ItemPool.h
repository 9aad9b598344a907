#pragma once

#include "renderer/gfx/RendererLog.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace kite {
namespace renderer {

// Per-frame bookkeeping without allocation: items are made by the factory once, handed
// out by add and taken back all at once by reset. The pool owns its items.
template <typename T>
class ItemPool final {
public:
    using Factory = std::function<T*()>;

    ItemPool(Factory factory, size_t size) : _factory(std::move(factory)) { grow(size); }
    ~ItemPool() {
        for (T* item : _items) delete item;
    }
    ItemPool(const ItemPool&) = delete;
    ItemPool& operator=(const ItemPool&) = delete;

    // Doubles the pool when every item is in use.
    T* add() {
        if (_count == _items.size()) grow(_items.empty() ? 1 : _items.size());
        return _items[_count++];
    }
    void reset() { _count = 0; }
    size_t getLength() const { return _count; }
    // Only items handed out since the last reset.
    T* getData(size_t index) const {
        if (index < _count) return _items[index];
        rendererLog('W', 66, "Failed to get data %zu, index not found.", index);
        return nullptr;
    }

private:
    void grow(size_t extra) {
        _items.reserve(_items.size() + extra);
        for (size_t i = 0; i < extra; ++i) _items.push_back(_factory());
    }

    size_t _count = 0;
    Factory _factory;
    std::vector<T*> _items;
};

}  // namespace renderer
}  // namespace kite
