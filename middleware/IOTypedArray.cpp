/*
 * Backs the buffer with the memory of a script typed array, so that what the inherited writers
 * store lands in the array itself. Arrays come from the pool or straight from the script hooks,
 * and go back the same way. takeStorageOf points the base class at an array's bytes, and resize
 * swaps in a larger array.
 */
#include "middleware/IOTypedArray.h"

#include "middleware/TypedArrayPool.h"
#include "renderer/core/ScriptTypedArrayHooks.h"

namespace kite {
namespace middleware {

IOTypedArray::IOTypedArray(int arrayType, size_t defaultSize, bool usePool)
    : _arrayType(arrayType), _usePool(usePool) {
    // The base was default-constructed and holds no memory of its own yet.
    _typeArray = obtainArray(defaultSize);
    takeStorageOf(_typeArray);
}

IOTypedArray::~IOTypedArray() {
    // The size passed is the length the hook reported, which may differ from the size asked for.
    giveBack(_typeArray, _bufferSize);
    _typeArray = nullptr;
    // Script's memory: the base class must not free it.
    _buffer = nullptr;
    _bufferSize = 0;
}

se::Object* IOTypedArray::obtainArray(size_t size) const {
    if (_usePool) return TypedArrayPool::getInstance()->pop(_arrayType, size);
    const renderer::ScriptTypedArrayHooks& hooks = renderer::getScriptTypedArrayHooks();
    return hooks.create != nullptr ? hooks.create(_arrayType, size) : nullptr;
}

void IOTypedArray::giveBack(se::Object* array, size_t size) const {
    if (array == nullptr) return;
    if (_usePool) {
        TypedArrayPool::getInstance()->push(_arrayType, size, array);
        return;
    }
    const renderer::ScriptTypedArrayHooks& hooks = renderer::getScriptTypedArrayHooks();
    if (hooks.detach != nullptr) hooks.detach(array);
}

void IOTypedArray::takeStorageOf(se::Object* array) {
    uint8_t* bytes = nullptr;
    size_t length = 0;
    const renderer::ScriptTypedArrayHooks& hooks = renderer::getScriptTypedArrayHooks();
    // Any failure leaves an empty buffer, so writes report out of range instead of following a
    // null pointer.
    if (array == nullptr || hooks.data == nullptr || !hooks.data(array, &bytes, &length) || bytes == nullptr) {
        _buffer = nullptr;
        _bufferSize = 0;
        return;
    }
    _buffer = bytes;
    _bufferSize = length;
}

void IOTypedArray::resize(size_t newSize, bool needCopy) {
    if (_bufferSize >= newSize) return;
    se::Object* grown = obtainArray(newSize);
    // Saved first, because takeStorageOf overwrites the buffer and its size.
    uint8_t* oldBytes = _buffer;
    const size_t oldSize = _bufferSize;
    se::Object* oldArray = _typeArray;
    takeStorageOf(grown);
    if (_buffer == nullptr || _bufferSize < newSize) {
        // Could not grow: keep writing into the old array; writes past it report out of range.
        giveBack(grown, _bufferSize);
        _buffer = oldBytes;
        _bufferSize = oldSize;
        return;
    }
    if (needCopy && oldBytes != nullptr) std::memcpy(_buffer, oldBytes, oldSize);
    _typeArray = grown;
    // Only after the copy, as the old bytes are no longer this buffer's to read once given back.
    giveBack(oldArray, oldSize);
    _outRange = false;
}

}  // namespace middleware
}  // namespace kite
