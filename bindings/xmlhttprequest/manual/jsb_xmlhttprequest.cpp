// The global class `XMLHttpRequest` over the native object of the same name. Its seven
// events call the script object's handler properties of the same names; the object is
// rooted from `onloadstart` to `onloadend`, so a request that script dropped still
// reports its end.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/ScriptConversions.h"
#include "network/XMLHttpRequest.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/ScriptOutcall.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

namespace kb = kite::bindings;
using kite::network::XMLHttpRequest;

// The lines log readers know the request's messages by.
constexpr kb::LocationLine kLines[] = {
    {"XMLHttpRequest_open", kb::MessageKind::Count, 752},
    {"XMLHttpRequest_open", kb::MessageKind::Invoke, 755},
    {"XMLHttpRequest_send", kb::MessageKind::Refusal, 802, "Failed to get data of TypedArray!"},
    {"XMLHttpRequest_send", kb::MessageKind::Refusal, 818, "Failed to get data of ArrayBufferObject!"},
    {"XMLHttpRequest_send", kb::MessageKind::Refusal, 824, "args[0] isn't a typed array or an array buffer"},
    {"XMLHttpRequest_send", kb::MessageKind::Refusal, 836},  // "args[0] type: %s isn't supported!"
    {"XMLHttpRequest_send", kb::MessageKind::Invoke, 843},
    {"XMLHttpRequest_setRequestHeader", kb::MessageKind::Count, 863},
    {"XMLHttpRequest_setRequestHeader", kb::MessageKind::Invoke, 866},
    {"XMLHttpRequest_getResponseHeader", kb::MessageKind::Count, 892},
    {"XMLHttpRequest_getResponseHeader", kb::MessageKind::Invoke, 895},
    {"XMLHttpRequest_getResponse", kb::MessageKind::Refusal, 1008},
    {"XMLHttpRequest_getResponse", kb::MessageKind::Invoke, 1014},
    {"XMLHttpRequest_setTimeout", kb::MessageKind::Refusal, 1033},
    {"XMLHttpRequest_setTimeout", kb::MessageKind::Invoke, 1045},
    {"XMLHttpRequest_setResponseType", kb::MessageKind::Refusal, 1098},
    {"XMLHttpRequest_setResponseType", kb::MessageKind::Invoke, 1106},
};
constexpr kb::SourceFile kSource = kb::sourceFile("kite/scripting/js-bindings/manual/jsb_xmlhttprequest.cpp", kLines);

