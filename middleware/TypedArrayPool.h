#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace se {
class Object;
}

namespace kite {
namespace middleware {

// Recycles script typed arrays by element type and byte size (rounded up to 1024), at
// most 50 per kind, so per-frame script data does not make new arrays every frame.
// Arrays of a script engine that was cleaned up are never pooled or handed out again.
class TypedArrayPool {
public:
    static constexpr size_t kMaxArraysPerKind = 50;

    static TypedArrayPool* getInstance();

    // A rooted typed array the caller owns; null when none can be made.
    se::Object* pop(int arrayType, size_t size);
    // Gives an array back; it is released instead when the pool is full or closed.
    void push(int arrayType, size_t size, se::Object* array);
    void clearPool();

    // Rounds up to the pool's steps of 1024 bytes.
    static size_t roundedSize(size_t size);

private:
    using SizeMap = std::map<size_t, std::unique_ptr<std::vector<se::Object*>>>;

    TypedArrayPool();
    std::vector<se::Object*>& listFor(int arrayType, size_t size);
    void listenForCleanup();
    void listenForInit();
    void listenOnce();

    std::map<int, std::unique_ptr<SizeMap>> _pool;
    bool _allowPush = true;
    // Whether a clean-up hook is registered (or pending behind an init hook).
    bool _listening = false;
};

}  // namespace middleware
}  // namespace kite
