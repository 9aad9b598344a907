#pragma once

// The rows of a binding table: one per script-visible member, each naming the script
// name, the native operation, its count form and, where they differ from the standard
// ones, its conversions. See README.md for how a class binding is written.

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "bindings/core/StandardConversions.h"
#include "scripting/jswrapper/State.h"

namespace kite {
namespace bindings {

enum class RowKind { Method, Static, Property, ScriptCtor, Constant };

// Conversions of a row's arguments in parameter order; missing entries are `Std`.
template <typename... C>
struct Convs {};

template <size_t I, typename List>
struct ConvAtImpl;
template <size_t I>
struct ConvAtImpl<I, Convs<>> {
    using type = Std;
};
template <typename First, typename... Rest>
struct ConvAtImpl<0, Convs<First, Rest...>> {
    using type = First;
};
template <size_t I, typename First, typename... Rest>
struct ConvAtImpl<I, Convs<First, Rest...>> {
    using type = typename ConvAtImpl<I - 1, Convs<Rest...>>::type;
};
template <size_t I, typename List>
using ConvAt = typename ConvAtImpl<I, List>::type;

// Count forms. Exact: argc must equal the native parameter count. Defaults: every count
// from Min up to the parameter count; the trailing parameters not given take the values.
struct Exact {};
template <size_t Min, typename... D>
struct Defaults {
    std::tuple<D...> values;
};
// Any count: the arguments are not read (operations without parameters only).
struct AnyCount {};

// What an operation that checks its arguments against one another answers: done, or
// refused with the text of its failure message (a literal).
struct Outcome {
    // How a refusal is written: after the "jsb: ERROR" line; as the engine's plain
    // "[ERROR] (file, line): text" line; as the count line expecting the text (">=2");
    // after the "jsb: ERROR" line and the wrapper's name where the style names it; or not
    // at all, leaving the "Failed to invoke" line alone.
    enum class Report : unsigned char { Refusal, ErrorLine, WrongCount, Precondition, Unreported };
    const char* refusal = nullptr;
    Report report = Report::Refusal;
    static constexpr Outcome done() { return {}; }
    static constexpr Outcome refused(const char* text) { return {text, Report::Refusal}; }
    static constexpr Outcome errorLine(const char* text) { return {text, Report::ErrorLine}; }
    static constexpr Outcome wrongCount(const char* expectation) { return {expectation, Report::WrongCount}; }
    static constexpr Outcome unreported() { return {"", Report::Unreported}; }
};

// A conversion whose refusal ends in its argument's position ("Error processing
// arguments 3"); defined with the row bodies.
template <size_t Position, typename Conv>
struct Numbered;

template <typename ArgConvs, typename Indices>
struct NumberedConvsImpl;
template <typename ArgConvs, size_t... I>
struct NumberedConvsImpl<ArgConvs, std::index_sequence<I...>> {
    using type = Convs<Numbered<I + 1, ConvAt<I, ArgConvs>>...>;
};
template <typename ArgConvs, size_t Arity>
using NumberedConvs = typename NumberedConvsImpl<ArgConvs, std::make_index_sequence<Arity>>::type;

// An operation whose one parameter (after the native `this`) is `se::State&` reads the
// call itself: any count, the arguments as they are, the return value set by it. It
// answers void or an Outcome.
template <typename Params>
struct TakesCallState : std::false_type {};
template <>
struct TakesCallState<std::tuple<se::State&>> : std::true_type {};

// The native operation of a row: a member function, a free function taking the native
// `this` first (for operations that are not one member call), or a static function.
template <typename F, bool IsMethod>
struct Operation;

template <typename R, typename C, typename... A>
struct Operation<R (C::*)(A...), true> {
    using Result = R;
    using Params = std::tuple<A...>;
    template <typename... V>
    __attribute__((always_inline)) static R call(R (C::*fn)(A...), void* self, V&&... values) {
        return (static_cast<C*>(self)->*fn)(static_cast<V&&>(values)...);
    }
};

template <typename R, typename C, typename... A>
struct Operation<R (C::*)(A...) const, true> {
    using Result = R;
    using Params = std::tuple<A...>;
    template <typename... V>
    __attribute__((always_inline)) static R call(R (C::*fn)(A...) const, void* self, V&&... values) {
        return (static_cast<const C*>(self)->*fn)(static_cast<V&&>(values)...);
    }
};

template <typename R, typename S, typename... A>
struct Operation<R (*)(S*, A...), true> {
    using Result = R;
    using Params = std::tuple<A...>;
    template <typename... V>
    __attribute__((always_inline)) static R call(R (*fn)(S*, A...), void* self, V&&... values) {
        return fn(static_cast<S*>(self), static_cast<V&&>(values)...);
    }
};

template <typename R, typename... A>
struct Operation<R (*)(A...), false> {
    using Result = R;
    using Params = std::tuple<A...>;
    template <typename... V>
    __attribute__((always_inline)) static R call(R (*fn)(A...), void*, V&&... values) {
        return fn(static_cast<V&&>(values)...);
    }
};

// Where an argument is converted to before the call: the parameter's plain type, or a
// string for a character pointer (which points into it during the call).
template <typename P>
struct LocalOf {
    using type = std::remove_cv_t<std::remove_reference_t<P>>;
    static type& pass(type& value) { return value; }
};
template <>
struct LocalOf<const char*> {
    using type = std::string;
    static const char* pass(std::string& value) { return value.c_str(); }
};

// A method or static function.
template <RowKind K, typename F, typename ArgConvs, typename ResultConv, typename Form>
struct OperationRow {
    static constexpr RowKind kind = K;
    using Fn = F;
    using Args = ArgConvs;
    using ResultConversion = ResultConv;
    using CountForm = Form;

