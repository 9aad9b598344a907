/*
 * Carries the events of a socket client to the callbacks script registered by event name. An event
 * finds the script object through the native pointer map, then calls the stored callback with its
 * stored target as `this`. Close and error first fire their event and only then unroot the script
 * object, and close also gives up a reference to the delegate.
 */
#include "bindings/jsb/manual/JSB_SocketIODelegate.h"

#include "foundation/Log.h"
#include "network/SIOClient.h"
#include "platform/Application.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

using kite::network::SIOClient;

namespace {

se::Object* scriptObjectOf(SIOClient* client) {
    auto found = se::NativePtrToSeObjectMap::find(client);
    return found == se::NativePtrToSeObjectMap::end() ? nullptr : found->second;
}

}  // namespace

JSB_SocketIODelegate::JSB_SocketIODelegate() = default;

JSB_SocketIODelegate::~JSB_SocketIODelegate() = default;

void JSB_SocketIODelegate::onConnect(SIOClient*) {}

void JSB_SocketIODelegate::onMessage(SIOClient*, const std::string&) {}

void JSB_SocketIODelegate::onClose(SIOClient* client) {
    // Fired before the unroot, so the script object is still held while its callback runs.
    fireEventToScript(client, "disconnect", "");
    unrootScriptObjectOf(client);
    releaseOnce();
}

void JSB_SocketIODelegate::onError(SIOClient* client, const std::string& data) {
    fireEventToScript(client, "error", data);
    unrootScriptObjectOf(client);
}

void JSB_SocketIODelegate::unrootScriptObjectOf(SIOClient* client) {
    if (se::Object* object = scriptObjectOf(client)) object->unroot();
}

void JSB_SocketIODelegate::releaseOnce() {
    // With one reference left, release() would destroy the delegate while its own method is still
    // on the stack; the pool puts that off.
    if (referenceCount() == 1) {
        autorelease();
    } else {
        release();
    }
}

void JSB_SocketIODelegate::fireEventToScript(SIOClient* client, const std::string& eventName,
                                             const std::string& data) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->clearException();
    if (!engine->isValid()) return;
    se::AutoHandleScope scope;
    if (kite::Application::getInstance() == nullptr) return;
    se::Object* object = scriptObjectOf(client);
    if (object == nullptr) return;

    se::Value argument;
    // Script receives null, not an empty string, when the event carries no data.
    if (data.empty()) {
        argument.setNull();
    } else {
        argument.setString(data);
    }
    auto found = _eventRegistry.find(eventName);
    if (found != _eventRegistry.end()) {
        // A copy: the callback may replace itself through `on`.
        const se::ValueArray entry = found->second;
        const se::Value& callback = entry[0];
        const se::Value& target = entry[1];
        if (callback.isObject() && callback.toObject()->isFunction() && target.isObject()) {
            se::ValueArray args{argument};
            // A callback that throws has its exception cleared here, so it does not linger into
            // later script calls.
            if (!callback.toObject()->call(args, target.toObject())) engine->clearException();
        }
    }
    if (eventName == "disconnect") kite::log("disconnect ... ");
}

void JSB_SocketIODelegate::addEvent(const std::string& eventName, const se::Value& callback,
                                    const se::Value& target) {
    se::ValueArray& entry = _eventRegistry[eventName];
    // Only a replacement gets in here, as a new name starts with an empty entry. The old pair must
    // be unlinked before clear() drops the pointers to it.
    if (entry.size() == 2 && entry[0].isObject() && entry[1].isObject()) {
        entry[1].toObject()->unregisterNativeRef(entry[0].toObject());
    }
    entry.clear();
    // Held without rooting (values taken from a call's arguments root what they hold):
    // the target keeps the callback alive, so a callback whose closure holds the target
    // does not keep both alive for ever.
    entry.push_back(callback.isObject() ? se::Value(callback.toObject()) : callback);
    entry.push_back(target.isObject() ? se::Value(target.toObject()) : target);
    if (target.isObject() && callback.isObject()) target.toObject()->registerNativeRef(callback.toObject());
}
