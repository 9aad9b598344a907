#pragma once

// The script type, in declaration syntax, of a native type the catalog's standard rules
// cannot tell (a runtime's own string class): specialised beside the type's conversion, so
// that the generated declarations say "string" where script passes text.

#include <type_traits>

namespace kite {
namespace bindings {

template <typename T, typename = void>
struct ScriptTypeOf {};

template <typename T, typename = void>
struct HasScriptTypeOf : std::false_type {};
template <typename T>
struct HasScriptTypeOf<T, std::void_t<decltype(ScriptTypeOf<T>::name)>> : std::true_type {};

// A conversion that reads or writes one script type whatever the native type names it by
// (a typed-array argument) says so with `static constexpr const char* scriptType`.
template <typename Conv, typename = void>
struct HasConversionScriptType : std::false_type {};
template <typename Conv>
struct HasConversionScriptType<Conv, std::void_t<decltype(Conv::scriptType)>> : std::true_type {};

}  // namespace bindings
}  // namespace kite
