#include "scripting/jswrapper/Class.h"

#include <algorithm>

#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace se {

v8::Isolate* Class::_isolate = nullptr;

namespace {
bool makeName(v8::Isolate* isolate, const char* name, v8::Local<v8::String>* out) {
    return v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kNormal).ToLocal(out);
}

// Every `new` of a bound class, its own constructor or none: the engine fills a fresh
// instance's internal field with undefined, whose word is not null, so an instance made
// by a class without a script constructor (or one whose constructor binds nothing)
// would otherwise carry a stray native pointer that methods read as their object.
void constructInstance(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (info.IsConstructCall()) {
        v8::Local<v8::Object> self = info.This();
        if (self->InternalFieldCount() > 0) self->SetAlignedPointerInInternalField(0, nullptr);
    }
    auto ctor = reinterpret_cast<v8::FunctionCallback>(info.Data().As<v8::External>()->Value());
    if (ctor != nullptr) ctor(info);
}

// A method becomes a function when a script first reads it: most of the hundreds a game's
// classes define are never called, and making each one (with its own prototype object and
// map) was most of what installing the classes cost at start-up. Until then the name holds
// a data property of the engine's own lazy kind, which scripts see, enumerate, assign and
// redefine as the plain function property it turns into.
void makeMethodOnFirstRead(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    auto callback = reinterpret_cast<v8::FunctionCallback>(info.Data().As<v8::External>()->Value());
    v8::Local<v8::Function> method;
    if (!v8::Function::New(isolate->GetCurrentContext(), callback).ToLocal(&method)) return;
    method->SetName(name.As<v8::String>());
    info.GetReturnValue().Set(method);
}
}  // namespace

std::vector<Class*>& Class::allClasses() {
    static std::vector<Class*> classes;
    return classes;
}

Class::Class() { allClasses().push_back(this); }

Class::~Class() { _ctorTemplate.Reset(); }

Class* Class::create(const std::string& name, Object* namespaceObject, Object* parentProto,
                     v8::FunctionCallback ctor) {
    Class* cls = new Class();
    if (!cls->init(name, namespaceObject, parentProto, ctor)) {
        cls->destroy();
        auto& classes = allClasses();
        classes.erase(std::remove(classes.begin(), classes.end(), cls), classes.end());
        delete cls;
        return nullptr;
    }
    return cls;
}

bool Class::init(const std::string& name, Object* namespaceObject, Object* parentProto, v8::FunctionCallback ctor) {
    _name = name;
    _namespaceObject = namespaceObject;
    if (_namespaceObject != nullptr) _namespaceObject->incRef();
    _parentProto = parentProto;
    if (_parentProto != nullptr) _parentProto->incRef();
    _ctor = ctor;
    v8::HandleScope scope(_isolate);
    v8::Local<v8::String> className;
    if (!makeName(_isolate, name.c_str(), &className)) return false;
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(
        _isolate, &constructInstance, v8::External::New(_isolate, reinterpret_cast<void*>(ctor)));
    tmpl->SetClassName(className);
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    _ctorTemplate.Reset(_isolate, tmpl);
    return true;
}

bool Class::defineFunction(const char* name, v8::FunctionCallback callback) {
    return keepMember(PrototypeMember{name, callback, nullptr, nullptr});
}

bool Class::defineProperty(const char* name, v8::AccessorNameGetterCallback getter,
                           v8::AccessorNameSetterCallback setter) {
    return keepMember(PrototypeMember{name, nullptr, getter, setter});
}

// A name the engine can hold as a string is what making the string would have checked.
bool Class::keepMember(PrototypeMember member) {
    if (member.name.size() > static_cast<size_t>(v8::String::kMaxLength)) return false;
    _prototypeMembers.push_back(std::move(member));
    return true;
}

