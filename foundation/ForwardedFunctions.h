#pragma once

// Definitions of a library's functions that hand each call to the library's own, for a
// library opened on first use instead of linked. `library` names a function without
// arguments that gives the kite::SystemLibrary; without the library a function returns
// `failure`, or does nothing.

// In the player these stay its own; where the engine's libraries are shared objects (the
// sanitizer builds define KITE_SHARED_ENGINE_LIBRARIES for these files), the libraries
// above the one that defines them call them too.
#ifdef KITE_SHARED_ENGINE_LIBRARIES
#define KITE_FORWARDED_VISIBILITY __attribute__((visibility("default")))
#else
#define KITE_FORWARDED_VISIBILITY __attribute__((visibility("hidden")))
#endif

// The library's own `name`, looked up on the first call of each.
#define KITE_FORWARDED_REAL(library, name)                                                     \
    ([] {                                                                                      \
        static const auto real = reinterpret_cast<decltype(&name)>(library().function(#name)); \
        return real;                                                                           \
    }())

#define KITE_FORWARD_TO(library, visibility, result, name, failure, parameters, arguments) \
    visibility result name parameters {                                                    \
        const auto real = KITE_FORWARDED_REAL(library, name);                              \
        return real != nullptr ? real arguments : failure;                                 \
    }

#define KITE_FORWARD_VOID_TO(library, visibility, name, parameters, arguments) \
    visibility void name parameters {                                          \
        const auto real = KITE_FORWARDED_REAL(library, name);                  \
        if (real != nullptr) real arguments;                                   \
    }

// The same with KITE_FORWARDED_VISIBILITY.
#define KITE_FORWARD(library, result, name, failure, parameters, arguments) \
    KITE_FORWARD_TO(library, KITE_FORWARDED_VISIBILITY, result, name, failure, parameters, arguments)
#define KITE_FORWARD_VOID(library, name, parameters, arguments) \
    KITE_FORWARD_VOID_TO(library, KITE_FORWARDED_VISIBILITY, name, parameters, arguments)

// `accessor`, a function without arguments that gives the library `fileName`, opened on its
// first call; `loss` says in the log line what goes without it.
#define KITE_SYSTEM_LIBRARY(accessor, fileName, loss)       \
    kite::SystemLibrary& accessor() {                       \
        static kite::SystemLibrary library(fileName, loss); \
        return library;                                     \
    }
