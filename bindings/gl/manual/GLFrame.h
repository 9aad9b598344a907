#pragma once

// The one frame every function of the `gl` object runs on: exact count, every argument
// converted by its kind, the operation's WebGL checks, the GL call, the result. A
// function is a row of a table (glFunction below); the frame is a template over the row,
// so each function is its conversions and its GL call inlined into the engine callback.
//
// An operation answers in one of four ways:
//   void        it ran;
//   GLCheck     a failed check sets the emulated error and prints the header line alone;
//   Checked<T>  the same, or a result converted by the row's result conversion;
//   T           a result converted by the row's result conversion.
// A result conversion with `static void preset(se::Value*)` gives the value the script
// receives once the count is right, also when a conversion or a check fails.

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bindings/core/BindingRows.h"
#include "bindings/core/BindingStyle.h"
#include "bindings/core/RowBodies.h"
#include "bindings/core/WrapperListing.h"
#include "bindings/core/WrapperSite.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/RowCallbacks.h"
#include "scripting/jswrapper/State.h"

namespace kite {
namespace bindings {
namespace webgl {

// Every `gl` function calls GL through the renderer's dispatch table and state cache.
using renderer::gl;
namespace glStateCache = renderer::glStateCache;

// The emulated GL error: the last failed check wins until getError reads it.
extern uint32_t pendingGLError;

inline constexpr SourceFile kGLSource = sourceFile("kite/scripting/js-bindings/manual/jsb_opengl_manual.cpp");

struct GLModule {
    static constexpr const char* name = "gl";
    static constexpr const char* prefix = "JSB_gl";
    static constexpr const SourceFile* source = &kGLSource;
    static constexpr bool namesClass = false;
    static constexpr const BindingStyle* style = &kGLStyle;
    static constexpr Pairing pairing = Pairing::Retain;
};

// The answer of an operation's checks: 0, or the GL error code the failed check sets.
struct GLCheck {
    GLenum error = GL_NO_ERROR;
    static constexpr GLCheck passed() { return {}; }
    static constexpr GLCheck failed(GLenum code) { return {code}; }
    bool ok() const { return error == GL_NO_ERROR; }
};

// The code of a failure that has told its own message: no emulated error is set.
constexpr GLenum kFailureTold = 0xFFFFFFFFu;

template <typename T>
struct Checked {
    GLenum error = GL_NO_ERROR;
    T value{};
};

template <typename T>
Checked<T> checkedValue(T value) {
    return {GL_NO_ERROR, std::move(value)};
}
template <typename T>
Checked<T> checkedFailure(GLenum code) {
    return {code, T{}};
}

// A `gl` function: script name, the GL function name its native function is named after
// ("BindTexture" names JSB_glBindTexture) and the operation.
template <typename F>
constexpr OperationRow<RowKind::Static, F, Convs<>, Std, Exact> glFunction(const char* scriptName,
                                                                          const char* glName, F fn,
                                                                          int line = __builtin_LINE()) {
    return {scriptName, glName, fn, Exact{}, nullptr, line};
}

namespace detail {

// Converted arguments may carry a check of their own: one that runs before the
// conversions count (a missing enum), or after them (a WebGL object of another kind).
template <typename T, typename = void>
struct HasEarlyCheck : std::false_type {};
template <typename T>
struct HasEarlyCheck<T, std::void_t<decltype(std::declval<const T&>().errorBeforeConversion())>> : std::true_type {};
template <typename T, typename = void>
struct HasLateCheck : std::false_type {};
template <typename T>
struct HasLateCheck<T, std::void_t<decltype(std::declval<const T&>().errorAfterConversion())>> : std::true_type {};

// The first argument check of its kind that fails, or GL_NO_ERROR.
template <bool Early, typename T>
GLenum argumentError(const T& value) {
    if constexpr (Early && HasEarlyCheck<T>::value) {
        return value.errorBeforeConversion();
    } else if constexpr (!Early && HasLateCheck<T>::value) {
        return value.errorAfterConversion();
    } else {
        return GL_NO_ERROR;
    }
}

template <bool Early, typename Locals, size_t... I>
GLenum firstArgumentError(const Locals& locals, std::index_sequence<I...>) {
    GLenum error = GL_NO_ERROR;
    ((error = error != GL_NO_ERROR ? error : argumentError<Early>(std::get<I>(locals))), ...);
    return error;
}

template <typename Conv, typename = void>
struct HasPreset : std::false_type {};
template <typename Conv>
struct HasPreset<Conv, std::void_t<decltype(Conv::preset(std::declval<se::Value*>()))>> : std::true_type {};

template <typename T>
struct IsChecked : std::false_type {};
template <typename T>
struct IsChecked<Checked<T>> : std::true_type {};

template <typename SiteFn>
__attribute__((noinline)) bool refuseWith(GLenum code, const SiteFn& site) {
    if (code == kFailureTold) return false;
    pendingGLError = code;
    site().reportRefusal("");
    return false;
}

template <typename Row, const auto& Table, size_t I>
struct RowFn {
    static constexpr auto value = std::get<I>(Table).fn;
};

}  // namespace detail

template <const auto& Table, size_t I>
struct GLFunctionBody {
    static constexpr const auto& row = std::get<I>(Table);
    using Row = std::decay_t<decltype(row)>;
    using Op = Operation<typename Row::Fn, false>;
    using Locals = typename LocalsOf<typename Op::Params>::type;
    using ResultConv = typename Row::ResultConversion;
    using Result = std::remove_cv_t<typename Op::Result>;
    static constexpr size_t arity = std::tuple_size<typename Op::Params>::value;

