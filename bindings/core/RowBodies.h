#pragma once

// What every wrapper does between the engine's call and the native operation: the
// native-this check, the count form, the conversions with their ok flag, the call and the
// result conversion, with the failure messages of the module's style.

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bindings/core/BindingRows.h"
#include "bindings/core/NativeObjects.h"
#include "bindings/core/WrapperSite.h"
#include "scripting/jswrapper/State.h"

namespace kite {
namespace bindings {

template <typename Params>
struct LocalsOf;
template <typename... P>
struct LocalsOf<std::tuple<P...>> {
    using type = std::tuple<typename LocalOf<P>::type...>;
};

// Every conversion runs, also after one failed; the results are and-ed.
template <typename ArgConvs, typename Locals, size_t... I>
bool convertAll(const se::ValueArray& args, Locals& locals, std::index_sequence<I...>) {
    bool ok = true;
    ((ok &= ConvAt<I, ArgConvs>::from(args[I], &std::get<I>(locals))), ...);
    return ok;
}

// Overload forms stop at the first conversion that fails.
template <typename ArgConvs, typename Locals, size_t... I>
bool convertUntilFailure(const se::ValueArray& args, Locals& locals, std::index_sequence<I...>) {
    bool ok = true;
    ((ok = ok && ConvAt<I, ArgConvs>::from(args[I], &std::get<I>(locals))), ...);
    return ok;
}

template <size_t I, size_t Min, typename Local, typename DefaultValues>
void assignDefault(Local& local, const DefaultValues& values) {
    if constexpr (I >= Min) local = static_cast<Local>(std::get<I - Min>(values));
}

// The arguments given are converted; the trailing ones not given take their defaults.
template <typename ArgConvs, size_t Min, typename Locals, typename DefaultValues, size_t... I>
bool convertGiven(const se::ValueArray& args, Locals& locals, const DefaultValues& values,
                  std::index_sequence<I...>) {
    bool ok = true;
    ((I < args.size() ? void(ok &= ConvAt<I, ArgConvs>::from(args[I], &std::get<I>(locals)))
                      : assignDefault<I, Min>(std::get<I>(locals), values)),
     ...);
    return ok;
}

template <bool IsMethod, typename F, typename Locals, size_t... I>
decltype(auto) callWith(F fn, void* self, Locals& locals, std::index_sequence<I...>) {
    using Params = typename Operation<F, IsMethod>::Params;
    return Operation<F, IsMethod>::call(fn, self, LocalOf<std::tuple_element_t<I, Params>>::pass(std::get<I>(locals))...);
}

// The result conversion: the row's, with the module's pairing for the standard
// conversion of a bound object.
template <typename Module, typename ResultConv, typename R>
bool convertResult(const R& value, se::Value* out) {
    if constexpr (std::is_same<ResultConv, Std>::value && std::is_pointer<R>::value &&
                  std::is_class<std::remove_pointer_t<R>>::value) {
        return nativeToScriptObject(value, out, Module::pairing);
    } else {
        return ResultConv::to(value, out);
    }
}

// Calls with the converted locals and converts the result into the return value.
template <typename Module, bool IsMethod, typename F, typename ResultConv, typename Locals>
bool callAndConvert(F fn, se::State& s, Locals& locals) {
    using Op = Operation<F, IsMethod>;
    using Result = typename Op::Result;
    constexpr size_t arity = std::tuple_size<typename Op::Params>::value;
    if constexpr (std::is_void<Result>::value) {
        callWith<IsMethod>(fn, s.nativeThisObject(), locals, std::make_index_sequence<arity>());
        return true;
    } else {
        decltype(auto) result = callWith<IsMethod>(fn, s.nativeThisObject(), locals, std::make_index_sequence<arity>());
        return convertResult<Module, ResultConv, std::remove_cv_t<std::remove_reference_t<Result>>>(result, &s.rval());
    }
}

template <typename Module>
bool refusesNativeThis(bool isMethod, se::State& s) {
    return isMethod && Module::style->checksNativeThis && s.nativeThisObject() == nullptr;
}

template <size_t Min, typename... D>
bool acceptsCount(const Defaults<Min, D...>&, size_t argc, size_t arity) {
    return argc >= Min && argc <= arity;
}

template <size_t Min, typename... D, typename Locals, size_t... I, typename ArgConvs>
bool convertGivenFor(const Defaults<Min, D...>& form, const se::ValueArray& args, Locals& locals,
                     std::index_sequence<I...> indices, ArgConvs*) {
    return convertGiven<ArgConvs, Min>(args, locals, form.values, indices);
}

// A method or static function with an exact count or trailing defaults.
// site() makes the WrapperSite the messages name, only when one is written.
template <typename Module, bool IsMethod, typename Row, typename SiteFn>
bool runOperationRow(const Row& row, se::State& s, const SiteFn& site) {
    using Op = Operation<typename Row::Fn, IsMethod>;
    using Locals = typename LocalsOf<typename Op::Params>::type;
    using Form = typename Row::CountForm;
    constexpr size_t arity = std::tuple_size<typename Op::Params>::value;
    if (refusesNativeThis<Module>(IsMethod, s)) {
        site().reportInvalidNativeObject();
        return false;
    }
    const se::ValueArray& args = s.args();
    Locals locals{};
    bool ok = true;
    if constexpr (std::is_same<Form, Exact>::value) {
        if (args.size() != arity) {
            site().reportWrongCount(args.size(), arity);
            return false;
        }
        ok = convertAll<typename Row::Args>(args, locals, std::make_index_sequence<arity>());
    } else {
        if (!acceptsCount(row.form, args.size(), arity)) {
            site().reportWrongCount(args.size(), arity);
            return false;
        }
        ok = convertGivenFor(row.form, args, locals, std::make_index_sequence<arity>(), (typename Row::Args*)nullptr);
    }
    if (!ok) {
        site().reportBadArguments();
        return false;
    }
    if (!callAndConvert<Module, IsMethod, typename Row::Fn, typename Row::ResultConversion>(row.fn, s, locals)) {
        site().reportBadArguments();
        return false;
    }
    return true;
}

// Tries one overload form; true once a form was called (then *status holds its outcome).
template <typename Module, typename Form>
bool tryOverloadForm(const Form& form, se::State& s, bool* status) {
    using Op = Operation<typename Form::Fn, true>;
    using Locals = typename LocalsOf<typename Op::Params>::type;
    constexpr size_t arity = std::tuple_size<typename Op::Params>::value;
    if (s.args().size() != arity) return false;
    Locals locals{};
    if (!convertUntilFailure<typename Form::Args>(s.args(), locals, std::make_index_sequence<arity>())) return false;
    *status = callAndConvert<Module, true, typename Form::Fn, typename Form::ResultConversion>(form.fn, s, locals);
    return true;
}

template <typename Module, typename SiteFn, typename... Forms>
bool runOverloadRow(const OverloadRow<Forms...>& row, se::State& s, const SiteFn& site) {
    if (refusesNativeThis<Module>(true, s)) {
        site().reportInvalidNativeObject();
        return false;
    }
    bool status = true;
    const bool called = std::apply(
        [&](const auto&... forms) { return (tryOverloadForm<Module>(forms, s, &status) || ...); }, row.forms);
    if (!called) {
        site().reportWrongOverloadCount(s.args().size());
        return false;
    }
    if (!status) site().reportBadArguments();
    return status;
}

}  // namespace bindings
}  // namespace kite
