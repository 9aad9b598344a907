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

#include "bindings/core/ApiCatalog.h"
#include "bindings/core/ApiDescription.h"
#include "bindings/core/BindingRows.h"
#include "bindings/core/KeptClass.h"
#include "bindings/core/RowBodies.h"
#include "bindings/core/WrapperListing.h"
#include "bindings/core/WrapperSite.h"
#include "scripting/jswrapper/ArgumentPool.h"
#include "scripting/jswrapper/BindingWrappers.h"
#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/ClassRegistry.h"
#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/NativeLifetime.h"
#include "scripting/jswrapper/RowCallbacks.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/State.h"
#include "bindings/core/GlobalFunctions.h"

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
// Script `new` with arguments: they are converted as the factory's parameters (standard
// conversions) and the factory's new object is bound; a wrong count is reported without
// an expectation, as overloads do.
template <auto Factory>
struct MadeBy {};
template <auto Factory>
inline constexpr MadeBy<Factory> madeBy{};
inline constexpr NoConstructor noConstructor{};

struct WrapperSite;
// Script `new` runs a constructor written for the class, for natives made from arguments:
// it reads the state's arguments, binds what it makes with se::adoptConstructedNative (or
// binds nothing when the arguments do not fit, reporting through the site) and returns
// false for the failure line.
using ConstructorFunction = bool (*)(se::State& state, const WrapperSite& site);
template <ConstructorFunction Make>
struct ConstructedBy {};
template <ConstructorFunction Make>
inline constexpr ConstructedBy<Make> constructedBy{};

// The finalizer gives back the script object's reference (kite::Ref) or deletes what a
// script constructor made (any other class).
enum class Finalizer { None, Standard };
inline constexpr Finalizer finalizer = Finalizer::Standard;
inline constexpr Finalizer noFinalizer = Finalizer::None;

template <typename Module, typename T, typename Parent, typename Ctor, typename RowTuple>
struct ClassTable {
    using ModuleT = Module;
    using Native = T;
    using ParentNative = Parent;
    using CtorT = Ctor;
    const char* scriptName;
    Finalizer finalizes;
    const SourceFile* source;
    int line;
    RowTuple rows;
};

template <typename Module, typename T, typename Parent, typename Ctor>
struct ClassHead {
    const char* scriptName;
    Finalizer finalizes;
    const SourceFile* source;
    int line;

    template <typename... Rows>
    constexpr ClassTable<Module, T, Parent, Ctor, std::tuple<Rows...>> rows(Rows... rowValues) const {
        return {scriptName, finalizes, source, line, std::tuple<Rows...>(rowValues...)};
    }
};

template <typename Module, typename T, typename Parent = NoParent, typename Ctor>
constexpr ClassHead<Module, T, Parent, Ctor> bindClass(const char* scriptName, Ctor, Finalizer finalizes,
                                                       int line = __builtin_LINE()) {
    return {scriptName, finalizes, Module::source, line};
}

// More members of a class another module registered (hand-written members of a generated
// class), added to its kept prototype by addMembers.
template <typename Module, typename T>
constexpr ClassHead<Module, T, NoParent, NoConstructor> membersOf(int line = __builtin_LINE());

namespace detail {

// Modules name the class in wrapper names unless they say otherwise (the `gl` functions).
template <typename Module, typename = void>
struct NamesClass : std::true_type {};
template <typename Module>
struct NamesClass<Module, std::void_t<decltype(Module::namesClass)>> : std::bool_constant<Module::namesClass> {};

// Modules name and word their property wrappers the frame's way unless they say otherwise.
template <typename Module, typename = void>
struct AccessorsOf {
    static constexpr const AccessorWording* value = &kFrameAccessors;
};
template <typename Module>
struct AccessorsOf<Module, std::void_t<decltype(Module::accessors)>> {
    static constexpr const AccessorWording* value = Module::accessors;
};

// Messages name the module's source file (`static constexpr const SourceFile* source`);
// members written by hand for a class of the module name the hand-written file when the
// module has one (`handWrittenSource`).
template <typename Module, typename = void>
struct HandWrittenSourceOf {
    static constexpr const SourceFile* value = Module::source;
};
template <typename Module>
struct HandWrittenSourceOf<Module, std::void_t<decltype(Module::handWrittenSource)>> {
    static constexpr const SourceFile* value = Module::handWrittenSource;
};

}  // namespace detail