struct XMLHttpRequestModule {
    static constexpr const char* name = "XMLHttpRequest";
    static constexpr const char* prefix = "";
    static constexpr const kb::SourceFile* source = &kSource;
    static constexpr const kb::AccessorWording* accessors = &kb::kOperationAccessors;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// What an event does to the root of the script object besides calling the handler. The two
// non-trivial values are a pair: each root taken by `RootBefore` needs one `UnrootAfter` to give
// it back, or the object stays uncollectable.
enum class Rooting { None, RootBefore, UnrootAfter };

// One reader serves all seven events, so its text names no particular event; the property name is
// passed at each read.
const se::ScriptOutcall kEventHandler("XMLHttpRequest: this.on<event>");

// Calls the handler property `name` of the script object, if it is a function.
std::function<void()> forwardEvent(se::Object* object, const char* name, Rooting rooting) {
    // The closure takes its own copy of this holder, because it runs long after this function has
    // returned. `name` is captured as a bare pointer, so callers must pass a string that lives as
    // long as the program, such as a literal.
    se::Value holder(object);
    return [holder, name, rooting] {
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        // An event can arrive when the engine is no longer usable. Leaving here skips the handler
        // and also the root and unroot steps, which would touch the script object.
        if (!engine->isValid()) return;
        // Events start in native code, possibly with no script call around them, so the handles
        // made below need a scope of their own.
        se::AutoHandleScope scope;
        se::Object* target = holder.toObject();
        // Rooted before the handler is even looked up, so a collection during the handler can't
        // take the object. This happens whether or not script has set a handler.
        if (rooting == Rooting::RootBefore) target->root();
        se::Value handler;
        // The property is read at each event, not when the request is made: a handler assigned or
        // replaced after `send` is the one that runs. A missing property or a value that isn't a
        // function is skipped without a message.
        if (kEventHandler.read(target, name, &handler) && handler.isObject() && handler.toObject()->isFunction()) {
            // The handler gets no arguments, only the request as `this`, and reads what it needs
            // from its properties. An exception it throws is cleared here, so it doesn't stay
            // pending for the next script call and the unroot below is still reached.
            if (!handler.toObject()->call(se::ValueArray(), target)) engine->clearException();
        }
        // Must stay the last use of `target`: once unrooted, the object may be collected if script
        // holds it nowhere else.
        if (rooting == Rooting::UnrootAfter) target->unroot();
    };
}

// The constructor behind `new XMLHttpRequest()`. All seven events are connected before script gets
// the object, so none can fire unconnected. Returns null when the request can't be allocated.
XMLHttpRequest* makeRequest(se::State& s) {
    auto* request = new (std::nothrow) XMLHttpRequest();
    if (request == nullptr) return nullptr;
    se::Object* object = s.thisObject();
    // Takes the root that `onloadend` below gives back; changing the rooting of one without the
    // other breaks the balance.
    request->onloadstart = forwardEvent(object, "onloadstart", Rooting::RootBefore);
    request->onload = forwardEvent(object, "onload", Rooting::None);
    request->onloadend = forwardEvent(object, "onloadend", Rooting::UnrootAfter);
    request->onreadystatechange = forwardEvent(object, "onreadystatechange", Rooting::None);
    request->onabort = forwardEvent(object, "onabort", Rooting::None);
    request->onerror = forwardEvent(object, "onerror", Rooting::None);
    request->ontimeout = forwardEvent(object, "ontimeout", Rooting::None);
    return request;
}

// The string starts empty, so an argument for which the converter writes nothing is passed on as
// an empty string.
std::string textOf(const se::Value& value) {
    std::string text;
    seval_to_std_string(value, &text);
    return text;
}

// Needs the method and the URL. Further arguments are accepted but not read: `open("GET", url,
// false)` acts like `open("GET", url)`. Script receives the boolean that the native `open`
// returns.
kb::Outcome open(XMLHttpRequest* request, se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() < 2) return kb::Outcome::wrongCount(">=2");
    boolean_to_seval(request->open(textOf(args[0]), textOf(args[1])), &s.rval());
    return kb::Outcome::done();
}

void abort(XMLHttpRequest* request) { request->abort(); }

// Sends the bytes of a typed array or an ArrayBuffer. Each failure returns before
// `setRequestBody`, so nothing is sent. `bytes` points into script's memory and is used up before
// control goes back to script.
kb::Outcome sendObject(XMLHttpRequest* request, se::Object* body) {
    uint8_t* bytes = nullptr;
    size_t length = 0;
    if (body->isTypedArray()) {
        if (!body->getTypedArrayData(&bytes, &length)) return kb::Outcome::errorLine("Failed to get data of TypedArray!");
    } else if (body->isArrayBuffer()) {
        if (!body->getArrayBufferData(&bytes, &length)) {
            return kb::Outcome::errorLine("Failed to get data of ArrayBufferObject!");
        }
    } else {
        return kb::Outcome::errorLine("args[0] isn't a typed array or an array buffer");
    }
    // Straight from the script's buffer into the request: a large body is copied once.
    request->setRequestBody(reinterpret_cast<const char*>(bytes), length);
    request->sendRequest();
    return kb::Outcome::done();
}

// Picks the body by the type of the first argument. With none, null or undefined, the request goes
// out without a body being set; strings and binary objects set one first. Anything else, as in
// `send(5)`, ends in an error line and no request is sent.
kb::Outcome send(XMLHttpRequest* request, se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.empty() || args[0].isNullOrUndefined()) {
        request->sendRequest();
        return kb::Outcome::done();
    }
    const se::Value& body = args[0];
    if (body.isString()) {
        const std::string& text = body.toString();
        // The length is passed explicitly, so text with a zero character inside isn't cut short.
        // An empty string also comes this way and sets a body of length 0.
        request->setRequestBody(text.data(), text.size());
        request->sendRequest();
        return kb::Outcome::done();
    }
    if (body.isObject()) return sendObject(request, body.toObject());
    if (body.isNumber()) return kb::Outcome::errorLine("args[0] type: number isn't supported!");
    if (body.isBoolean()) return kb::Outcome::errorLine("args[0] type: boolean isn't supported!");
    return kb::Outcome::errorLine("args[0] type: UNKNOWN isn't supported!");
}

kb::Outcome setRequestHeader(XMLHttpRequest* request, se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.size() < 2) return kb::Outcome::wrongCount(">=2");
    request->setRequestHeader(textOf(args[0]), textOf(args[1]));
    return kb::Outcome::done();
}

