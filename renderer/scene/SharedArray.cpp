/*
 * Holds one array at a time, script's or plain memory, and lets the old one go before it takes the
 * next. Script arrays are attached and detached through hooks that may be unset, and a failed bind
 * leaves the holder empty.
 */
#include "renderer/scene/SharedArray.h"

#include "renderer/core/ScriptTypedArrayHooks.h"

namespace kite {
namespace renderer {

SharedArray::~SharedArray() { unbind(); }

void SharedArray::bind(const Source& source) {
    if (source.object != nullptr && source.object == _object) return;
    unbind();
    if (source.object == nullptr) {
        if (source.data == nullptr || source.byteLength == 0) return;
        _data = static_cast<uint8_t*>(source.data);
        _byteLength = source.byteLength;
        return;
    }
    const ScriptTypedArrayHooks& hooks = getScriptTypedArrayHooks();
    if (hooks.attach == nullptr) return;
    uint8_t* data = nullptr;
    size_t length = 0;
    if (!hooks.attach(source.object, &data, &length)) return;
    _object = source.object;
    // An empty typed array keeps its object but no data, so isBound() is false while unbind()
    // still detaches it.
    _data = length == 0 ? nullptr : data;
    _byteLength = _data == nullptr ? 0 : length;
}

void SharedArray::unbind() {
    if (_object != nullptr) {
        const ScriptTypedArrayHooks& hooks = getScriptTypedArrayHooks();
        if (hooks.detach != nullptr) hooks.detach(_object);
    }
    _object = nullptr;
    _data = nullptr;
    _byteLength = 0;
}

}  // namespace renderer
}  // namespace kite