template <typename Module, typename T>
constexpr ClassHead<Module, T, NoParent, NoConstructor> membersOf(int line) {
    return {nullptr, Finalizer::None, detail::HandWrittenSourceOf<Module>::value, line};
}

namespace detail {

template <typename Table>
WrapperSite siteOf(const Table& table, const char* operationPrefix, const char* operation, int line,
                   const char* entryName = nullptr) {
    using Module = typename Table::ModuleT;
    const char* nativeClass = NamesClass<Module>::value ? typeid(typename Table::Native).name() : "";
    return {Module::style, Module::prefix, nativeClass, operationPrefix, operation, table.source, line, nullptr,
            entryName};
}

template <const auto& Table>
using TableOf = std::decay_t<decltype(Table)>;

// The native operations of row I as constants.
template <const auto& Table, size_t I>
struct RowFn {
    static constexpr auto value = std::get<I>(Table.rows).fn;
};
template <const auto& Table, size_t I>
struct GetterFn {
    static constexpr auto value = std::get<I>(Table.rows).getter;
};
template <const auto& Table, size_t I>
struct SetterFn {
    static constexpr auto value = std::get<I>(Table.rows).setter;
};
template <const auto& Table, size_t I>
struct OverloadFns {
    template <size_t K>
    struct Form {
        static constexpr auto value = std::get<K>(std::get<I>(Table.rows).forms).fn;
    };
};

template <const auto& Table, size_t I>
struct RowBody {
    using S = TableOf<Table>;
    using Module = typename S::ModuleT;
    static constexpr const auto& row = std::get<I>(Table.rows);
    using Row = std::decay_t<decltype(row)>;
    static constexpr bool isMethod = Row::kind == RowKind::Method;

    __attribute__((always_inline)) static void* nativeThis(const se::CallReceiver& receiver) {
        if constexpr (isMethod) {
            return Module::style->checksNativeThis ? receiver.nativeOfClass(KeptClass<typename S::Native>::cls)
                                                   : receiver.native();
        } else {
            return nullptr;
        }
    }

    static WrapperSite site() { return siteOf(Table, "", row.nativeName, row.line, row.entryName); }

    __attribute__((always_inline)) static void call(se::State& state) {
        if (skipsWithoutNative<Module>(isMethod, state)) return;
        bool ok;
        if constexpr (IsOverloadRow<Row>::value) {
            ok = runOverloadRow<Module, isMethod, OverloadFns<Table, I>::template Form>(
                row, state, site, std::make_index_sequence<std::tuple_size<decltype(row.forms)>::value>());
        } else {
            ok = runOperationRow<Module, isMethod, RowFn<Table, I>>(row, state, site);
        }
        if (!ok) site().reportInvokeFailure();
    }
};

template <const auto& Table, size_t I>
struct PropertyBody {
    using S = TableOf<Table>;
    static constexpr const auto& row = std::get<I>(Table.rows);
    using Row = std::decay_t<decltype(row)>;

    __attribute__((always_inline)) static void* nativeThis(const se::CallReceiver& receiver) {
        return receiver.nativeOfClass(KeptClass<typename S::Native>::cls);
    }
};

template <const auto& Table, size_t I>
struct GetterBody : PropertyBody<Table, I> {
    using Base = PropertyBody<Table, I>;
    using Row = typename Base::Row;
    using Module = typename Base::S::ModuleT;
    static WrapperSite site() {
        return siteOf(Table, AccessorsOf<Module>::value->getterPrefix, Base::row.nativeSuffix, Base::row.line);
    }