// The engine lists a prototype's accessors first, the last defined first, and then the values
// set on it, in their order. A lazy method counts as an accessor there, so the methods are
// handed over last to first ahead of the accessors: scripts enumerate the members in the
// order they always have (accessors last to first, then methods in their order).
void Class::layOutPrototype(v8::Local<v8::ObjectTemplate> prototype) {
    for (auto member = _prototypeMembers.rbegin(); member != _prototypeMembers.rend(); ++member) {
        if (member->method == nullptr) continue;
        v8::Local<v8::String> key;
        if (!makeName(_isolate, member->name.c_str(), &key)) continue;
        prototype->SetLazyDataProperty(key, &makeMethodOnFirstRead,
                                       v8::External::New(_isolate, reinterpret_cast<void*>(member->method)));
    }
    for (const PrototypeMember& member : _prototypeMembers) {
        if (member.method != nullptr) continue;
        v8::Local<v8::String> key;
        if (makeName(_isolate, member.name.c_str(), &key)) prototype->SetAccessor(key, member.getter, member.setter);
    }
    _prototypeMembers.clear();
}

bool Class::defineStaticFunction(const char* name, v8::FunctionCallback callback) {
    v8::HandleScope scope(_isolate);
    v8::Local<v8::String> key;
    if (!makeName(_isolate, name, &key)) return false;
    _ctorTemplate.Get(_isolate)->Set(key, v8::FunctionTemplate::New(_isolate, callback));
    return true;
}

bool Class::defineFinalizeFunction(FinalizeFunction finalizeFunc) {
    _finalizeFunc = finalizeFunc;
    return true;
}

bool Class::install() {
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Context> context = _isolate->GetCurrentContext();
    v8::Local<v8::FunctionTemplate> tmpl = _ctorTemplate.Get(_isolate);
    layOutPrototype(tmpl->PrototypeTemplate());
    if (_parentProto != nullptr && _parentProto->getClass() != nullptr) {
        tmpl->Inherit(_parentProto->getClass()->_ctorTemplate.Get(_isolate));
    }
    v8::Local<v8::Function> ctor;
    if (!tmpl->GetFunction(context).ToLocal(&ctor)) return false;
    v8::Local<v8::String> key;
    v8::Local<v8::Object> target = _namespaceObject != nullptr ? _namespaceObject->_getJSObject() : context->Global();
    if (target.IsEmpty() || !makeName(_isolate, _name.c_str(), &key)) return false;
    if (!target->Set(context, key, ctor).FromMaybe(false)) return false;
    v8::Local<v8::Value> prototype;
    if (!ctor->Get(context, v8::String::NewFromUtf8Literal(_isolate, "prototype")).ToLocal(&prototype) ||
        !prototype->IsObject()) {
        return false;
    }
    if (_createProto) {
        _proto = Object::_createJSObject(this, prototype.As<v8::Object>());
        _proto->root();
    }
    return true;
}

v8::Local<v8::Object> Class::newInstanceHandle() {
    v8::EscapableHandleScope scope(_isolate);
    v8::Local<v8::Context> context = _isolate->GetCurrentContext();
    v8::Local<v8::Function> ctor;
    v8::Local<v8::Object> instance;
    // The instance comes from the constructor's own template, so it gets the class's
    // prototype and its internal field.
    if (!_ctorTemplate.Get(_isolate)->GetFunction(context).ToLocal(&ctor) ||
        !_ctorTemplate.Get(_isolate)->InstanceTemplate()->NewInstance(context).ToLocal(&instance)) {
        return v8::Local<v8::Object>();
    }
    // A fresh internal field holds undefined, which must not read as a native pointer.
    instance->SetAlignedPointerInInternalField(0, nullptr);
    return scope.Escape(instance);
}

void Class::destroy() {
    if (_namespaceObject != nullptr) {
        _namespaceObject->decRef();
        _namespaceObject = nullptr;
    }
    if (_proto != nullptr) {
        _proto->unroot();
        _proto->decRef();
        _proto = nullptr;
    }
    if (_parentProto != nullptr) {
        _parentProto->decRef();
        _parentProto = nullptr;
    }
    _ctorTemplate.Reset();
}

Class* Class::getParentClass() const { return _parentProto != nullptr ? _parentProto->getClass() : nullptr; }

void Class::setIsolate(v8::Isolate* isolate) { _isolate = isolate; }

void Class::cleanup() {
    for (Class* cls : allClasses()) cls->destroy();
    ScriptEngine::getInstance()->addAfterCleanupHook([] {
        auto& classes = allClasses();
        for (Class* cls : classes) delete cls;
        classes.clear();
    });
}

}  // namespace se
