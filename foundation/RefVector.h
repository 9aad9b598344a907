#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kite {

// The engine's list of retained Ref pointers: holding an element is one reference on it.
// Copies retain every element again, appending retains the new element, and clearing or
// destroying the list releases what it held. T is Ref or a class derived from it.
template <typename T>
class Vector {
public:
    using iterator = typename std::vector<T*>::iterator;
    using const_iterator = typename std::vector<T*>::const_iterator;

    Vector() = default;
    Vector(const Vector& other) : _items(other._items) { retainAll(); }
    Vector(Vector&& other) noexcept : _items(std::move(other._items)) { other._items.clear(); }
    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            _items.swap(other._items);
        }
        return *this;
    }
    ~Vector() { clear(); }

    void reserve(size_t capacity) { _items.reserve(capacity); }
    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    T* at(size_t index) const { return _items.at(index); }
    T* front() const { return _items.front(); }
    T* back() const { return _items.back(); }

    // Null elements are stored without a reference.
    void pushBack(T* item) {
        if (item != nullptr) item->retain();
        _items.push_back(item);
    }
    void insert(size_t index, T* item) {
        if (item != nullptr) item->retain();
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), item);
    }
    // Removes the first element equal to item and releases it; false when it is not held.
    bool eraseObject(T* item) {
        auto found = std::find(_items.begin(), _items.end(), item);
        if (found == _items.end()) return false;
        _items.erase(found);
        if (item != nullptr) item->release();
        return true;
    }
    void clear() {
        std::vector<T*> held;
        held.swap(_items);
        for (T* item : held) {
            if (item != nullptr) item->release();
        }
    }
    void swap(Vector& other) noexcept { _items.swap(other._items); }

    const std::vector<T*>& data() const { return _items; }
    // Reordering keeps every reference where it was.
    iterator begin() { return _items.begin(); }
    iterator end() { return _items.end(); }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }

private:
    void retainAll() {
        for (T* item : _items) {
            if (item != nullptr) item->retain();
        }
    }

    std::vector<T*> _items;
};

// The name the renderer's lists of reference-counted objects go by.
template <typename T>
using RefPtrVector = Vector<T>;

}  // namespace kite