    const char* scriptName;
    const char* nativeName;
    F fn;
    Form form;
    // The entry the "Failed to invoke" line names when it is not the wrapper; null for that.
    const char* entryName;
    int line;

    // Conversions of the arguments, first to last (`Std` for a standard one).
    template <typename... C>
    constexpr OperationRow<K, F, Convs<C...>, ResultConv, Form> args() const {
        return {scriptName, nativeName, fn, form, entryName, line};
    }
    template <typename R>
    constexpr OperationRow<K, F, ArgConvs, R, Form> result() const {
        return {scriptName, nativeName, fn, form, entryName, line};
    }
    // Accepts Min arguments and more; the values stand for the trailing ones not given.
    template <size_t Min, typename... D>
    constexpr OperationRow<K, F, ArgConvs, ResultConv, Defaults<Min, D...>> defaults(D... values) const {
        return {scriptName, nativeName, fn, Defaults<Min, D...>{std::tuple<D...>(values...)}, entryName, line};
    }
    constexpr OperationRow<K, F, ArgConvs, ResultConv, AnyCount> anyCount() const {
        return {scriptName, nativeName, fn, AnyCount{}, entryName, line};
    }
    // A failed conversion is told with the position of the first argument that failed.
    using Arity = std::tuple_size<typename Operation<F, K == RowKind::Method>::Params>;
    constexpr OperationRow<K, F, NumberedConvs<ArgConvs, Arity::value>, ResultConv, Form> numberedArguments() const {
        return {scriptName, nativeName, fn, form, entryName, line};
    }
    // The name the "Failed to invoke" line gives the entry, where log readers know it by
    // another than the wrapper's messages.
    constexpr OperationRow invokedAs(const char* name) const { return {scriptName, nativeName, fn, form, name, line}; }
};

// One native form of an overloaded method.
template <typename F, typename ArgConvs, typename ResultConv>
struct OverloadForm {
    using Fn = F;
    using Args = ArgConvs;
    using ResultConversion = ResultConv;
    F fn;

    template <typename... C>
    constexpr OverloadForm<F, Convs<C...>, ResultConv> args() const {
        return {fn};
    }
    template <typename R>
    constexpr OverloadForm<F, ArgConvs, R> result() const {
        return {fn};
    }
};

// Several native forms under one script name, tried in order by their counts.
template <typename... Forms>
struct OverloadRow {
    static constexpr RowKind kind = RowKind::Method;
    const char* scriptName;
    const char* nativeName;
    std::tuple<Forms...> forms;
    // The entry the "Failed to invoke" line names when it is not the wrapper; null for that.
    const char* entryName;
    int line;
};

// Several static functions under one script name, tried the same way.
template <typename... Forms>
struct StaticOverloadRow : OverloadRow<Forms...> {
    static constexpr RowKind kind = RowKind::Static;
};

template <typename... Forms>
struct IsOverloadRow : std::false_type {};
template <typename... Forms>
struct IsOverloadRow<OverloadRow<Forms...>> : std::true_type {};
template <typename... Forms>
struct IsOverloadRow<StaticOverloadRow<Forms...>> : std::true_type {};

template <RowKind K>
struct OverloadHead {
    const char* scriptName;
    const char* nativeName;
    // The entry the "Failed to invoke" line names when it is not the wrapper; null for that.
    const char* entryName;
    int line;