    static WrapperSite site() {
        return {GLModule::style, GLModule::prefix, "", "", row.nativeName, GLModule::source, row.line};
    }
    // The failures are told apart from the inline call, which then makes no site.
    __attribute__((noinline)) static void reportFailure() { site().reportInvokeFailure(); }
    __attribute__((noinline)) static bool wrongCount(size_t given) {
        site().reportWrongCount(given, arity);
        return false;
    }
    __attribute__((noinline)) static bool refused(const Refusal& refusal) {
        reportRefusal(refusal, site);
        return false;
    }

    // A row that answers nothing (an operation returning void or a check, no preset
    // result) needs neither the call state nor a result value.
    static constexpr bool answersNothing =
        (std::is_void<Result>::value || std::is_same<Result, GLCheck>::value) && !detail::HasPreset<ResultConv>::value;
    static constexpr bool needsSlots =
        needsArgumentSlots<typename Row::Args, Locals>(std::make_index_sequence<arity>());

    __attribute__((always_inline)) static void* nativeThis(const se::CallReceiver&) { return nullptr; }

    // The arguments are read from the engine's: numbers straight into the locals.
    template <bool Quiet = answersNothing, std::enable_if_t<Quiet, int> = 0>
    __attribute__((always_inline)) static void call(const se::CallArguments& args) {
        if (!run(nullptr, args)) reportFailure();
    }
    template <bool Quiet = answersNothing, std::enable_if_t<!Quiet, int> = 0>
    __attribute__((always_inline)) static void call(se::State& s, const se::CallArguments& args) {
        if (!run(&s.rval(), args)) reportFailure();
    }

    // Every argument converts from a number and nothing is answered before the call: the
    // common call (numbers that pass every check) needs no record of a refusal.
    static constexpr bool readsNumbersOnly = !needsSlots && !detail::HasPreset<ResultConv>::value;

    // rval is null for a row that answers nothing.
    __attribute__((always_inline)) static bool run([[maybe_unused]] se::Value* rval, const se::CallArguments& args) {
        if (args.size() != arity) return wrongCount(args.size());
        if constexpr (readsNumbersOnly) {
            Locals locals{};
            if (readAllNumberArguments<typename Row::Args>(args, locals, std::make_index_sequence<arity>()) &&
                detail::firstArgumentError<true>(locals, std::make_index_sequence<arity>()) == GL_NO_ERROR &&
                detail::firstArgumentError<false>(locals, std::make_index_sequence<arity>()) == GL_NO_ERROR) {
                return callAndAnswer(rval, locals);
            }
            // Any other argument, or a refusal, takes the full conversions from the start.
            return convertAndCall(rval, args);
        } else {
            return convertAndCall(rval, args);
        }
    }

