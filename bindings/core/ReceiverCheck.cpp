#include "bindings/core/ReceiverCheck.h"

#include "scripting/jswrapper/NativePtrToSeObjectMap.h"

namespace kite {
namespace bindings {

bool receiverIsOfClass(v8::Local<v8::Object> receiver, void* nativeThis, const se::Class* expected,
                       ReceiverCache* cache, v8::internal::Address layout) {
    // A class the mechanism did not register cannot be told apart; its receivers pass.
    if (expected == nullptr) return true;
    auto it = se::NativePtrToSeObjectMap::find(nativeThis);
    if (it == se::NativePtrToSeObjectMap::end()) return false;
    if (!isSameOrSubclass(it->second->getClass(), expected)) return false;
    if (receiver->InternalFieldCount() > 0) {
        cache->layout = layout;
        cache->epoch = se::internal::GlueState::layoutEpoch;
    }
    return true;
}

}  // namespace bindings
}  // namespace kite
