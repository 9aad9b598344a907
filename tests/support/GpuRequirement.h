#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// A check that needs a GPU feature (a GL context, a compressed format the driver samples).
// On a developer's machine without it the check is skipped; in CI (CI set) every machine
// is meant to have it, so its absence fails the check instead of passing it silently.
#define KITE_REQUIRE_GPU(available, why)        \
    do {                                        \
        if (!(available)) {                     \
            if (std::getenv("CI") != nullptr) { \
                GTEST_FAIL() << why;            \
            } else {                            \
                GTEST_SKIP() << why;            \
            }                                   \
        }                                       \
    } while (false)
