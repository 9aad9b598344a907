/*
 * Keeps elements in raw memory, building them with placement new and destroying them by hand.
 * Slots below `_size` hold live objects and those from there to `_capacity` hold none, a rule each
 * method must restore before it returns. Adding and resizing get their room through
 * `ensureCapacity`, which moves everything to a new block, so pointers and references to elements
 * do not outlive growth. When memory runs out, `setSize` returns false, while `add` and `addAll`
 * return with the size unchanged.
 */
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "spine/runtime/SpineExtension.h"
#include "spine/runtime/SpineObject.h"

namespace spine {

// A growable array whose memory comes from the extension.
template <typename T>
class Vector : public SpineObject {
public:
    Vector() : _size(0), _capacity(0), _buffer(nullptr) {}

    // The fields must be empty before `addAll` runs, since growth reads the size and frees any old
    // buffer.
    Vector(const Vector& other) : _size(0), _capacity(0), _buffer(nullptr) { addAll(other); }

    // Takes over the buffer without touching the elements; the source is left empty and can be
    // filled again.
    Vector(Vector&& other) noexcept : _size(other._size), _capacity(other._capacity), _buffer(other._buffer) {
        other._size = other._capacity = 0;
        other._buffer = nullptr;
    }

    ~Vector() override {
        clear();
        if (_buffer) SpineExtension::free(_buffer, __FILE__, __LINE__);
    }

    // There is no move assignment beside it, so assigning a temporary copies its elements too.
    Vector& operator=(const Vector& other) {
        if (this != &other) clearAndAddAll(other);
        return *this;
    }

    size_t size() const { return _size; }
    size_t getCapacity() const { return _capacity; }
    T* buffer() { return _buffer; }
    const T* buffer() const { return _buffer; }
    // The index is not checked; it must be below `size()`.
    T& operator[](size_t index) { return _buffer[index]; }
    const T& operator[](size_t index) const { return _buffer[index]; }

    // Keeps the buffer, so refilling up to the old capacity allocates nothing.
    void clear() {
        for (size_t i = 0; i < _size; ++i) _buffer[i].~T();
        _size = 0;
    }

    // Room for at least `capacity` elements; false when the memory could not be had.
    bool ensureCapacity(size_t capacity) {
        if (capacity <= _capacity) return true;
        T* grown = SpineExtension::alloc<T>(capacity, __FILE__, __LINE__);
        if (!grown) return false;
        // The old block is given up only after the new one was obtained, so a failed allocation
        // leaves the contents as they were.
        for (size_t i = 0; i < _size; ++i) {
            new (grown + i) T(std::move(_buffer[i]));
            _buffer[i].~T();
        }
        if (_buffer) SpineExtension::free(_buffer, __FILE__, __LINE__);
        _buffer = grown;
        _capacity = capacity;
        return true;
    }

    // Shrinking destroys the tail and keeps the capacity; growing copies `defaultValue` into the
    // new slots only.
    bool setSize(size_t newSize, const T& defaultValue) {
        if (newSize > _capacity && !ensureCapacity(grownCapacity(newSize))) return false;
        for (size_t i = newSize; i < _size; ++i) _buffer[i].~T();
        for (size_t i = _size; i < newSize; ++i) new (_buffer + i) T(defaultValue);
        _size = newSize;
        return true;
    }

    void add(const T& value) {
        if (_size == _capacity) {
            // `value` may refer to an element of this very array, which growth would move away and
            // free, so it is copied first.
            T copy(value);
            if (!ensureCapacity(grownCapacity(_size + 1))) return;
            new (_buffer + _size++) T(std::move(copy));
        } else {
            new (_buffer + _size++) T(value);
        }
    }

    void addAll(const Vector& other) {
        // Without the copy, the loop bound `other._size` would grow with each element added and
        // never be reached.
        if (&other == this) {
            Vector copy(other);
            addAll(copy);
            return;
        }
        if (!ensureCapacity(_size + other._size)) return;
        for (size_t i = 0; i < other._size; ++i) new (_buffer + _size++) T(other._buffer[i]);
    }

    void clearAndAddAll(const Vector& other) {
        if (&other == this) return;
        clear();
        addAll(other);
    }

    void removeAt(size_t index) {
        if (index >= _size) return;
        // Later elements shift down one place, so order is kept and the last slot, now moved from,
        // is the one destroyed.
        for (size_t i = index; i + 1 < _size; ++i) _buffer[i] = std::move(_buffer[i + 1]);
        _buffer[--_size].~T();
    }

    bool contains(const T& value) const { return indexOf(value) >= 0; }

    int indexOf(const T& value) const {
        for (size_t i = 0; i < _size; ++i) {
            if (_buffer[i] == value) return (int)i;
        }
        return -1;
    }

private:
    // Doubling keeps repeated adds cheap: capacity 0 needing 1 gives 4, 4 needing 5 gives 8, and 4
    // needing 20 gives 20.
    size_t grownCapacity(size_t needed) const {
        size_t doubled = _capacity * 2;
        return doubled > needed ? doubled : (needed < 4 ? 4 : needed);
    }

    size_t _size;
    size_t _capacity;
    T* _buffer;
};

}  // namespace spine
