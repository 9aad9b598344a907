#pragma once

// Definitions of a library's functions that hand each call to the library's own, for a
// library opened on first use instead of linked. `library` names a function without
// arguments that gives the host::SystemLibrary; without the library a function returns
// `failure`, or does nothing.

// The library's own `name`, looked up on the first call of each.
#define KITE_FORWARDED_REAL(library, name)                                                  \
    ([] {                                                                                   \
        static const auto real = reinterpret_cast<decltype(&name)>(library().function(#name)); \
        return real;                                                                        \
    }())

#define KITE_FORWARD_TO(library, visibility, result, name, failure, parameters, arguments) \
    visibility result name parameters {                                                   \
        const auto real = KITE_FORWARDED_REAL(library, name);                             \
        return real != nullptr ? real arguments : failure;                                \
    }

#define KITE_FORWARD_VOID_TO(library, visibility, name, parameters, arguments) \
    visibility void name parameters {                                         \
        const auto real = KITE_FORWARDED_REAL(library, name);                 \
        if (real != nullptr) real arguments;                                  \
    }
