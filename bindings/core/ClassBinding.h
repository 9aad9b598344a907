#pragma once

// A script class bound to a native class, written as a table (see README.md):
//
//   constexpr auto kProgram = kb::bindClass<Gfx, Program, GraphicsHandle>("Program", kb::constructor<>,
//                                                                         kb::finalizer)
//       .rows(kb::method("getID", &Program::getID),
//             kb::method("init", &Program::init),
//             kb::method("link", &Program::link));
//   ...
//   kb::registerClass<kProgram>(gfxNamespace);
//
// Every wrapper's callback is a template instance over its row, so a bound call is the
// row's conversions and native call inlined into the engine callback.

#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <v8.h>

#include "bindings/core/BindingRows.h"
#include "bindings/core/KeptClass.h"
#include "bindings/core/ReceiverCheck.h"
#include "bindings/core/RowBodies.h"
#include "bindings/core/WrapperSite.h"
#include "scripting/jswrapper/ArgumentPool.h"
#include "scripting/jswrapper/BindingWrappers.h"
#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/ClassRegistry.h"
#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/NativeLifetime.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/State.h"
#include "scripting/manual/GlobalFunctions.h"

namespace kite {
namespace bindings {

// A class without a bound parent.
struct NoParent {};

// Script `new` makes a Made (the native class itself unless named) with no arguments.
template <typename Made = void>
struct Constructor {};
struct NoConstructor {};
template <typename Made = void>
inline constexpr Constructor<Made> constructor{};
inline constexpr NoConstructor noConstructor{};

// The finalizer gives back the script object's reference (kite::Ref) or deletes what a
// script constructor made (any other class).
enum class Finalizer { None, Standard };
inline constexpr Finalizer finalizer = Finalizer::Standard;
inline constexpr Finalizer noFinalizer = Finalizer::None;

template <typename Module, typename T, typename Parent, typename Ctor, typename RowTuple>
struct ClassSpec {
    using ModuleT = Module;
    using Native = T;
    using ParentNative = Parent;
    using CtorT = Ctor;
    const char* scriptName;
    Finalizer finalizes;
    const char* file;
    int line;
    RowTuple rows;
};

template <typename Module, typename T, typename Parent, typename Ctor>
struct ClassHead {
    const char* scriptName;
    Finalizer finalizes;
    const char* file;
    int line;

