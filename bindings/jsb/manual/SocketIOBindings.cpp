// The global script class `SocketIO`, wrappers named "SocketIO_<op>": one object per
// endpoint, returned by the static `connect`; its client and callback keeper stay until
// the object is collected.
#include <string>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/KeptClass.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/jsb/manual/JSB_SocketIODelegate.h"
#include "network/SIOClient.h"
#include "network/SocketIO.h"
#include "scripting/jswrapper/BindingWrappers.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

namespace kb = kite::bindings;
using kite::network::SIOClient;
using kite::network::SocketIO;

constexpr kite::bindings::SourceFile kSocketIOSource = kite::bindings::sourceFile("kite/scripting/js-bindings/manual/jsb_socketio.cpp");
// The source path the failure lines name.
constexpr const char* kMessageSource = kSocketIOSource.path;

struct SocketIOModule {
    static constexpr const char* name = "";
    static constexpr const char* prefix = "SocketIO_";
    static constexpr const kite::bindings::SourceFile* source = &kSocketIOSource;
    static constexpr bool namesClass = false;
    static constexpr const kb::BindingStyle* style = &kb::kSocketIOStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
    // An object made with `new` has no endpoint: its members do nothing.
    static constexpr bool quietWithoutNative = true;
};

std::string textOf(const se::Value& value) {
    std::string text;
    seval_to_std_string(value, &text);
    return text;
}

bool finalizeSocketIO(se::State& state) {
    auto* client = static_cast<SIOClient*>(state.nativeThisObject());
    auto* delegate = static_cast<JSB_SocketIODelegate*>(client->getDelegate());
    // An endpoint left while its connection still opens hears no close: the reference
    // the close would give back goes here.
    if (client->leave()) delegate->release();
    delegate->releaseOnce();
    client->release();
    return true;
}

void finalizeSocketIOCallback(void* native) {
    se::internal::invokeFinalizer(native, &finalizeSocketIO, "SocketIO_finalize", kMessageSource, __LINE__);
}

// URL [, options or CA file path] [, CA file path]
kb::Outcome connect(se::State& s) {
    const se::ValueArray& args = s.args();
    if (args.empty() || args.size() > 3) return kb::Outcome::errorLine("JSB SocketIO.connect: Wrong number of arguments");
    const std::string url = textOf(args[0]);
    std::string caFilePath;
    const se::Value& caArgument = args.size() == 3 ? args[2] : args.size() == 2 ? args[1] : args[0];
    if (args.size() > 1 && caArgument.isString()) caFilePath = caArgument.toString();

    auto* delegate = new JSB_SocketIODelegate();
    SIOClient* client = SocketIO::connect(url, *delegate, caFilePath);
    if (client == nullptr) {
        delegate->release();
        return kb::Outcome::errorLine("SocketIO.connect return nullptr!");
    }
    // Given back by the finalizer (both) and by the close of the connection (the delegate).
    client->retain();
    delegate->retain();
    se::Object* object = se::Object::createObjectWithClass(kb::KeptClass<SIOClient>::cls);
    object->setPrivateData(client);
    object->setFinalizeCallback(&finalizeSocketIOCallback);
    s.rval().setObject(object);
    // Until the connection closes or reports an error, whether or not script keeps it.
    object->root();
    return kb::Outcome::done();
}

void close() {}

void send(SIOClient* client, const se::Value& data) { client->send(textOf(data)); }

void emit(SIOClient* client, const se::Value& eventName, const se::Value& data) {
    client->emit(textOf(eventName), data.isNullOrUndefined() ? std::string() : textOf(data));
}

void disconnect(SIOClient* client) { client->disconnect(); }

void on(SIOClient* client, const se::Value& eventName, const se::Value& callback) {
    auto found = se::NativePtrToSeObjectMap::find(client);
    if (found == se::NativePtrToSeObjectMap::end()) return;
    static_cast<JSB_SocketIODelegate*>(client->getDelegate())
        ->addEvent(textOf(eventName), callback, se::Value(found->second));
}

std::string getTag(SIOClient* client) { return client->getTag(); }

// Only strings are tags; anything else is ignored.
void setTag(SIOClient* client, const se::Value& tag) {
    if (tag.isString()) client->setTag(tag.toString());
}

// The data of an `emit` without data.
struct NoData {
    explicit operator se::Value() const { return se::Value(); }
};

bool constructWithoutEndpoint(se::State&, const kb::WrapperSite&) { return true; }

constexpr auto kSocketIO =
    kb::bindClass<SocketIOModule, SIOClient>("SocketIO", kb::constructedBy<&constructWithoutEndpoint>,
                                             kb::noFinalizer)
        .rows(kb::staticFunction("connect", "connect", &connect),
              kb::staticFunction("close", "close", &close),
              kb::method("send", "send", &send),
              kb::method("emit", "emit", &emit).defaults<1>(NoData{}),
              kb::method("disconnect", "disconnect", &disconnect),
              kb::method("on", "on", &on),
              kb::property("tag", "Tag", &getTag, &setTag));

}  // namespace

bool registerSocketIOModule(se::Object* global) { return kb::registerClass<kSocketIO>(global); }