std::string getAllResponseHeaders(XMLHttpRequest* request) { return request->getAllResponseHeaders(); }

kb::Outcome getResponseHeader(XMLHttpRequest* request, se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.empty()) return kb::Outcome::wrongCount("> 0");
    std_string_to_seval(request->getResponseHeader(textOf(args[0])), &s.rval());
    return kb::Outcome::done();
}

// An argument that is missing or not a string is ignored: the type stays as it was and script gets
// no error.
void overrideMimeType(XMLHttpRequest* request, se::State& s) {
    const se::ValueArray& args = s.args();
    if (!args.empty() && args[0].isString()) request->overrideMimeType(args[0].toString());
}

int32_t getReadyState(XMLHttpRequest* request) { return request->getReadyState(); }
uint16_t getStatus(XMLHttpRequest* request) { return request->getStatus(); }
std::string getStatusText(XMLHttpRequest* request) { return request->getStatusText(); }
std::string getResponseText(XMLHttpRequest* request) { return request->getResponseText(); }
// Null whatever the request's state or response type, since no XML document is built here.
void getResponseXML(XMLHttpRequest*, se::State& s) { s.rval().setNull(); }
std::string getMimeType(XMLHttpRequest* request) { return request->getMimeType(); }

// Used for both the write and the later reads in `arrayBufferResponse`; the two must agree or the
// second read would miss the buffer.
constexpr const char* kResponseBufferKey = "responseBuffer";

// Runs when the ArrayBuffer gives up its memory. The data pointer and size go unused because the
// vector owns the bytes; the last argument is that vector and must have been made with `new`.
void freeResponseBody(void*, size_t, void* body) { delete static_cast<std::vector<char>*>(body); }

// The body moves into script once, without a copy; every later read of the same answer
// gets that same ArrayBuffer, as in a browser, which the script object itself keeps.
void arrayBufferResponse(XMLHttpRequest* request, se::State& s) {
    se::Object* self = s.thisObject();
    // The flag is tested first because the property alone proves little: a request object used
    // again may still carry the buffer of its earlier answer. While the new body isn't taken, that
    // buffer is passed over and then replaced below.
    if (request->isResponseBodyTaken() && self->getHiddenProperty(kResponseBufferKey, &s.rval()) &&
        s.rval().isObject()) {
        return;
    }
    // The vector goes on the heap because the ArrayBuffer keeps using `body->data()` after this
    // function returns; `freeResponseBody` deletes it.
    auto* body = new (std::nothrow) std::vector<char>(request->takeResponseBody());
    se::Object* buffer = body == nullptr ? nullptr
                                         : se::Object::createArrayBufferObjectOwning(body->data(), body->size(),
                                                                                     &freeResponseBody, body);
    if (buffer == nullptr) {
        s.rval().setNull();
        return;
    }
    s.rval().setObject(buffer);
    self->setHiddenProperty(kResponseBufferKey, s.rval());
    // Gives back the reference from creation. It comes last, when the return value and the hidden
    // property already refer to the buffer.
    buffer->decRef();
}

// The order of the tests decides the result. Text is answered in any state, so script can read it
// while the answer is still arriving. Every other type gives null before DONE, so `document` reads
// as null at first and is refused only once the request is done.
kb::Outcome getResponse(XMLHttpRequest* request, se::State& s) {
    using Type = XMLHttpRequest::ResponseType;
    if (request->getResponseType() == Type::STRING) {
        std_string_to_seval(request->getResponseText(), &s.rval());
        return kb::Outcome::done();
    }
    if (request->getReadyState() != XMLHttpRequest::DONE) {
        s.rval().setNull();
        return kb::Outcome::done();
    }
    if (request->getResponseType() == Type::ARRAY_BUFFER) {
        arrayBufferResponse(request, s);
        return kb::Outcome::done();
    }
    if (request->getResponseType() == Type::JSON) {
        // Parsed again at each read, so two reads give two separate objects and a change made to
        // one isn't seen in the next. Text that doesn't parse gives null, not an error.
        se::Object* parsed = se::Object::createJSONObject(request->getResponseText());
        if (parsed == nullptr) {
            s.rval().setNull();
            return kb::Outcome::done();
        }
        s.rval().setObject(parsed);
        parsed->decRef();
        return kb::Outcome::done();
    }
    return kb::Outcome::refused("Invalid response type");
}

uint64_t getTimeout(XMLHttpRequest* request) { return request->getTimeout(); }

