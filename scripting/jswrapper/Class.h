#pragma once

#include <string>
#include <vector>

#include <v8.h>

namespace se {

class Object;

// One script class exposed by native code, built by a binding's registration function
// (create, define members, finalizer, install) and torn down with the machine.
class Class {
public:
    using FinalizeFunction = void (*)(void*);
    // The engine callbacks a class's members are made of.
    using FunctionCallback = v8::FunctionCallback;
    using GetterCallback = v8::AccessorNameGetterCallback;
    using SetterCallback = v8::AccessorNameSetterCallback;

    // Null when the name cannot be made into an engine string.
    static Class* create(const std::string& name, Object* namespaceObject, Object* parentProto,
                         v8::FunctionCallback ctor);

    bool defineFunction(const char* name, v8::FunctionCallback callback);
    bool defineProperty(const char* name, v8::AccessorNameGetterCallback getter,
                        v8::AccessorNameSetterCallback setter);
    bool defineStaticFunction(const char* name, v8::FunctionCallback callback);
    bool defineFinalizeFunction(FinalizeFunction finalizeFunc);
    void setCreateProto(bool createProto) { _createProto = createProto; }
    bool install();

    const std::string& getName() const { return _name; }
    Object* getProto() const { return _proto; }
    // The class whose prototype this one inherits from; null for a root class.
    Class* getParentClass() const;
    FinalizeFunction getFinalizeFunction() const { return _finalizeFunc; }
    // A new engine object of this class; empty only when the machine is gone.
    v8::Local<v8::Object> newInstanceHandle();

    static void setIsolate(v8::Isolate* isolate);
    static void cleanup();

private:
    Class();
    ~Class();
    // A method (with its callback) or an accessor (with its getter and setter), kept until
    // the class is installed.
    struct PrototypeMember {
        std::string name;
        v8::FunctionCallback method;
        v8::AccessorNameGetterCallback getter;
        v8::AccessorNameSetterCallback setter;
    };

    bool init(const std::string& name, Object* namespaceObject, Object* parentProto, v8::FunctionCallback ctor);
    bool keepMember(PrototypeMember member);
    void layOutPrototype(v8::Local<v8::ObjectTemplate> prototype);
    void destroy();

    static v8::Isolate* _isolate;
    static std::vector<Class*>& allClasses();

    std::string _name;
    Object* _namespaceObject = nullptr;
    Object* _parentProto = nullptr;
    Object* _proto = nullptr;
    v8::FunctionCallback _ctor = nullptr;
    v8::Global<v8::FunctionTemplate> _ctorTemplate;
    std::vector<PrototypeMember> _prototypeMembers;
    FinalizeFunction _finalizeFunc = nullptr;
    bool _createProto = true;
};

}  // namespace se