    __attribute__((always_inline)) static void call(se::State& state) {
        constexpr const auto& row = Base::row;
        if (skipsWithoutNative<Module>(true, state)) return;
        const OperationRow<RowKind::Method, typename Row::Getter, Convs<>, typename Row::GetConversion, Exact> getter{
            row.scriptName, row.nativeSuffix, row.getter, Exact{}, nullptr, row.line};
        if (!runOperationRow<Module, true, GetterFn<Table, I>>(getter, state, site)) site().reportInvokeFailure();
    }
};

template <const auto& Table, size_t I>
struct SetterBody : PropertyBody<Table, I> {
    using Base = PropertyBody<Table, I>;
    using Row = typename Base::Row;
    using Module = typename Base::S::ModuleT;
    static WrapperSite site() {
        WrapperSite made =
            siteOf(Table, AccessorsOf<Module>::value->setterPrefix, Base::row.nativeSuffix, Base::row.line);
        made.badArgumentsText = AccessorsOf<Module>::value->badValueText;
        return made;
    }

    __attribute__((always_inline)) static void call(se::State& state) {
        constexpr const auto& row = Base::row;
        if (skipsWithoutNative<Module>(true, state)) return;
        const OperationRow<RowKind::Method, typename Row::Setter, Convs<typename Row::SetConversion>, Std, Exact>
            setter{row.scriptName, row.nativeSuffix, row.setter, Exact{}, nullptr, row.line};
        if (!runOperationRow<Module, true, SetterFn<Table, I>>(setter, state, site)) site().reportInvokeFailure();
    }
};

// A constant row's getter: the same number whatever the receiver.
template <const auto& Table, size_t I>
struct ConstantBody {
    static void* nativeThis(const se::CallReceiver&) { return nullptr; }
    static void call(se::State& state) { state.rval().setInt32(std::get<I>(Table.rows).value); }
};

template <const auto& Table>
void finalizeNative(void* native) {
    se::internal::invokeFinalizer(native, &se::releaseFinalizedNative<typename TableOf<Table>::Native>, "finalize",
                                  Table.source->path, Table.line);
}

template <const auto& Table>
constexpr se::Class::FinalizeFunction finalizerOf() {
    if (Table.finalizes == Finalizer::Standard) return &finalizeNative<Table>;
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

template <const auto& Table, typename Made, typename SiteFn>
bool constructBody(se::State& s, Constructor<Made>, const SiteFn&) {
    return constructNative<typename TableOf<Table>::Native, Made>(s);
}

template <auto Factory>
struct FactoryFn {
    static constexpr auto value = Factory;
};

// A factory that reads the call itself; null means the arguments fit no form (its own
// messages, if any, come first).
template <auto Factory, typename SiteFn>
bool constructFromCallState(se::State& s, const SiteFn& site) {
    auto* native = Factory(s);
    if (native == nullptr) {
        site().reportWrongOverloadCount(s.args().size());
        return false;
    }
    se::adoptConstructedNative(s, native);
    return true;
}

template <auto Factory, typename SiteFn>
bool constructFromConvertedArguments(se::State& s, const SiteFn& site) {
    using Op = Operation<decltype(Factory), false>;
    using Locals = typename LocalsOf<typename Op::Params>::type;
    constexpr size_t arity = std::tuple_size<typename Op::Params>::value;
    const se::ValueArray& args = s.args();
    if (args.size() != arity) {
        site().reportWrongOverloadCount(args.size());
        return false;
    }
    Locals locals{};
    Refusal refusal;
    if (!convertAll<Convs<>>(args, locals, &refusal, std::make_index_sequence<arity>())) {
        reportRefusal(refusal, site);
        return false;
    }
    auto* native = callWith<false, FactoryFn<Factory>>(nullptr, locals, std::make_index_sequence<arity>());
    if (native != nullptr) se::adoptConstructedNative(s, native);
    return true;
}

template <const auto& Table, ConstructorFunction Make, typename SiteFn>
bool constructBody(se::State& s, ConstructedBy<Make>, const SiteFn& site) {
    return Make(s, site());
}

template <const auto& Table, auto Factory, typename SiteFn>
bool constructBody(se::State& s, MadeBy<Factory>, const SiteFn& site) {
    using Op = Operation<decltype(Factory), false>;
    if constexpr (TakesCallState<typename Op::Params>::value) {
        return constructFromCallState<Factory>(s, site);
    } else {
        return constructFromConvertedArguments<Factory>(s, site);
    }
}

// The constructor's steps on the script object of the kept class made on the engine's
// fresh instance: the finalizer, a new native object bound to it, then "_ctor" with the
// arguments.
template <const auto& Table, typename SiteFn>
void constructOn(se::Object* object, const se::ValueArray& args, const SiteFn& site) {
    object->setFinalizeCallback(finalizerOf<Table>());
    {
        se::State state(object, args);
        if (!constructBody<Table>(state, typename TableOf<Table>::CtorT{}, site)) site().reportInvokeFailure();
    }
    se::callScriptCtor(object, args);
}

// Script `new` of the class.
template <const auto& Table>
struct ConstructorBody {
    static auto site() { return siteOf(Table, "", "constructor", Table.line); }
    static se::Class* cls() { return KeptClass<typename TableOf<Table>::Native>::cls; }
    static void refuse() { site().reportInvokeFailure(); }
    static void construct(se::Object* object, const se::ValueArray& args) { constructOn<Table>(object, args, site); }
};

// The "ctor" row, for subclasses made in script.
template <const auto& Table, size_t I>
struct ScriptCtorBody {
    static constexpr const auto& row = std::get<I>(Table.rows);
    static auto site() { return siteOf(Table, "", "ctor", row.line); }
    static se::Class* cls() { return KeptClass<typename TableOf<Table>::Native>::cls; }
    static void refuse() { site().reportInvokeFailure(); }
    static void construct(se::Object* object, const se::ValueArray& args) { constructOn<Table>(object, args, site); }
};

// The engine callbacks of an accessor row; null for a side the row leaves out.
template <const auto& Table, size_t I>
se::Class::GetterCallback getterOf() {
    using Row = std::decay_t<decltype(std::get<I>(Table.rows))>;
    if constexpr (std::is_null_pointer<typename Row::Getter>::value) {
        return nullptr;
    } else {
        return &se::callbacks::getter<GetterBody<Table, I>>;
    }
}
template <const auto& Table, size_t I>
se::Class::SetterCallback setterOf() {
    using Row = std::decay_t<decltype(std::get<I>(Table.rows))>;
    if constexpr (std::is_null_pointer<typename Row::Setter>::value) {
        return nullptr;
    } else {
        return &se::callbacks::setter<SetterBody<Table, I>>;
    }
}

template <const auto& Table, size_t I>
void defineRow(se::Class* cls) {
    constexpr const auto& row = std::get<I>(Table.rows);
    using Row = std::decay_t<decltype(row)>;
    if constexpr (Row::kind == RowKind::Method) {
        cls->defineFunction(row.scriptName, &se::callbacks::function<RowBody<Table, I>>);
    } else if constexpr (Row::kind == RowKind::Static) {
        cls->defineStaticFunction(row.scriptName, &se::callbacks::function<RowBody<Table, I>>);
    } else if constexpr (Row::kind == RowKind::Property) {
        cls->defineProperty(row.scriptName, getterOf<Table, I>(), setterOf<Table, I>());
    } else if constexpr (Row::kind == RowKind::Constant) {
        cls->defineProperty(row.scriptName, &se::callbacks::getter<ConstantBody<Table, I>>, nullptr);
    } else {
        cls->defineFunction("ctor", &se::callbacks::scriptConstructor<ScriptCtorBody<Table, I>>);
    }
}

// Constant rows also on the installed constructor.
template <const auto& Table, size_t I>
void defineStaticConstant(se::Object* constructor) {
    using Row = std::decay_t<decltype(std::get<I>(Table.rows))>;
    if constexpr (Row::kind == RowKind::Constant) {
        constructor->defineProperty(std::get<I>(Table.rows).scriptName, &se::callbacks::getter<ConstantBody<Table, I>>,
                                    nullptr);
    }
}

template <const auto& Table, size_t... I>
void defineStaticConstants(se::Object* namespaceObject, std::index_sequence<I...>) {
    using Rows = std::decay_t<decltype(Table.rows)>;
    if constexpr (((std::tuple_element_t<I, Rows>::kind == RowKind::Constant) || ... || false)) {
        se::Value constructor;
        if (!namespaceObject->getProperty(Table.scriptName, &constructor) || !constructor.isObject()) return;
        (defineStaticConstant<Table, I>(constructor.toObject()), ...);
    }
}

template <const auto& Table, size_t... I>
void defineRows([[maybe_unused]] se::Class* cls, std::index_sequence<I...>) {
    (defineRow<Table, I>(cls), ...);
}

// A row on a prototype object that exists already: methods and accessors only.
template <const auto& Table, size_t I>
void defineMember(se::Object* proto) {
    constexpr const auto& row = std::get<I>(Table.rows);
    using Row = std::decay_t<decltype(row)>;
    static_assert(Row::kind == RowKind::Method || Row::kind == RowKind::Property,
                  "members added to a prototype are methods and accessors");
    if constexpr (Row::kind == RowKind::Method) {
        proto->defineFunction(row.scriptName, &se::callbacks::function<RowBody<Table, I>>);
    } else {
        proto->defineProperty(row.scriptName, getterOf<Table, I>(), setterOf<Table, I>());
    }
}

template <const auto& Table, size_t... I>
void defineMembers([[maybe_unused]] se::Object* proto, std::index_sequence<I...>) {
    (defineMember<Table, I>(proto), ...);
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

// The wrappers of row I as the messages name them.
template <const auto& Table, size_t I>
void listRow(WrapperVisitor visit, void* context) {
    using Row = std::decay_t<decltype(std::get<I>(Table.rows))>;
    if constexpr (Row::kind == RowKind::Method || Row::kind == RowKind::Static) {
        visit(RowBody<Table, I>::site(), context);
    } else if constexpr (Row::kind == RowKind::Property) {
        if constexpr (!std::is_null_pointer<typename Row::Getter>::value) visit(GetterBody<Table, I>::site(), context);
        if constexpr (!std::is_null_pointer<typename Row::Setter>::value) visit(SetterBody<Table, I>::site(), context);
    } else if constexpr (Row::kind == RowKind::ScriptCtor) {
        visit(ScriptCtorBody<Table, I>::site(), context);
    }
}

template <const auto& Table, size_t... I>
void listRows(WrapperVisitor visit, void* context, std::index_sequence<I...>) {
    (listRow<Table, I>(visit, context), ...);
}

template <const auto& Table>
void listTable(WrapperVisitor visit, void* context) {
    if constexpr (!std::is_same<typename TableOf<Table>::CtorT, NoConstructor>::value) {
        visit(ConstructorBody<Table>::site(), context);
    }
    listRows<Table>(visit, context, std::make_index_sequence<std::tuple_size<std::decay_t<decltype(Table.rows)>>::value>());
}

template <typename Made>
void describeConstructor(Constructor<Made>, ApiCatalog::ClassEntry& entry) {
    entry.constructorKind = ApiCatalog::ConstructorKind::Forms;
    entry.constructorForms.emplace_back();
}
inline void describeConstructor(NoConstructor, ApiCatalog::ClassEntry&) {}
template <auto Factory>
void describeConstructor(MadeBy<Factory>, ApiCatalog::ClassEntry& entry) {
    entry.constructorKind = ApiCatalog::ConstructorKind::Forms;
    entry.constructorForms.push_back(api::formOf<decltype(Factory), false, Convs<>, Std, Exact>());
}
template <ConstructorFunction Make>
void describeConstructor(ConstructedBy<Make>, ApiCatalog::ClassEntry& entry) {
    entry.constructorKind = ApiCatalog::ConstructorKind::Forms;
    entry.constructorForms.emplace_back();
    entry.constructorForms.back().anyArguments = true;
}

// The catalog entry of a table: its class, parent, constructor and rows.
template <const auto& Table>
ApiCatalog::ClassEntry describeClass() {
    using S = TableOf<Table>;
    ApiCatalog::ClassEntry entry;
    entry.nativeType = typeid(typename S::Native).name();
    entry.namespaceName = S::ModuleT::name != nullptr ? S::ModuleT::name : "";
    entry.name = Table.scriptName != nullptr ? Table.scriptName : "";
    if constexpr (!std::is_same<typename S::ParentNative, NoParent>::value) {
        entry.parentNativeType = typeid(typename S::ParentNative).name();
    }
    describeConstructor(typename S::CtorT{}, entry);
    entry.members =
        api::membersOf(Table.rows, std::make_index_sequence<std::tuple_size<std::decay_t<decltype(Table.rows)>>::value>());
    return entry;
}

}  // namespace detail

// Registers the class in the namespace object: create (with the parent's kept prototype
// and the constructor), define the rows in table order, the finalizer, install, enter
// the class registry without replacing, keep class and prototype, "extend" for classes
// with "ctor". Always true, as the engine's module callbacks expect.
template <const auto& Table>
bool registerClass(se::Object* namespaceObject) {
    using S = detail::TableOf<Table>;
    using T = typename S::Native;
    using Rows = std::decay_t<decltype(Table.rows)>;
    constexpr size_t rowCount = std::tuple_size<Rows>::value;
    se::Class::FunctionCallback ctor = nullptr;
    if constexpr (!std::is_same<typename S::CtorT, NoConstructor>::value) {
        ctor = &se::callbacks::constructor<detail::ConstructorBody<Table>>;
    }
    rememberTable(&detail::listTable<Table>);
    se::Class* cls =
        se::Class::create(Table.scriptName, namespaceObject, detail::parentProtoOf<typename S::ParentNative>(), ctor);
    if (cls == nullptr) return true;
    if (ApiCatalog::isRecording()) ApiCatalog::add(detail::describeClass<Table>());
    detail::defineRows<Table>(cls, std::make_index_sequence<rowCount>());
    if (Table.finalizes == Finalizer::Standard) cls->defineFinalizeFunction(detail::finalizerOf<Table>());
    cls->install();
    detail::defineStaticConstants<Table>(namespaceObject, std::make_index_sequence<rowCount>());
    se::ClassRegistry::registerClass<T>(cls);
    KeptClass<T>::cls = cls;
    KeptClass<T>::proto = cls->getProto();
    // The class dies with the machine; nothing may use it afterwards.
    se::ScriptEngine::getInstance()->addAfterCleanupHook([] {
        KeptClass<T>::cls = nullptr;
        KeptClass<T>::proto = nullptr;
    });
    if constexpr (detail::hasScriptCtor<Rows>(std::make_index_sequence<rowCount>())) {
        jsb_set_class_extend(S::ModuleT::name, Table.scriptName);
    }
    se::ScriptEngine::getInstance()->clearException();
    return true;
}

// Adds the rows of a membersOf table to the kept prototype of its class, in table order.
// False when the class is not registered in this machine (nothing is added).
template <const auto& Table>
bool addMembers() {
    using S = detail::TableOf<Table>;
    rememberTable(&detail::listTable<Table>);
    se::Object* proto = KeptClass<typename S::Native>::proto;
    if (proto == nullptr) return false;
    if (ApiCatalog::isRecording()) ApiCatalog::add(detail::describeClass<Table>());
    detail::defineMembers<Table>(proto, std::make_index_sequence<std::tuple_size<std::decay_t<decltype(Table.rows)>>::value>());
    return true;
}

// The module's namespace object on the global object; one that exists is reused, a
// missing one is created (and held by the global object). Null only without a machine.
se::Object* namespaceObject(se::Object* global, const char* name, se::Value* holder);

// A module register callback: the namespace object, then the classes in order (each
// parent before its subclasses). Always true.
template <typename Module, const auto&... Tables>
bool registerModule(se::Object* global) {
    se::Value holder;
    se::Object* ns = namespaceObject(global, Module::name, &holder);
    if (ns == nullptr) return true;
    (registerClass<Tables>(ns), ...);
    return true;
}

}  // namespace bindings
}  // namespace kite
