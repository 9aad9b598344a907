/*
 * Hands out script typed arrays from lists keyed by element type and byte size, and makes a new
 * one when the matching list is empty. Arrays given back are kept for reuse or detached. Two
 * engine hooks that register each other in turn empty and close the pool after a clean-up and open
 * it again after the next start.
 */
#include "middleware/TypedArrayPool.h"

#include "renderer/core/ScriptTypedArrayHooks.h"

#include <algorithm>

namespace kite {
namespace middleware {

TypedArrayPool* TypedArrayPool::getInstance() {
    // The pool is allocated once and not deleted here, so the pointer captured by the hooks stays
    // valid.
    static TypedArrayPool* instance = new TypedArrayPool();
    return instance;
}

TypedArrayPool::TypedArrayPool() { listenForCleanup(); }

void TypedArrayPool::listenForCleanup() {
    const renderer::ScriptTypedArrayHooks& hooks = renderer::getScriptTypedArrayHooks();
    if (hooks.addAfterCleanupHook == nullptr) return;
    _listening = true;
    hooks.addAfterCleanupHook([this] {
        // Pushing is closed before the lists are emptied, so an array given back before the engine
        // starts again is detached, not pooled.
        _allowPush = false;
        clearPool();
        listenForInit();
    });
}

void TypedArrayPool::listenForInit() {
    const renderer::ScriptTypedArrayHooks& hooks = renderer::getScriptTypedArrayHooks();
    if (hooks.addAfterInitHook == nullptr) return;
    hooks.addAfterInitHook([this] {
        _allowPush = true;
        listenForCleanup();
    });
}

// A size of 1 becomes 1024, 1024 stays as it is and 1025 becomes 2048; 0 stays 0.
size_t TypedArrayPool::roundedSize(size_t size) { return (size + 1023) / 1024 * 1024; }

std::vector<se::Object*>& TypedArrayPool::listFor(int arrayType, size_t size) {
    std::unique_ptr<SizeMap>& sizes = _pool[arrayType];
    if (!sizes) sizes.reset(new SizeMap());
    std::unique_ptr<std::vector<se::Object*>>& list = (*sizes)[size];
    if (!list) list.reset(new std::vector<se::Object*>());
    return *list;
}

void TypedArrayPool::listenOnce() {
    // The engine start-up may install the hooks after the pool was first used.
    if (!_listening) listenForCleanup();
}

se::Object* TypedArrayPool::pop(int arrayType, size_t size) {
    listenOnce();
    const size_t rounded = roundedSize(size);
    std::vector<se::Object*>& list = listFor(arrayType, rounded);
    if (!list.empty()) {
        se::Object* array = list.back();
        list.pop_back();
        return array;
    }
    const renderer::ScriptTypedArrayHooks& hooks = renderer::getScriptTypedArrayHooks();
    return hooks.create != nullptr ? hooks.create(arrayType, rounded) : nullptr;
}

// The size is used as the key unchanged, while pop looks under the rounded one, so callers pass
// the rounded size: 2048 for an array requested with 1500.
void TypedArrayPool::push(int arrayType, size_t size, se::Object* array) {
    if (array == nullptr) return;
    listenOnce();
    if (_allowPush) {
        std::vector<se::Object*>& list = listFor(arrayType, size);
        // An array listed twice would later be handed to two owners.
        if (std::find(list.begin(), list.end(), array) != list.end()) return;
        if (list.size() < kMaxArraysPerKind) {
            list.push_back(array);
            return;
        }
    }
    const renderer::ScriptTypedArrayHooks& hooks = renderer::getScriptTypedArrayHooks();
    if (hooks.detach != nullptr) hooks.detach(array);
}

void TypedArrayPool::clearPool() {
    const renderer::ScriptTypedArrayHooks& hooks = renderer::getScriptTypedArrayHooks();
    for (auto& type : _pool) {
        for (auto& sized : *type.second) {
            for (se::Object* array : *sized.second) {
                if (hooks.detach != nullptr) hooks.detach(array);
            }
        }
    }
    _pool.clear();
}

}  // namespace middleware
}  // namespace kite
