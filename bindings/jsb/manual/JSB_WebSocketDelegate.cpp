/*
 * Passes the events of a native WebSocket to the handler functions of its script object. Each
 * event looks up the script object by the native pointer, builds an event object, and has
 * callHandler read the matching function and call it. Open, message and error leave the stored
 * script object in place, so a later close can still reach its handler. Close comes last: it calls
 * the handler, lets the script object go, then releases the socket and the delegate itself.
 */
#include "bindings/jsb/manual/JSB_WebSocketDelegate.h"

#include <string>

#include "bindings/jsb/manual/WebSocketBindings.h"
#include "platform/Application.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/BindingMessages.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/RootedObject.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/ScriptOutcall.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kWebSocketSource.path;

using kite::network::WebSocket;

namespace {

const se::ScriptOutcall kEventHandler("WebSocket: this.on<event>");

// Events only reach script while the machine and the application that runs it exist.
bool scriptCanRun() {
    return se::ScriptEngine::getInstance()->isValid() && kite::Application::getInstance() != nullptr;
}

se::Object* scriptObjectOf(WebSocket* ws) {
    auto found = se::NativePtrToSeObjectMap::find(ws);
    return found == se::NativePtrToSeObjectMap::end() ? nullptr : found->second;
}

// An event object {type, target} with the handler's name.
se::Object* newEvent(const char* type, se::Object* target) {
    // The new object is returned unrooted, so callers wrap it in a RootedObject at once to keep it
    // from the garbage collector.
    se::Object* event = se::Object::createPlainObject();
    event->setProperty("type", se::Value(type));
    event->setProperty("target", se::Value(target));
    return event;
}

}  // namespace

void JSB_WebSocketDelegate::setJSDelegate(const se::Value& jsDelegate) { _JSDelegate = jsDelegate; }

void JSB_WebSocketDelegate::onOpen(WebSocket* ws) {
    if (!scriptCanRun()) return;
    se::ScriptEngine::getInstance()->clearException();
    se::AutoHandleScope scope;
    se::Object* target = scriptObjectOf(ws);
    if (target == nullptr) return;
    // Set before the handler runs, so onopen can already read the negotiated protocol.
    target->setProperty("protocol", se::Value(ws->getProtocol()));
    se::RootedObject event(newEvent("open", target));
    callHandler("onopen", event.get());
}

void JSB_WebSocketDelegate::onMessage(WebSocket* ws, const WebSocket::Data& data) {
    if (!scriptCanRun()) return;
    se::ScriptEngine::getInstance()->clearException();
    se::AutoHandleScope scope;
    se::Object* target = scriptObjectOf(ws);
    if (target == nullptr) return;
    se::RootedObject event(newEvent("message", target));
    if (data.isBinary) {
        // Rooted separately, because nothing else holds the buffer until it becomes a property of
        // the event.
        se::RootedObject buffer(se::Object::createArrayBufferObject(data.bytes, static_cast<size_t>(data.len)));
        event->setProperty("data", se::Value(buffer.get()));
    } else {
        // Exactly len bytes: a text with NUL characters keeps them.
        event->setProperty("data", se::Value(std::string(data.bytes, static_cast<size_t>(data.len))));
    }
    callHandler("onmessage", event.get());
}

void JSB_WebSocketDelegate::onError(WebSocket* ws, const WebSocket::ErrorCode&) {
    if (!scriptCanRun()) return;
    se::ScriptEngine::getInstance()->clearException();
    se::AutoHandleScope scope;
    se::Object* target = scriptObjectOf(ws);
    if (target == nullptr) return;
    se::RootedObject event(newEvent("error", target));
    callHandler("onerror", event.get());
    // Comes after the handler, which still needs the object. _JSDelegate stays set, as onClose
    // calls its handler through it.
    target->unroot();
}

void JSB_WebSocketDelegate::onClose(WebSocket* ws) {
    if (!scriptCanRun()) return;
    se::ScriptEngine::getInstance()->clearException();
    {
        // This block ends the handle scope and the event's root before the native objects are
        // released below.
        se::AutoHandleScope scope;
        se::Object* target = scriptObjectOf(ws);
        if (target != nullptr) {
            se::RootedObject event(newEvent("close", target));
            callHandler("onclose", event.get());
            target->unroot();
            se::Object* global = se::ScriptEngine::getInstance()->getGlobalObject();
            if (global != nullptr) global->unregisterNativeRef(target);
        }
        // No event can follow: the script object is let go, so that once script drops it
        // too its finalizer runs and the native objects are freed.
        _JSDelegate.setUndefined();
    }
    ws->release();
    // May destroy this delegate, so it has to stay the last statement and no member may be used
    // after it.
    release();
}

void JSB_WebSocketDelegate::callHandler(const char* name, se::Object* event) {
    se::Value handler;
    // The handler is read anew for every event, so one that script assigns or replaces later takes
    // effect from the next event on.
    if (_JSDelegate.isObject() && kEventHandler.read(_JSDelegate.toObject(), name, &handler) && handler.isObject() &&
        handler.toObject()->isFunction()) {
        se::ValueArray args{se::Value(event)};
        // The script object is passed as `this`. An exception thrown by the handler is cleared, so
        // it does not reach the next event.
        if (!handler.toObject()->call(args, _JSDelegate.toObject())) se::ScriptEngine::getInstance()->clearException();
        return;
    }
    SE_REPORT_ERROR("Can't get %s function!", name);
}
