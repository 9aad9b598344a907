#pragma once

#include <cstdio>

// The failure lines of native functions. A precondition failure writes its frame and
// then the message with no line end; the wrapper's "Failed to invoke" line follows. Both
// name `kMessageSource`, the source path of the binding's module, which every file that
// reports declares.

#define SE_PRECONDITION2(condition, returnValue, ...)                                                          \
    do {                                                                                                        \
        if (!(condition)) {                                                                                     \
            fprintf(stderr, "jsb: ERROR: File %s: Line: %d, Function: %s\n", kMessageSource, __LINE__, __FUNCTION__); \
            fprintf(stderr, __VA_ARGS__);                                                                       \
            fflush(stderr);                                                                                     \
            return returnValue;                                                                                 \
        }                                                                                                       \
    } while (0)

// "[ERROR] (file, line): " and the message with a line end.
#define SE_REPORT_ERROR(format, ...)                                                              \
    do {                                                                                          \
        fprintf(stderr, "[ERROR] (%s, %d): " format "\n", kMessageSource, __LINE__, ##__VA_ARGS__);     \
        fflush(stderr);                                                                           \
    } while (0)

// The wrong-argument-count line for a method that takes exactly `expected` arguments.
#define SE_REPORT_WRONG_ARGC(argc, expected) \
    SE_REPORT_ERROR("wrong number of arguments: %d, was expecting %d", static_cast<int>(argc), static_cast<int>(expected))

// The same line for a method that takes a range of counts, named as text (">=2").
#define SE_REPORT_WRONG_ARGC_RANGE(argc, expectedText) \
    SE_REPORT_ERROR("wrong number of arguments: %d, was expecting %s", static_cast<int>(argc), expectedText)
