/*
 * Looks up the script object paired with a native pointer, tests its class, and remembers the
 * layout for the fast path.
 */
#include "scripting/jswrapper/ReceiverCheck.h"

#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"

namespace se {
namespace internal {

bool receiverIsOfClass(v8::Local<v8::Object> receiver, void* nativeThis, const Class* expected, ReceiverCache* cache,
                       v8::internal::Address layout) {
    if (expected == nullptr) return true;
    auto it = NativePtrToSeObjectMap::find(nativeThis);
    // A pointer with no paired script object fails, since its class is unknown.
    if (it == NativePtrToSeObjectMap::end()) return false;
    if (!isSameOrSubclass(it->second->getClass(), expected)) return false;
    if (receiver->InternalFieldCount() > 0) {
        cache->layout = layout;
        cache->epoch = GlueState::layoutEpoch;
    }
    return true;
}

}  // namespace internal
}  // namespace se
