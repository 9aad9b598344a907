#include "bindings/spine/manual/SpineObjectPeer.h"

#include "bindings/spine/manual/UnownedAttachments.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/CleanupTask.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

namespace {

void unbindScriptObject(se::Object* object) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    if (!engine->isValid()) return;
    se::AutoHandleScope scope;
    engine->clearException();
    // The map entry is gone already; a new object at the same address pairs anew.
    object->clearPrivateData(false);
    object->unroot();
    object->decRef();
}

}  // namespace

void disposeSpineObjectScriptPeer(void* address) {
    forgetFreedAttachment(address);
    // The engine's cleanup gives back the reference of every pairing it still finds, this
    // one too; taken out of the map now, the script object would never be released.
    if (se::ScriptEngine::getInstance()->isInCleanup()) return;
    auto it = se::NativePtrToSeObjectMap::find(address);
    if (it == se::NativePtrToSeObjectMap::end()) return;
    se::Object* object = it->second;
    se::NativePtrToSeObjectMap::erase(it);
    if (se::ScriptEngine::getInstance()->isGarbageCollecting()) {
        se::CleanupTask::deferToPoolClear([object] { unbindScriptObject(object); });
    } else {
        unbindScriptObject(object);
    }
}

}  // namespace bindings
}  // namespace kite
