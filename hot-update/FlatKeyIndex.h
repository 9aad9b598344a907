#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace kite {
namespace extension {

// Values by key in one array of slots, probed in a row from the key's hash: a look-up
// reads one or two neighbouring slots instead of following a node and its key through
// memory, which is what a few hundred thousand look-ups wait on. The keys are views: the
// texts they show must outlive the index.
template <typename Value>
class FlatKeyIndex {
public:
    // Room for `count` keys without growing.
    void reserve(size_t count) {
        if (count * 4 > _slots.size() * kMostFilledOfFour) rebuild(capacityFor(count));
    }

    void clear() {
        std::vector<Slot>().swap(_slots);
        _size = 0;
    }

    void swap(FlatKeyIndex& other) noexcept {
        _slots.swap(other._slots);
        std::swap(_size, other._size);
    }

    size_t size() const { return _size; }

    // False, leaving the value held, when the key is there already.
    bool insert(std::string_view key, const Value& value) {
        reserve(_size + 1);
        const size_t hash = std::hash<std::string_view>{}(key);
        Slot* slot = slotFor(key, hash);
        if (slot->used) return false;
        *slot = Slot{key, hash, value, true};
        ++_size;
        return true;
    }

    // Null when the key is not there. Look-ups of any number of threads may run together
    // while none inserts.
    const Value* find(std::string_view key) const {
        if (_slots.empty()) return nullptr;
        const Slot* slot = slotFor(key, std::hash<std::string_view>{}(key));
        return slot->used ? &slot->value : nullptr;
    }
    Value* find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

private:
    struct Slot {
        std::string_view key;
        size_t hash = 0;
        Value value{};
        bool used = false;
    };

    // At most three slots of four are used, so every probe ends at a free slot soon.
    static constexpr size_t kMostFilledOfFour = 3;

    static size_t capacityFor(size_t count) {
        size_t capacity = 16;
        while (capacity * kMostFilledOfFour < count * 4) capacity *= 2;
        return capacity;
    }

    // The key's slot, or the free slot where it would go.
    const Slot* slotFor(std::string_view key, size_t hash) const {
        const size_t mask = _slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = _slots[at];
            if (!slot.used || (slot.hash == hash && slot.key == key)) return &slot;
        }
    }
    Slot* slotFor(std::string_view key, size_t hash) {
        return const_cast<Slot*>(std::as_const(*this).slotFor(key, hash));
    }

    void rebuild(size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(_slots);
        for (const Slot& slot : old) {
            if (slot.used) *slotFor(slot.key, slot.hash) = slot;
        }
    }

    std::vector<Slot> _slots;
    size_t _size = 0;
};

}  // namespace extension
}  // namespace kite
