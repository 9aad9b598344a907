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
#include "scripting/jswrapper/CallArguments.h"
#include "scripting/jswrapper/State.h"

// The bodies are inlined into each row's engine callback, as a wrapper written by hand
// would be; only the failure messages are calls.
#define KITE_ROW_INLINE inline __attribute__((always_inline))

namespace kite {
namespace bindings {

template <typename Params>
struct LocalsOf;
template <typename... P>
struct LocalsOf<std::tuple<P...>> {
    using type = std::tuple<typename LocalOf<P>::type...>;
};

// The first failure of a call: a conversion may name the text its refusal shows
// (`static bool from(const se::Value&, T*, const char** refusal)`), and an operation
// that returns an Outcome names its own; any other failure is "Error processing
// arguments".
struct Refusal {
    bool failed = false;
    const char* text = nullptr;
    Outcome::Report report = Outcome::Report::Refusal;
    size_t argc = 0;
    void note(bool ok, const char* ownText, Outcome::Report ownReport = Outcome::Report::Refusal) {
        if (ok || failed) return;
        failed = true;
        text = ownText;
        report = ownReport;
    }
    void note(const Outcome& outcome, size_t argumentCount) {
        note(outcome.refusal == nullptr, outcome.refusal, outcome.report);
        argc = argumentCount;
    }
};

template <typename Conv, typename T, typename = void>
struct NamesRefusal : std::false_type {};
template <typename Conv, typename T>
struct NamesRefusal<Conv, T,
                    std::void_t<decltype(Conv::from(std::declval<const se::Value&>(), std::declval<T*>(),
                                                    std::declval<const char**>()))>> : std::true_type {};

// How a conversion's own text is written: as it is after the header, unless the
// conversion says otherwise (`static constexpr Outcome::Report refusalReport`).
template <typename Conv, typename = void>
struct RefusalReportOf : std::integral_constant<Outcome::Report, Outcome::Report::Refusal> {};
template <typename Conv>
struct RefusalReportOf<Conv, std::void_t<decltype(Conv::refusalReport)>>
    : std::integral_constant<Outcome::Report, Conv::refusalReport> {};

template <typename Conv, typename T>
KITE_ROW_INLINE bool convertOne(const se::Value& v, T* out, Refusal* refusal) {
    const char* text = nullptr;
    bool ok;
    if constexpr (NamesRefusal<Conv, T>::value) {
        ok = Conv::from(v, out, &text);
    } else {
        ok = Conv::from(v, out);
    }
    if (refusal != nullptr) refusal->note(ok, text, RefusalReportOf<Conv>::value);
    return ok;
}

// "Error processing arguments " and the position, as a literal of the program.
template <size_t Position>
struct NumberedRefusalText {
    static_assert(Position > 0 && Position < 10, "positions have one digit");
    static constexpr char kStem[] = "Error processing arguments ";
    struct Text {
        char chars[sizeof(kStem) + 1];
    };
    static constexpr Text make() {
        Text made{};
        for (size_t i = 0; i + 1 < sizeof(kStem); ++i) made.chars[i] = kStem[i];
        made.chars[sizeof(kStem) - 1] = static_cast<char>('0' + Position);
        return made;
    }
    static constexpr Text value = make();
};

template <size_t Position, typename Conv>
struct Numbered {
    static constexpr Outcome::Report refusalReport = Outcome::Report::Precondition;
    template <typename T>
    static bool from(const se::Value& v, T* out, const char** refusal) {
        const bool ok = convertOne<Conv>(v, out, nullptr);
        if (!ok) *refusal = NumberedRefusalText<Position>::value.chars;
        return ok;
    }
};

// Every conversion runs, also after one failed; the results are and-ed.
template <typename ArgConvs, typename Locals, size_t... I>
KITE_ROW_INLINE bool convertAll(const se::ValueArray& args, Locals& locals, [[maybe_unused]] Refusal* refusal,
                                std::index_sequence<I...>) {
    bool ok = true;
    ((ok &= convertOne<ConvAt<I, ArgConvs>>(args[I], &std::get<I>(locals), refusal)), ...);
    return ok;
}

template <typename Conv, typename T, typename = void>
struct ReadsNumbers : std::false_type {};
template <typename Conv, typename T>
struct ReadsNumbers<Conv, T, std::void_t<decltype(Conv::fromNumber(0.0, std::declval<T*>()))>> : std::true_type {};
template <typename Conv, typename T, typename = void>
struct ReadsSmallIntegers : std::false_type {};
template <typename Conv, typename T>
struct ReadsSmallIntegers<Conv, T, std::void_t<decltype(Conv::fromSmallInteger(0, std::declval<T*>()))>>
    : std::true_type {};

// An argument of a conversion with a number form that is not a number: converted through
// an se::Value of its own, apart from the inline number path. The conversion makes a
// scalar, so the value need not outlive it.
template <typename Conv, typename T>
__attribute__((noinline)) bool convertOtherThanNumber(const se::CallArguments& args, size_t i, T* out,
                                                      Refusal* refusal) {
    se::Value value;
    args.value(i, &value);
    return convertOne<Conv>(value, out, refusal);
}

// One argument read from the engine's: a small integer or a number goes to the
// conversion's integer or number form when it has one, any other value (and any other
// conversion) through the se::Value the argument array would hold; a conversion without
// a number form keeps that value in *slot until the call is over.
template <typename Conv, typename T>
KITE_ROW_INLINE bool convertArgument(const se::CallArguments& args, size_t i, [[maybe_unused]] se::Value* slot,
                                     T* out, Refusal* refusal) {
    if constexpr (ReadsNumbers<Conv, T>::value) {
        static_assert(!NamesRefusal<Conv, T>::value, "a number form refuses without a text of its own");
        if constexpr (ReadsSmallIntegers<Conv, T>::value) {
            int32_t integer = 0;
            if (args.smallInteger(i, &integer)) return Conv::fromSmallInteger(integer, out);
        }
        double number = 0;
        if (args.number(i, &number)) {
            const bool ok = Conv::fromNumber(number, out);
            if (refusal != nullptr) refusal->note(ok, nullptr);
            return ok;
        }
        return convertOtherThanNumber<Conv>(args, i, out, refusal);
    } else {
        args.value(i, slot);
        return convertOne<Conv>(*slot, out, refusal);
    }
}

// One argument that is a number read by the conversion's number form; false for any
// other value or a number the conversion refuses, which the full conversion then tells.
template <typename Conv, typename T>
KITE_ROW_INLINE bool readNumberArgument(const se::CallArguments& args, size_t i, T* out) {
    if constexpr (ReadsSmallIntegers<Conv, T>::value) {
        int32_t integer = 0;
        if (args.smallInteger(i, &integer)) return Conv::fromSmallInteger(integer, out);
    }
    double number = 0;
    return args.number(i, &number) && Conv::fromNumber(number, out);
}

// Every argument read as a number, stopping at the first that is not one; only for
// conversions that all have a number form. Numbers convert without side effects, so a
// caller may start over with the full conversions when this answers false.
template <typename ArgConvs, typename Locals, size_t... I>
KITE_ROW_INLINE bool readAllNumberArguments(const se::CallArguments& args, Locals& locals,
                                            std::index_sequence<I...>) {
    bool ok = true;
    ((ok = ok && readNumberArgument<ConvAt<I, ArgConvs>>(args, I, &std::get<I>(locals))), ...);
    return ok;
}

// Whether some argument's conversion has no number form, so needs a slot.
template <typename ArgConvs, typename Locals, size_t... I>
constexpr bool needsArgumentSlots(std::index_sequence<I...>) {
    return (false || ... || !ReadsNumbers<ConvAt<I, ArgConvs>, std::tuple_element_t<I, Locals>>::value);
}

// The values of the arguments that are not read as numbers, alive until the call is
// over; none when every argument's conversion reads numbers.
template <size_t N, bool Needed>
struct ArgumentSlots {
    se::Value values[N > 0 ? N : 1];
    se::Value* at(size_t i) { return &values[i]; }
};
template <size_t N>
struct ArgumentSlots<N, false> {
    se::Value* at(size_t) { return nullptr; }
};

// convertAll over the engine's arguments, whose count the caller has checked.
template <typename ArgConvs, typename Locals, typename Slots, size_t... I>
KITE_ROW_INLINE bool convertAllArguments(const se::CallArguments& args, Slots& slots, Locals& locals,
                                         [[maybe_unused]] Refusal* refusal, std::index_sequence<I...>) {
    bool ok = true;
    ((ok &= convertArgument<ConvAt<I, ArgConvs>>(args, I, slots.at(I), &std::get<I>(locals), refusal)), ...);
    return ok;
}

// Overload forms stop at the first conversion that fails.
template <typename ArgConvs, typename Locals, size_t... I>
KITE_ROW_INLINE bool convertUntilFailure(const se::ValueArray& args, Locals& locals, std::index_sequence<I...>) {
    bool ok = true;
    ((ok = ok && convertOne<ConvAt<I, ArgConvs>>(args[I], &std::get<I>(locals), nullptr)), ...);
    return ok;
}

template <size_t I, size_t Min, typename Local, typename DefaultValues>
void assignDefault(Local& local, const DefaultValues& values) {
    if constexpr (I >= Min) local = static_cast<Local>(std::get<I - Min>(values));
}

// The arguments given are converted; the trailing ones not given take their defaults.
template <typename ArgConvs, size_t Min, typename Locals, typename DefaultValues, size_t... I>
KITE_ROW_INLINE bool convertGiven(const se::ValueArray& args, Locals& locals, const DefaultValues& values,
                                  Refusal* refusal, std::index_sequence<I...>) {
    bool ok = true;
    ((I < args.size() ? void(ok &= convertOne<ConvAt<I, ArgConvs>>(args[I], &std::get<I>(locals), refusal))
                      : assignDefault<I, Min>(std::get<I>(locals), values)),
     ...);
    return ok;
}

// FnTag::value is the native operation as a constant, so the call is a direct one the
// compiler can inline like a hand-written wrapper's.
template <bool IsMethod, typename FnTag, typename Locals, size_t... I>
KITE_ROW_INLINE decltype(auto) callWith(void* self, Locals& locals, std::index_sequence<I...>) {
    using F = std::remove_cv_t<decltype(FnTag::value)>;
    using Params = typename Operation<F, IsMethod>::Params;
    return Operation<F, IsMethod>::call(FnTag::value, self,
                                        LocalOf<std::tuple_element_t<I, Params>>::pass(std::get<I>(locals))...);
}

// The result conversion: the row's, with the module's pairing for the standard
// conversion of a bound object.
template <typename Module, typename ResultConv, typename R>
KITE_ROW_INLINE bool convertResult(const R& value, se::Value* out) {
    if constexpr (std::is_same<ResultConv, Std>::value && std::is_pointer<R>::value &&
                  std::is_class<std::remove_pointer_t<R>>::value) {
        return nativeToScriptObject(value, out, Module::pairing);
    } else {
        return ResultConv::to(value, out);
    }
}

// Calls with the converted locals and converts the result into the return value. An
// Outcome result leaves the return value undefined; its refusal is the call's failure.
template <typename Module, bool IsMethod, typename FnTag, typename ResultConv, typename Locals>
KITE_ROW_INLINE bool callAndConvert(se::State& s, Locals& locals, Refusal* refusal) {
    using Op = Operation<std::remove_cv_t<decltype(FnTag::value)>, IsMethod>;
    using Result = typename Op::Result;
    constexpr size_t arity = std::tuple_size<typename Op::Params>::value;
    if constexpr (std::is_void<Result>::value) {
        callWith<IsMethod, FnTag>(s.nativeThisObject(), locals, std::make_index_sequence<arity>());
        return true;
    } else if constexpr (std::is_same<std::remove_cv_t<Result>, Outcome>::value) {
        const Outcome outcome = callWith<IsMethod, FnTag>(s.nativeThisObject(), locals, std::make_index_sequence<arity>());
        if (refusal != nullptr) refusal->note(outcome, s.args().size());
        return outcome.refusal == nullptr;
    } else {
        decltype(auto) result = callWith<IsMethod, FnTag>(s.nativeThisObject(), locals, std::make_index_sequence<arity>());
        return convertResult<Module, ResultConv, std::remove_cv_t<std::remove_reference_t<Result>>>(result, &s.rval());
    }
}

// A module whose objects may lack their native object (a construction that failed) says
// `static constexpr bool quietWithoutNative = true;`: its methods and accessors then do
// nothing on such a receiver, write nothing and answer undefined.
template <typename Module, typename = void>
struct QuietWithoutNative : std::false_type {};
template <typename Module>
struct QuietWithoutNative<Module, std::void_t<decltype(Module::quietWithoutNative)>>
    : std::bool_constant<Module::quietWithoutNative> {};

template <typename Module>
KITE_ROW_INLINE bool skipsWithoutNative(bool isMethod, se::State& s) {
    return QuietWithoutNative<Module>::value && isMethod && s.nativeThisObject() == nullptr;
}

template <typename Module>
KITE_ROW_INLINE bool refusesNativeThis(bool isMethod, se::State& s) {
    return isMethod && Module::style->checksNativeThis && s.nativeThisObject() == nullptr;
}

template <size_t Min, typename... D>
KITE_ROW_INLINE bool acceptsCount(const Defaults<Min, D...>&, size_t argc, size_t arity) {
    return argc >= Min && argc <= arity;
}

template <size_t Min, typename... D, typename Locals, size_t... I, typename ArgConvs>
KITE_ROW_INLINE bool convertGivenFor(const Defaults<Min, D...>& form, const se::ValueArray& args, Locals& locals,
                                     Refusal* refusal, std::index_sequence<I...> indices, ArgConvs*) {
    return convertGiven<ArgConvs, Min>(args, locals, form.values, refusal, indices);
}

// A failed conversion or operation: its own text, or "Error processing arguments".
template <typename SiteFn>
void reportRefusal(const Refusal& refusal, const SiteFn& site) {
    if (refusal.text == nullptr) {
        site().reportBadArguments();
    } else if (refusal.report == Outcome::Report::ErrorLine) {
        site().reportErrorLine(refusal.text);
    } else if (refusal.report == Outcome::Report::WrongCount) {
        site().reportWrongCountExpecting(refusal.argc, refusal.text);
    } else if (refusal.report == Outcome::Report::Precondition) {
        site().reportPrecondition(refusal.text);
    } else if (refusal.report == Outcome::Report::Unreported) {
        return;
    } else {
        site().reportRefusal(refusal.text);
    }
}

// A row whose operation reads the call state itself.
template <bool IsMethod, typename FnTag, typename SiteFn>
KITE_ROW_INLINE bool runCallStateRow(se::State& s, const SiteFn& site) {
    using Op = Operation<std::remove_cv_t<decltype(FnTag::value)>, IsMethod>;
    if constexpr (std::is_void<typename Op::Result>::value) {
        Op::call(FnTag::value, s.nativeThisObject(), s);
        return true;
    } else {
        const Outcome outcome = Op::call(FnTag::value, s.nativeThisObject(), s);
        if (outcome.refusal == nullptr) return true;
        Refusal refusal;
        refusal.note(outcome, s.args().size());
        reportRefusal(refusal, site);
        return false;
    }
}

// A method or static function with an exact count or trailing defaults.
// site() makes the WrapperSite the messages name, only when one is written.
template <typename Module, bool IsMethod, typename FnTag, typename Row, typename SiteFn>
KITE_ROW_INLINE bool runConvertedRow(const Row& row, se::State& s, const SiteFn& site);

template <typename Module, bool IsMethod, typename FnTag, typename Row, typename SiteFn>
KITE_ROW_INLINE bool runOperationRow(const Row& row, se::State& s, const SiteFn& site) {
    if (refusesNativeThis<Module>(IsMethod, s)) {
        site().reportInvalidNativeObject();
        return false;
    }
    if constexpr (TakesCallState<typename Operation<typename Row::Fn, IsMethod>::Params>::value) {
        return runCallStateRow<IsMethod, FnTag>(s, site);
    } else {
        return runConvertedRow<Module, IsMethod, FnTag>(row, s, site);
    }
}

template <typename Module, bool IsMethod, typename FnTag, typename Row, typename SiteFn>
KITE_ROW_INLINE bool runConvertedRow(const Row& row, se::State& s, const SiteFn& site) {
    using Op = Operation<typename Row::Fn, IsMethod>;
    using Locals = typename LocalsOf<typename Op::Params>::type;
    using Form = typename Row::CountForm;
    constexpr size_t arity = std::tuple_size<typename Op::Params>::value;
    const se::ValueArray& args = s.args();
    Locals locals{};
    Refusal refusal;
    bool ok = true;
    if constexpr (std::is_same<Form, Exact>::value) {
        if (args.size() != arity) {
            site().reportWrongCount(args.size(), arity);
            return false;
        }
        ok = convertAll<typename Row::Args>(args, locals, &refusal, std::make_index_sequence<arity>());
    } else if constexpr (std::is_same<Form, AnyCount>::value) {
        static_assert(arity == 0, "only operations without parameters ignore their arguments");
    } else {
        if (!acceptsCount(row.form, args.size(), arity)) {
            site().reportWrongCount(args.size(), arity);
            return false;
        }
        ok = convertGivenFor(row.form, args, locals, &refusal, std::make_index_sequence<arity>(),
                             (typename Row::Args*)nullptr);
    }
    if (!ok) {
        reportRefusal(refusal, site);
        return false;
    }
    if (!callAndConvert<Module, IsMethod, FnTag, typename Row::ResultConversion>(s, locals, &refusal)) {
        reportRefusal(refusal, site);
        return false;
    }
    return true;
}

// Tries one overload form; true once a form was called (then *status holds its outcome).
template <typename Module, bool IsMethod, typename FnTag, typename Form>
KITE_ROW_INLINE bool tryOverloadForm(const Form&, se::State& s, bool* status) {
    using Op = Operation<typename Form::Fn, IsMethod>;
    using Locals = typename LocalsOf<typename Op::Params>::type;
    constexpr size_t arity = std::tuple_size<typename Op::Params>::value;
    if (s.args().size() != arity) return false;
    Locals locals{};
    if (!convertUntilFailure<typename Form::Args>(s.args(), locals, std::make_index_sequence<arity>())) return false;
    *status = callAndConvert<Module, IsMethod, FnTag, typename Form::ResultConversion>(s, locals, nullptr);
    return true;
}

// FormFn<K>::value is form K's native operation as a constant.
template <typename Module, bool IsMethod, template <size_t> class FormFn, typename SiteFn, size_t... K,
          typename... Forms>
KITE_ROW_INLINE bool runOverloadRow(const OverloadRow<Forms...>& row, se::State& s, const SiteFn& site,
                                    std::index_sequence<K...>) {
    if (refusesNativeThis<Module>(IsMethod, s)) {
        site().reportInvalidNativeObject();
        return false;
    }
    bool status = true;
    const bool called = (tryOverloadForm<Module, IsMethod, FormFn<K>>(std::get<K>(row.forms), s, &status) || ...);
    if (!called) {
        site().reportWrongOverloadCount(s.args().size());
        return false;
    }
    if (!status) site().reportBadArguments();
    return status;
}

}  // namespace bindings
}  // namespace kite
