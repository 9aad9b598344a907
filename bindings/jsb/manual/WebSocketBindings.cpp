// The global script class `WebSocket`, wrappers named "WebSocket_<op>".
#include "bindings/jsb/manual/WebSocketBindings.h"

#include <new>
#include <string>
#include <vector>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/jsb/manual/JSB_WebSocketDelegate.h"
#include "network/WebSocket.h"
#include "scripting/jswrapper/BindingMessages.h"
#include "scripting/jswrapper/BindingWrappers.h"
#include "scripting/jswrapper/NativeLifetime.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/ScriptEngine.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kWebSocketSource.path;

namespace kite {
namespace bindings {

namespace {

using network::WebSocket;

// Protocols from the second argument: an array's readable elements, a string, or none.
bool protocolsFrom(const se::Value& value, std::vector<std::string>* protocols, const WrapperSite& site) {
    // An array and a string are the two forms that add entries. Any other value, such as
    // undefined, matches neither branch, leaves the list empty and still counts as success.
    if (value.isObject() && value.toObject()->isArray()) {
        se::Object* array = value.toObject();
        uint32_t length = 0;
        if (!walkableArrayLength(array, &length)) {
            site.reportPrecondition("getArrayLength failed!");
            return false;
        }
        for (uint32_t i = 0; i < length; ++i) {
            se::Value element;
            // A slot that cannot be read is skipped, so the list can end up shorter than the
            // array. A slot that reads but does not convert to a string fails the whole call.
            if (!array->getArrayElement(i, &element)) continue;
            std::string protocol;
            if (!seval_to_std_string(element, &protocol)) {
                site.reportPrecondition("Error processing protocol object");
                return false;
            }
            protocols->push_back(protocol);
        }
    } else if (value.isString()) {
        std::string protocol;
        if (!seval_to_std_string(value, &protocol)) {
            site.reportPrecondition("Error processing protocol string");
            return false;
        }
        protocols->push_back(protocol);
    }
    return true;
}

// Gives back the creation references that constructWebSocket left behind, one on the delegate and
// one on the WebSocket. The connection's own pair is separate and is returned by onClose.
bool finalizeWebSocket(se::State& state) {
    auto* ws = static_cast<WebSocket*>(state.nativeThisObject());
    // Every state but CLOSED gets the request, CLOSING included, since no script object is left to
    // ask for it later.
    if (ws->getReadyState() != WebSocket::State::CLOSED) ws->closeAsync();
    // The delegate is reached through ws, so it has to be released while ws is still held.
    if (auto* delegate = static_cast<JSB_WebSocketDelegate*>(ws->getDelegate())) delegate->release();
    // The last reference goes through the pool: the finalizer may run inside a call of
    // the WebSocket's own.
    if (ws->referenceCount() == 1) {
        ws->autorelease();
    } else {
        // Before onClose the count is at least 2, creation plus connection, so this release leaves
        // ws alive for the connection. After onClose has given its reference back the count can be
        // 1, which takes the branch above.
        ws->release();
    }
    return true;
}

// Plain function of the shape setFinalizeCallback takes. It passes the native pointer on to
// finalizeWebSocket, together with the name and source position for messages.
void finalizeWebSocketCallback(void* native) {
    se::internal::invokeFinalizer(native, &finalizeWebSocket, "WebSocket_finalize", kMessageSource, __LINE__);
}

}  // namespace

// All arguments are converted before anything is allocated, so the early returns have nothing to
// release. From the allocations on, each exit must account for both native objects.
bool constructWebSocket(se::State& state, const WrapperSite& site) {
    const se::ValueArray& args = state.args();
    const size_t argc = args.size();
    if (argc < 1 || argc > 3) {
        SE_REPORT_WRONG_ARGC_RANGE(argc, "1<= and <=3");
        return false;
    }
    std::string url;
    if (!seval_to_std_string(args[0], &url)) {
        site.reportPrecondition("Error processing url argument");
        return false;
    }
    std::vector<std::string> protocols;
    std::string caFilePath;
    if (argc >= 2 && !protocolsFrom(args[1], &protocols, site)) return false;
    if (argc == 3 && !seval_to_std_string(args[2], &caFilePath)) {
        site.reportPrecondition("Error processing caFilePath");
        return false;
    }
    // The nothrow form yields null instead of throwing, so a failed allocation and a failed init
    // share the one cleanup path below.
    auto* ws = new (std::nothrow) WebSocket();
    auto* delegate = new (std::nothrow) JSB_WebSocketDelegate();
    // init is reached only when both objects exist. With one argument it gets a null protocol
    // list; with (url, undefined) it gets a pointer to an empty one.
    const bool started = ws != nullptr && delegate != nullptr &&
                         ws->init(*delegate, url, argc >= 2 ? &protocols : nullptr, caFilePath);
    if (!started) {
        // Script has not been given either object yet, so dropping the creation references here is
        // the whole cleanup.
        if (ws != nullptr) ws->release();
        if (delegate != nullptr) delegate->release();
        SE_REPORT_ERROR("WebSocket init failed!");
        return false;
    }
    se::Object* self = state.thisObject();
    delegate->setJSDelegate(se::Value(self, true));
    // One reference each for the connection, given back by onClose.
    ws->retain();
    delegate->retain();
    // Both spellings carry the value script passed in, not the converted copy. They are plain
    // properties, so reading them does not call native code.
    self->setProperty("url", args[0]);
    self->setProperty("URL", args[0]);
    self->setProperty("protocol", se::Value(""));
    se::adoptConstructedNative(state, ws);
    // The class table names noFinalizer, so the callback is attached per object, and only once
    // construction has succeeded. An object whose construction failed therefore never reaches
    // finalizeWebSocket, which needs a native.
    self->setFinalizeCallback(&finalizeWebSocketCallback);
    // Script may drop its reference right after `new WebSocket(...)`. The root keeps the object
    // from being collected, so the delegate still has an object to call.
    self->root();
    return true;
}

void sendFromScript(WebSocket* ws, const se::Value& message) {
    if (message.isString()) {
        std::string text;
        seval_to_std_string(message, &text);
        ws->send(text);
        return;
    }
    if (!message.isObject()) return;
    se::Object* object = message.toObject();
    uint8_t* bytes = nullptr;
    size_t length = 0;
    // The two buffer kinds need different accessors. Either one failing is reported and ends the
    // call before anything is sent.
    if (object->isArrayBuffer()) {
        if (!object->getArrayBufferData(&bytes, &length)) {
            SE_REPORT_ERROR("getArrayBufferData failed!");
            return;
        }
    } else if (object->isTypedArray()) {
        if (!object->getTypedArrayData(&bytes, &length)) {
            SE_REPORT_ERROR("getTypedArrayData failed!");
            return;
        }
    }
    ws->send(bytes, static_cast<unsigned int>(length));
}

void closeFromScript(WebSocket* ws, se::State& state) {
    const se::ValueArray& args = state.args();
    // The forms are told apart by count first, then by type: close(1000) passes 1000 with
    // "no_reason", close("bye") passes 1005 with "bye", and close(1000, "bye") passes both as
    // given.
    if (args.empty()) {
        ws->closeAsync();
    } else if (args.size() == 1 && args[0].isNumber()) {
        int32_t code = 0;
        seval_to_int32(args[0], &code);
        ws->closeAsync(code, "no_reason");
    } else if (args.size() == 1 && args[0].isString()) {
        ws->closeAsync(1005, args[0].toString());
    } else if (args.size() == 2) {
        int32_t code = 0;
        std::string reason;
        seval_to_int32(args[0], &code);
        seval_to_std_string(args[1], &reason);
        ws->closeAsync(code, reason);
    }
    // The object must outlive the close: the global object keeps it until onclose.
    auto found = se::NativePtrToSeObjectMap::find(ws);
    se::Object* global = se::ScriptEngine::getInstance()->getGlobalObject();
    // A ws that is not in the map has no script object to keep, so the reference is skipped.
    if (found != se::NativePtrToSeObjectMap::end() && global != nullptr) global->registerNativeRef(found->second);
}

// Script compares this number with the constants in the class table, CONNECTING 0 to CLOSED 3, so
// the State enumerators have to keep those values.
int32_t readyStateForScript(WebSocket* ws) { return static_cast<int32_t>(ws->getReadyState()); }

// Script numbers are doubles, which hold whole counts exactly up to 2^53.
double bufferedAmountForScript(WebSocket* ws) { return static_cast<double>(ws->getBufferedAmount()); }

std::string extensionsForScript(WebSocket* ws) { return ws->getExtensions(); }

}  // namespace bindings
}  // namespace kite