    template <typename... Forms>
    constexpr auto of(Forms... forms) const {
        const OverloadRow<Forms...> row{scriptName, nativeName, std::tuple<Forms...>(forms...), entryName, line};
        if constexpr (K == RowKind::Static) {
            return StaticOverloadRow<Forms...>{row};
        } else {
            return row;
        }
    }
};

// An accessor property; getter or setter may be null.
template <typename G, typename S, typename GetConv, typename SetConv>
struct PropertyRow {
    static constexpr RowKind kind = RowKind::Property;
    using Getter = G;
    using Setter = S;
    using GetConversion = GetConv;
    using SetConversion = SetConv;

    const char* scriptName;
    const char* nativeSuffix;  // "Usage" names js_..._prop_getUsage and js_..._prop_setUsage
    G getter;
    S setter;
    // The entry the "Failed to invoke" line names when it is not the wrapper; null for that.
    const char* entryName;
    int line;

    template <typename C>
    constexpr PropertyRow<G, S, C, C> convert() const {
        return {scriptName, nativeSuffix, getter, setter, entryName, line};
    }
};

// A number readable on the prototype (so on every instance, bound or not) and on the
// constructor, such as the ready-state names of a connection class.
struct ConstantRow {
    static constexpr RowKind kind = RowKind::Constant;
    const char* scriptName;
    int32_t value;
    int line;
};

// The script method "ctor" of a class that script extends.
struct ScriptCtorRow {
    static constexpr RowKind kind = RowKind::ScriptCtor;
    int line;
};

template <typename F>
using NotText = std::enable_if_t<!std::is_convertible<F, const char*>::value>;

template <typename F, typename = NotText<F>>
constexpr OperationRow<RowKind::Method, F, Convs<>, Std, Exact> method(const char* scriptName, F fn,
                                                                      int line = __builtin_LINE()) {
    return {scriptName, scriptName, fn, Exact{}, nullptr, line};
}

// A script name that differs from the native operation's (which names the wrapper).
template <typename F>
constexpr OperationRow<RowKind::Method, F, Convs<>, Std, Exact> method(const char* scriptName, const char* nativeName,
                                                                      F fn, int line = __builtin_LINE()) {
    return {scriptName, nativeName, fn, Exact{}, nullptr, line};
}

template <typename F, typename = NotText<F>>
constexpr OperationRow<RowKind::Static, F, Convs<>, Std, Exact> staticFunction(const char* scriptName, F fn,
                                                                              int line = __builtin_LINE()) {
    return {scriptName, scriptName, fn, Exact{}, nullptr, line};
}

template <typename F>
constexpr OperationRow<RowKind::Static, F, Convs<>, Std, Exact> staticFunction(const char* scriptName,
                                                                              const char* nativeName, F fn,
                                                                              int line = __builtin_LINE()) {
    return {scriptName, nativeName, fn, Exact{}, nullptr, line};
}

constexpr OverloadHead<RowKind::Method> overloads(const char* scriptName, const char* nativeName,
                                                  int line = __builtin_LINE()) {
    return {scriptName, nativeName, nullptr, line};
}

// Static functions: staticOverloads("getProfile", "getProfile").of(form(static_cast<...>(&X::getProfile)), ...).
constexpr OverloadHead<RowKind::Static> staticOverloads(const char* scriptName, const char* nativeName,
                                                        int line = __builtin_LINE()) {
    return {scriptName, nativeName, nullptr, line};
}

template <typename F>
constexpr OverloadForm<F, Convs<>, Std> form(F fn) {
    return {fn};
}

// One overload of a member function, chosen by its signature: pick<void(uint32_t)>(&X::f).
template <typename Signature, typename C>
constexpr Signature C::*pick(Signature C::*fn) {
    return fn;
}

template <typename G, typename S>
constexpr PropertyRow<G, S, Std, Std> property(const char* scriptName, const char* nativeSuffix, G getter, S setter,
                                              int line = __builtin_LINE()) {
    return {scriptName, nativeSuffix, getter, setter, nullptr, line};
}

constexpr ConstantRow constant(const char* scriptName, int32_t value, int line = __builtin_LINE()) {
    return {scriptName, value, line};
}

constexpr ScriptCtorRow scriptCtor(int line = __builtin_LINE()) {
    return {line};
}

}  // namespace bindings
}  // namespace kite