    template <typename... Rows>
    constexpr ClassSpec<Module, T, Parent, Ctor, std::tuple<Rows...>> rows(Rows... rowValues) const {
        return {scriptName, finalizes, file, line, std::tuple<Rows...>(rowValues...)};
    }
};

template <typename Module, typename T, typename Parent = NoParent, typename Ctor>
constexpr ClassHead<Module, T, Parent, Ctor> bindClass(const char* scriptName, Ctor, Finalizer finalizes,
                                                       const char* file = __builtin_FILE(),
                                                       int line = __builtin_LINE()) {
    return {scriptName, finalizes, file, line};
}

namespace detail {

// Modules name the class in wrapper names unless they say otherwise (the `gl` functions).
template <typename Module, typename = void>
struct NamesClass : std::true_type {};
template <typename Module>
struct NamesClass<Module, std::void_t<decltype(Module::namesClass)>> : std::bool_constant<Module::namesClass> {};

template <typename Spec>
WrapperSite siteOf(const Spec& spec, const char* operationPrefix, const char* operation, const char* file, int line) {
    using Module = typename Spec::ModuleT;
    const char* nativeClass = NamesClass<Module>::value ? typeid(typename Spec::Native).name() : "";
    return {Module::style, Module::prefix, nativeClass, operationPrefix, operation, file, line};
}

template <const auto& Spec>
using SpecOf = std::decay_t<decltype(Spec)>;

// The native operations of row I as constants.
template <const auto& Spec, size_t I>
struct RowFn {
    static constexpr auto value = std::get<I>(Spec.rows).fn;
};
template <const auto& Spec, size_t I>
struct GetterFn {
    static constexpr auto value = std::get<I>(Spec.rows).getter;
};
template <const auto& Spec, size_t I>
struct SetterFn {
    static constexpr auto value = std::get<I>(Spec.rows).setter;
};
template <const auto& Spec, size_t I>
struct OverloadFns {
    template <size_t K>
    struct Form {
        static constexpr auto value = std::get<K>(std::get<I>(Spec.rows).forms).fn;
    };
};

template <const auto& Spec, size_t I>
void rowCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
    using S = SpecOf<Spec>;
    using Module = typename S::ModuleT;
    constexpr const auto& row = std::get<I>(Spec.rows);
    using Row = std::decay_t<decltype(row)>;
    constexpr bool isMethod = Row::kind == RowKind::Method;
    static ReceiverCache receivers;
    se::internal::ScopedArguments args(info);
    void* self = nullptr;
    if constexpr (isMethod) {
        self = Module::style->checksNativeThis
                   ? nativeThisOfClass<typename S::Native>(info.GetIsolate(), info.This(), &receivers)
                   : se::internal::nativePtrOfObject(info.GetIsolate(), info.This());
    }
    se::State state(self, args.values());
    const auto site = [&] { return siteOf(Spec, "", row.nativeName, row.file, row.line); };
    bool ok;
    if constexpr (IsOverloadRow<Row>::value) {
        ok = runOverloadRow<Module, OverloadFns<Spec, I>::template Form>(
            row, state, site, std::make_index_sequence<std::tuple_size<decltype(row.forms)>::value>());
    } else {
        ok = runOperationRow<Module, isMethod, RowFn<Spec, I>>(row, state, site);
    }
    if (!ok) site().reportInvokeFailure();
    se::internal::setCallReturnValue(state.rval(), info);
}

template <const auto& Spec, size_t I>
void getterCallback(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    using S = SpecOf<Spec>;
    using Module = typename S::ModuleT;
    constexpr const auto& row = std::get<I>(Spec.rows);
    using Row = std::decay_t<decltype(row)>;
    static ReceiverCache receivers;
    se::State state(nativeThisOfClass<typename S::Native>(info.GetIsolate(), info.This(), &receivers));
    const auto site = [&] { return siteOf(Spec, "prop_get", row.nativeSuffix, row.file, row.line); };
    const OperationRow<RowKind::Method, typename Row::Getter, Convs<>, typename Row::GetConversion, Exact> getter{
        row.scriptName, row.nativeSuffix, row.getter, Exact{}, row.file, row.line};
    if (!runOperationRow<Module, true, GetterFn<Spec, I>>(getter, state, site)) site().reportInvokeFailure();
    se::internal::setPropertyReturnValue(state.rval(), info);
}

template <const auto& Spec, size_t I>
void setterCallback(v8::Local<v8::Name>, v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<void>& info) {
    using S = SpecOf<Spec>;
    using Module = typename S::ModuleT;
    constexpr const auto& row = std::get<I>(Spec.rows);
    using Row = std::decay_t<decltype(row)>;
    static ReceiverCache receivers;
    se::internal::ScopedArguments args(info.GetIsolate(), value);
    se::State state(nativeThisOfClass<typename S::Native>(info.GetIsolate(), info.This(), &receivers), args.values());
    const auto site = [&] { return siteOf(Spec, "prop_set", row.nativeSuffix, row.file, row.line); };
    const OperationRow<RowKind::Method, typename Row::Setter, Convs<typename Row::SetConversion>, Std, Exact> setter{
        row.scriptName, row.nativeSuffix, row.setter, Exact{}, row.file, row.line};
    if (!runOperationRow<Module, true, SetterFn<Spec, I>>(setter, state, site)) site().reportInvokeFailure();
}

template <typename T>
void finalizeNative(void* native) {
    se::internal::invokeFinalizer(native, &se::releaseFinalizedNative<T>, "finalize", __FILE__, __LINE__);
}

template <const auto& Spec>
constexpr se::Class::FinalizeFunction finalizerOf() {
    if (Spec.finalizes == Finalizer::Standard) return &finalizeNative<typename SpecOf<Spec>::Native>;
    return nullptr;
}

template <typename T, typename Made>
bool constructNative(se::State& s) {
    using Type = std::conditional_t<std::is_void<Made>::value, T, Made>;
    Type* native = new (std::nothrow) Type();
    // An allocation failure leaves the object without a native object: its methods then
    // refuse with "Invalid Native Object".
    if (native != nullptr) se::adoptConstructedNative(s, native);
    return true;
}

template <const auto& Spec, typename Made>
bool constructBody(se::State& s, Constructor<Made>) {
    return constructNative<typename SpecOf<Spec>::Native, Made>(s);
}

// The constructor's steps on the engine object `self`: a script object of the kept class
// with the finalizer, a new native object bound to it, then "_ctor" with the arguments.
template <const auto& Spec, typename SiteFn>
void constructOn(v8::Local<v8::Object> self, const se::ValueArray& args, const SiteFn& site) {
    using T = typename SpecOf<Spec>::Native;
    // A fresh internal field holds undefined, which must not read as a native pointer.
    if (self->InternalFieldCount() > 0) self->SetAlignedPointerInInternalField(0, nullptr);
    se::Object* object = se::Object::_createJSObject(KeptClass<T>::cls, self);
    object->setFinalizeCallback(finalizerOf<Spec>());
    {
        se::State state(object, args);
        if (!constructBody<Spec>(state, typename SpecOf<Spec>::CtorT{})) site().reportInvokeFailure();
    }
    se::Value ctorFunction;
    if (object->getProperty("_ctor", &ctorFunction) && ctorFunction.isObject() &&
        ctorFunction.toObject()->isFunction()) {
        ctorFunction.toObject()->call(args, object);
    }
    // A bound object's creation reference belongs to its pairing; an object left unbound
    // has no other owner.
    if (object->getPrivateData() == nullptr) object->decRef();
}

template <const auto& Spec>
void constructorCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
    const auto site = [&] { return siteOf(Spec, "", "constructor", Spec.file, Spec.line); };
    // Called without `new`, `this` is not a fresh instance (it may be the global object).
    if (!info.IsConstructCall()) {
        site().reportInvokeFailure();
        return;
    }
    se::internal::ScopedArguments args(info);
    constructOn<Spec>(info.This(), args.values(), site);
}

template <const auto& Spec, size_t I>
void scriptCtorCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
    constexpr const auto& row = std::get<I>(Spec.rows);
    const auto site = [&] { return siteOf(Spec, "", "ctor", row.file, row.line); };
    se::internal::ScopedArguments args(info);
    // An object that carries a native object already keeps it; binding a second one would
    // orphan the first.
    if (se::internal::nativePtrOfObject(info.GetIsolate(), info.This()) != nullptr) {
        site().reportInvokeFailure();
        return;
    }
    constructOn<Spec>(info.This(), args.values(), site);
}

