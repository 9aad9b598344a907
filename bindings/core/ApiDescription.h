/*
 * Turns the compile-time types of table rows into the strings the catalog holds. memberOf picks
 * the member kind; for functions formOf takes parameter and result types from Operation, and
 * convertedValueOf starts from scriptValueOf's answer and lets the conversion override it. Native
 * class pointers keep only a mangled name, which ApiCatalog::scriptClassOf can resolve later, so
 * classes may be registered in any order.
 */
#pragma once

// The catalog entries of table rows (ApiCatalog): script types and conversion names read
// off the native operations' signatures and the conversions the rows name, so the
// reference and the declarations say what the callbacks do.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bindings/core/ApiCatalog.h"
#include "bindings/core/BindingRows.h"
#include "bindings/core/ScriptTypeOf.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {
namespace api {

// "std::vector<float, std::allocator<float> >" as written in source: "std::vector<float>".
inline std::string withoutDefaultArguments(std::string name) {
    // Must be replaced before the allocator loop runs: that loop would cut the allocator out of
    // this text, and it would no longer be found.
    const std::string text = "basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (size_t at = name.find(text); at != std::string::npos; at = name.find(text)) name.replace(at, text.size(), "string");
    const std::string allocator = ", std::allocator<";
    for (size_t at = name.find(allocator); at != std::string::npos; at = name.find(allocator)) {
        // Counts angle brackets to find the allocator's own closing one, so nested templates go as
        // a whole. In "std::vector<float, std::allocator<float> >" the cut runs from the comma
        // through the space after the inner ">".
        size_t end = at + allocator.size();
        for (int depth = 1; end < name.size() && depth > 0; ++end) depth += name[end] == '<' ? 1 : name[end] == '>' ? -1 : 0;
        while (end < name.size() && name[end] == ' ') ++end;
        name.erase(at, end - at);
        if (at > 0 && name[at - 1] == ' ') name.erase(at - 1, 1);
    }
    return name;
}

// A type's name as the compiler spells it in source, without the namespaces of the frame.
template <typename T>
std::string readableName() {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the free deleter; if it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    for (const std::string frame : {"kite::bindings::", "std::__cxx11::"}) {
        for (size_t at = name.find(frame); at != std::string::npos; at = name.find(frame)) name.erase(at, frame.size());
    }
    return withoutDefaultArguments(name);
}

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// The script type of a native type, in declaration syntax.
template <typename P>
ApiCatalog::Value scriptValueOf() {
    using T = std::remove_cv_t<std::remove_reference_t<P>>;
    // The first matching branch wins, so their order matters: bool is arithmetic too and would
    // become "number", and se::Object* is also a class pointer and would become "any" with a bound
    // type.
    ApiCatalog::Value value;
    if constexpr (std::is_void<T>::value) {
        value.scriptType = "void";
    } else if constexpr (std::is_same<T, bool>::value) {
        value.scriptType = "boolean";
    } else if constexpr (std::is_arithmetic<T>::value || std::is_enum<T>::value) {
        value.scriptType = "number";
    } else if constexpr (std::is_same<T, std::string>::value || std::is_same<T, const char*>::value ||
                         std::is_same<T, char*>::value) {
        value.scriptType = "string";
    } else if constexpr (HasScriptTypeOf<T>::value) {
        value.scriptType = ScriptTypeOf<T>::name;
    } else if constexpr (std::is_same<T, se::Object*>::value) {
        value.scriptType = "object";
    } else if constexpr (std::is_pointer<T>::value && std::is_class<std::remove_pointer_t<T>>::value) {
        value.scriptType = "any";
        // typeid needs the complete class, so a forward declaration is not enough where a row
        // names a pointer to it.
        value.boundType = typeid(std::remove_cv_t<std::remove_pointer_t<T>>).name();
    } else if constexpr (IsVector<T>::value) {
        // Nested vectors recurse: std::vector<std::vector<float>> gives "number[][]". Only the
        // element's script type is taken, so a vector of class pointers gives "any[]" with an
        // empty boundType.
        const std::string element = scriptValueOf<typename T::value_type>().scriptType;
        value.scriptType = element == "any" ? "any[]" : element + "[]";
    } else {
        value.scriptType = "any";
    }
    return value;
}

template <typename Conv, typename P>
ApiCatalog::Value convertedValueOf() {
    ApiCatalog::Value value = scriptValueOf<P>();
    using T = std::remove_cv_t<std::remove_reference_t<P>>;
    if constexpr (HasConversionScriptType<Conv>::value) {
        value.scriptType = Conv::scriptType;
        // The conversion has spelled out the script type itself, so the native class behind the
        // pointer must not be resolved in its place.
        value.boundType.clear();
    }
    if constexpr (!std::is_void<T>::value) {
        // Std stands for the native type's standard conversion, so the type's own name is
        // recorded: a const std::string& parameter gives "string".
        value.conversion = std::is_same<Conv, Std>::value ? readableName<T>() : readableName<Conv>();
    }
    return value;
}

template <typename ArgConvs, typename Params, size_t... I>
std::vector<ApiCatalog::Value> argumentsOf(std::index_sequence<I...>) {
    return {convertedValueOf<ConvAt<I, ArgConvs>, std::tuple_element_t<I, Params>>()...};
}

// Count forms other than Defaults require every parameter. Defaults<1, ...> on a three-parameter
// function lists three arguments with required = 1.
template <typename Form>
struct RequiredCount {
    static size_t of(size_t arity) { return arity; }
};
template <size_t Min, typename... D>
struct RequiredCount<Defaults<Min, D...>> {
    static size_t of(size_t) { return Min; }
};

// The one form of an operation with its count form, argument and result conversions.
template <typename F, bool IsMethod, typename ArgConvs, typename ResultConv, typename CountForm>
ApiCatalog::Form formOf() {
    using Op = Operation<F, IsMethod>;
    using Params = typename Op::Params;
    ApiCatalog::Form form;
    if constexpr (TakesCallState<Params>::value || std::is_same<CountForm, AnyCount>::value) {
        form.anyArguments = true;
        // A function that takes the call state is recorded as returning "any", whatever its native
        // result; with AnyCount alone the result's script type is kept, but not its conversion or
        // boundType.
        form.result.scriptType = TakesCallState<Params>::value ? "any" : convertedValueOf<ResultConv, typename Op::Result>().scriptType;
        return form;
    } else {
        constexpr size_t arity = std::tuple_size<Params>::value;
        form.arguments = argumentsOf<ArgConvs, Params>(std::make_index_sequence<arity>());
        form.required = RequiredCount<CountForm>::of(arity);
        form.result = convertedValueOf<ResultConv, typename Op::Result>();
        return form;
    }
}

template <bool IsMethod, typename Form>
ApiCatalog::Form overloadFormOf() {
    // Exact makes required equal to the overload's own parameter count.
    return formOf<typename Form::Fn, IsMethod, typename Form::Args, typename Form::ResultConversion, Exact>();
}

// The pointer only lets the compiler deduce Forms; it is never read, and memberOf passes null.
template <bool IsMethod, typename... Forms>
std::vector<ApiCatalog::Form> overloadFormsOf(const std::tuple<Forms...>*) {
    return {overloadFormOf<IsMethod, Forms>()...};
}

template <typename Row>
ApiCatalog::Member memberOf(const Row& row) {
    ApiCatalog::Member member;
    if constexpr (Row::kind == RowKind::ScriptCtor) {
        member.kind = ApiCatalog::MemberKind::ScriptCtor;
        member.name = "ctor";
    } else if constexpr (Row::kind == RowKind::Constant) {
        member.kind = ApiCatalog::MemberKind::Constant;
        member.name = row.scriptName;
        member.value = row.value;
    } else if constexpr (Row::kind == RowKind::Property) {
        member.kind = ApiCatalog::MemberKind::Property;
        member.name = row.scriptName;
        // A missing accessor is told by its type, std::nullptr_t, not by its value, so this is
        // settled at compile time.
        member.readable = !std::is_null_pointer<typename Row::Getter>::value;
        member.writable = !std::is_null_pointer<typename Row::Setter>::value;
        // With both accessors the getter decides the type; a write-only property takes it from the
        // setter's first parameter.
        if constexpr (!std::is_null_pointer<typename Row::Getter>::value) {
            using Get = Operation<typename Row::Getter, true>;
            member.type = convertedValueOf<typename Row::GetConversion, typename Get::Result>();
        } else if constexpr (!std::is_null_pointer<typename Row::Setter>::value) {
            using Set = Operation<typename Row::Setter, true>;
            member.type = convertedValueOf<typename Row::SetConversion, std::tuple_element_t<0, typename Set::Params>>();
        }
    } else {
        constexpr bool isMethod = Row::kind == RowKind::Method;
        member.kind = isMethod ? ApiCatalog::MemberKind::Method : ApiCatalog::MemberKind::Static;
        member.name = row.scriptName;
        if constexpr (IsOverloadRow<Row>::value) {
            member.forms = overloadFormsOf<isMethod>(static_cast<const decltype(row.forms)*>(nullptr));
        } else {
            member.forms.push_back(formOf<typename Row::Fn, isMethod, typename Row::Args, typename Row::ResultConversion,
                                          typename Row::CountForm>());
        }
    }
    return member;
}

template <typename Rows, size_t... I>
std::vector<ApiCatalog::Member> membersOf(const Rows& rows, std::index_sequence<I...>) {
    // Each row has its own type, so the tuple is expanded by index rather than looped over;
    // members keep the table's order.
    return {memberOf(std::get<I>(rows))...};
}

}  // namespace api
}  // namespace bindings
}  // namespace kite