    template <bool Apart = readsNumbersOnly, std::enable_if_t<Apart, int> = 0>
    __attribute__((noinline)) static bool convertAndCall(se::Value* rval, const se::CallArguments& args) {
        return convertAndCallInline(rval, args);
    }
    template <bool Apart = readsNumbersOnly, std::enable_if_t<!Apart, int> = 0>
    __attribute__((always_inline)) static bool convertAndCall(se::Value* rval, const se::CallArguments& args) {
        return convertAndCallInline(rval, args);
    }

    __attribute__((always_inline)) static bool convertAndCallInline([[maybe_unused]] se::Value* rval,
                                                                    const se::CallArguments& args) {
        if constexpr (detail::HasPreset<ResultConv>::value) ResultConv::preset(rval);
        Locals locals{};
        Refusal refusal;
        ArgumentSlots<arity, needsSlots> slots;
        const bool converted =
            convertAllArguments<typename Row::Args>(args, slots, locals, &refusal, std::make_index_sequence<arity>());
        const GLenum early = detail::firstArgumentError<true>(locals, std::make_index_sequence<arity>());
        if (early != GL_NO_ERROR) return detail::refuseWith(early, site);
        if (!converted) return refused(refusal);
        const GLenum late = detail::firstArgumentError<false>(locals, std::make_index_sequence<arity>());
        if (late != GL_NO_ERROR) return detail::refuseWith(late, site);
        return callAndAnswer(rval, locals);
    }

    __attribute__((always_inline)) static bool callAndAnswer([[maybe_unused]] se::Value* rval, Locals& locals) {
        using Fn = detail::RowFn<Row, Table, I>;
        if constexpr (std::is_void<Result>::value) {
            callWith<false, Fn>(nullptr, locals, std::make_index_sequence<arity>());
            return true;
        } else if constexpr (std::is_same<Result, GLCheck>::value) {
            const GLCheck check = callWith<false, Fn>(nullptr, locals, std::make_index_sequence<arity>());
            return check.ok() || detail::refuseWith(check.error, site);
        } else if constexpr (detail::IsChecked<Result>::value) {
            Result answer = callWith<false, Fn>(nullptr, locals, std::make_index_sequence<arity>());
            if (answer.error != GL_NO_ERROR) return detail::refuseWith(answer.error, site);
            return ResultConv::to(answer.value, rval);
        } else {
            const Result answer = callWith<false, Fn>(nullptr, locals, std::make_index_sequence<arity>());
            return ResultConv::to(answer, rval);
        }
    }
};

namespace detail {

template <const auto& Table, size_t... I>
void defineFunctions(se::Object* target, std::index_sequence<I...>) {
    (target->defineFunction(std::get<I>(Table).scriptName, &se::callbacks::function<GLFunctionBody<Table, I>>), ...);
}

template <const auto& Table, size_t... I>
void listFunctions(WrapperVisitor visit, void* context, std::index_sequence<I...>) {
    (visit(GLFunctionBody<Table, I>::site(), context), ...);
}

template <const auto& Table>
void listTable(WrapperVisitor visit, void* context) {
    listFunctions<Table>(visit, context, std::make_index_sequence<std::tuple_size<std::decay_t<decltype(Table)>>::value>());
}

}  // namespace detail

// Defines the table's functions on the object, in table order.
template <const auto& Table>
void defineGLFunctions(se::Object* target) {
    rememberTable(&detail::listTable<Table>);
    detail::defineFunctions<Table>(target, std::make_index_sequence<std::tuple_size<std::decay_t<decltype(Table)>>::value>());
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