template <const auto& Spec, size_t I>
void defineRow(se::Class* cls) {
    constexpr const auto& row = std::get<I>(Spec.rows);
    using Row = std::decay_t<decltype(row)>;
    if constexpr (Row::kind == RowKind::Method) {
        cls->defineFunction(row.scriptName, &rowCallback<Spec, I>);
    } else if constexpr (Row::kind == RowKind::Static) {
        cls->defineStaticFunction(row.scriptName, &rowCallback<Spec, I>);
    } else if constexpr (Row::kind == RowKind::Property) {
        v8::AccessorNameGetterCallback getter = nullptr;
        v8::AccessorNameSetterCallback setter = nullptr;
        if constexpr (!std::is_null_pointer<typename Row::Getter>::value) getter = &getterCallback<Spec, I>;
        if constexpr (!std::is_null_pointer<typename Row::Setter>::value) setter = &setterCallback<Spec, I>;
        cls->defineProperty(row.scriptName, getter, setter);
    } else {
        cls->defineFunction("ctor", &scriptCtorCallback<Spec, I>);
    }
}

template <const auto& Spec, size_t... I>
void defineRows([[maybe_unused]] se::Class* cls, std::index_sequence<I...>) {
    (defineRow<Spec, I>(cls), ...);
}

template <typename RowTuple, size_t... I>
constexpr bool hasScriptCtor(std::index_sequence<I...>) {
    return ((std::tuple_element_t<I, RowTuple>::kind == RowKind::ScriptCtor) || ... || false);
}

template <typename Parent>
se::Object* parentProtoOf() {
    if constexpr (std::is_same<Parent, NoParent>::value) {
        return nullptr;
    } else {
        return KeptClass<Parent>::proto;
    }
}

}  // namespace detail

// Registers the class in the namespace object: create (with the parent's kept prototype
// and the constructor), define the rows in table order, the finalizer, install, enter
// the class registry without replacing, keep class and prototype, "extend" for classes
// with "ctor". Always true, as the engine's module callbacks expect.
template <const auto& Spec>
bool registerClass(se::Object* namespaceObject) {
    using S = detail::SpecOf<Spec>;
    using T = typename S::Native;
    using Rows = std::decay_t<decltype(Spec.rows)>;
    constexpr size_t rowCount = std::tuple_size<Rows>::value;
    v8::FunctionCallback ctor = nullptr;
    if constexpr (!std::is_same<typename S::CtorT, NoConstructor>::value) ctor = &detail::constructorCallback<Spec>;
    se::Class* cls =
        se::Class::create(Spec.scriptName, namespaceObject, detail::parentProtoOf<typename S::ParentNative>(), ctor);
    if (cls == nullptr) return true;
    detail::defineRows<Spec>(cls, std::make_index_sequence<rowCount>());
    if (Spec.finalizes == Finalizer::Standard) cls->defineFinalizeFunction(detail::finalizerOf<Spec>());
    cls->install();
    se::ClassRegistry::registerClass<T>(cls);
    KeptClass<T>::cls = cls;
    KeptClass<T>::proto = cls->getProto();
    // The class dies with the machine; nothing may use it afterwards.
    se::ScriptEngine::getInstance()->addAfterCleanupHook([] {
        KeptClass<T>::cls = nullptr;
        KeptClass<T>::proto = nullptr;
    });
    if constexpr (detail::hasScriptCtor<Rows>(std::make_index_sequence<rowCount>())) {
        jsb_set_class_extend(S::ModuleT::name, Spec.scriptName);
    }
    se::ScriptEngine::getInstance()->clearException();
    return true;
}

// The module's namespace object on the global object; one that exists is reused, a
// missing one is created (and held by the global object). Null only without a machine.
se::Object* namespaceObject(se::Object* global, const char* name, se::Value* holder);

// A module register callback: the namespace object, then the classes in order (each
// parent before its subclasses). Always true.
template <typename Module, const auto&... Specs>
bool registerModule(se::Object* global) {
    se::Value holder;
    se::Object* ns = namespaceObject(global, Module::name, &holder);
    if (ns == nullptr) return true;
    (registerClass<Specs>(ns), ...);
    return true;
}

}  // namespace bindings
}  // namespace kite