kb::Outcome setTimeout(XMLHttpRequest* request, se::State& s) {
    const se::ValueArray& args = s.args();
    unsigned long milliseconds = 0;
    // The order matters: `args[0]` exists only past the first test, and the type test keeps
    // strings out, so `"100"` is refused while `100` is taken.
    if (args.empty() || !args[0].isNumber() || !seval_to_ulong(args[0], &milliseconds)) {
        return kb::Outcome::refused("args[0] isn't a number");
    }
    // Only a warning: 30 prints the message and is still set as 30 ms, 50 passes silently, and 0
    // is warned about too.
    if (milliseconds < 50) {
        fprintf(stderr,
                "The timeout value (%lu ms) is too small, please note that timeout unit is milliseconds!",
                milliseconds);
        fflush(stderr);
    }
    request->setTimeout(milliseconds);
    return kb::Outcome::done();
}

// The reverse of `setResponseType` for three types. DOCUMENT falls to the default branch, which
// sets no return value.
void getResponseType(XMLHttpRequest* request, se::State& s) {
    switch (request->getResponseType()) {
        case XMLHttpRequest::ResponseType::STRING: s.rval().setString("text"); break;
        case XMLHttpRequest::ResponseType::ARRAY_BUFFER: s.rval().setString("arraybuffer"); break;
        case XMLHttpRequest::ResponseType::JSON: s.rval().setString("json"); break;
        default: break;
    }
}

kb::Outcome setResponseType(XMLHttpRequest* request, se::State& s) {
    const se::ValueArray& args = s.args();
    // A missing or non-string argument becomes an empty string, which matches no name below and is
    // refused. The match is exact, so `"JSON"` is refused as well. A refusal leaves the earlier
    // type in place.
    const std::string type = args.empty() || !args[0].isString() ? std::string() : args[0].toString();
    if (type == "text") {
        request->setResponseType(XMLHttpRequest::ResponseType::STRING);
    } else if (type == "arraybuffer") {
        request->setResponseType(XMLHttpRequest::ResponseType::ARRAY_BUFFER);
    } else if (type == "json") {
        request->setResponseType(XMLHttpRequest::ResponseType::JSON);
    } else if (type == "document") {
        request->setResponseType(XMLHttpRequest::ResponseType::DOCUMENT);
    } else {
        return kb::Outcome::refused("The response type isn't supported!");
    }
    return kb::Outcome::done();
}

void getWithCredentials(XMLHttpRequest*, se::State&) {
    printf("XMLHttpRequest.withCredentials isn't implemented on JSB!");
    // The message has no line end, so a line-buffered output would hold it back without this
    // flush.
    fflush(stdout);
}

// A property takes its getter, then its setter; nullptr means none, so only `timeout` and
// `responseType` can be set. The names in `kLines`, such as `XMLHttpRequest_setTimeout`, use the
// second string with get or set before it, so renaming one calls for the other. The event handlers
// aren't listed, since script puts them on the object as ordinary properties.
constexpr auto kXMLHttpRequest =
    kb::bindClass<XMLHttpRequestModule, XMLHttpRequest>("XMLHttpRequest", kb::madeBy<&makeRequest>, kb::finalizer)
        .rows(kb::method("open", &open),
              kb::method("abort", &abort),
              kb::method("send", &send),
              kb::method("setRequestHeader", &setRequestHeader),
              kb::method("getAllResponseHeaders", &getAllResponseHeaders),
              kb::method("getResponseHeader", &getResponseHeader),
              kb::method("overrideMimeType", &overrideMimeType),
              kb::property("readyState", "ReadyState", &getReadyState, nullptr),
              kb::property("status", "Status", &getStatus, nullptr),
              kb::property("statusText", "StatusText", &getStatusText, nullptr),
              kb::property("responseText", "ResponseText", &getResponseText, nullptr),
              kb::property("responseXML", "ResponseXML", &getResponseXML, nullptr),
              kb::property("response", "Response", &getResponse, nullptr),
              kb::property("timeout", "Timeout", &getTimeout, &setTimeout),
              kb::property("responseType", "ResponseType", &getResponseType, &setResponseType),
              kb::property("withCredentials", "WithCredentials", &getWithCredentials, nullptr),
              kb::property("__mimeType", "MimeType", &getMimeType, nullptr));

}  // namespace

bool registerXMLHttpRequestModule(se::Object* global) { return kb::registerClass<kXMLHttpRequest>(global); }