namespace {

namespace kb = kite::bindings;
using kite::network::WebSocket;

struct WebSocketModule {
    static constexpr const char* name = "";
    static constexpr const char* prefix = "";
    static constexpr const kb::SourceFile* source = &kb::kWebSocketSource;
    // "WebSocket_getReadyState"
    static constexpr const kb::AccessorWording* accessors = &kb::kOperationAccessors;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
    // A WebSocket whose construction failed has no connection: its members do nothing.
    static constexpr bool quietWithoutNative = true;
};

// The three properties have a null setter, which makes them read-only for script. Their second
// string is the operation part of the wrapper's name, as "ReadyState" in
// "WebSocket_getReadyState".
constexpr auto kWebSocket =
    kb::bindClass<WebSocketModule, WebSocket>("WebSocket", kb::constructedBy<&kb::constructWebSocket>,
                                              kb::noFinalizer)
        .rows(kb::method("send", "send", &kb::sendFromScript),
              kb::method("close", "close", &kb::closeFromScript),
              kb::property("readyState", "ReadyState", &kb::readyStateForScript, nullptr),
              kb::property("bufferedAmount", "BufferedAmount", &kb::bufferedAmountForScript, nullptr),
              kb::property("extensions", "Extensions", &kb::extensionsForScript, nullptr),
              kb::constant("CONNECTING", 0),
              kb::constant("OPEN", 1),
              kb::constant("CLOSING", 2),
              kb::constant("CLOSED", 3));

}  // namespace

bool registerWebSocketModule(se::Object* global) { return kb::registerClass<kWebSocket>(global); }
