/*
 * Compares two texts line by line and word by word, as numbers where both words parse whole and as
 * strings otherwise. The amount of space between words does not matter. A failing ASSERT returns
 * from the function at the first difference, but the calling test goes on.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace dragonBones {

// Words equal, numbers within the tolerance; the first difference is reported.
inline void expectSameText(const std::string& actual, const std::string& expected, double tolerance) {
    std::istringstream a(actual), e(expected);
    std::string lineA, lineE;
    int lineNumber = 0;
    while (true) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        ++lineNumber;
        ASSERT_EQ(moreA, moreE) << "line " << lineNumber << ": " << (moreA ? lineA : lineE);
        if (!moreA) return;
        std::istringstream wordsA(lineA), wordsE(lineE);
        std::string wordA, wordE;
        while (wordsE >> wordE) {
            ASSERT_TRUE(static_cast<bool>(wordsA >> wordA)) << "line " << lineNumber << ": " << lineA;
            char* endA = nullptr;
            char* endE = nullptr;
            const double numberA = std::strtod(wordA.c_str(), &endA);
            const double numberE = std::strtod(wordE.c_str(), &endE);
            // With a tolerance of 1e-4, 1.00001 matches 1, while bone_1 must match exactly. The
            // word nan parses as a number and is near nothing, not even another nan.
            if (*endA == '\0' && *endE == '\0' && endE != wordE.c_str()) {
                ASSERT_NEAR(numberA, numberE, tolerance) << "line " << lineNumber << "\n ours: " << lineA
                                                         << "\npeer: " << lineE;
            } else {
                ASSERT_EQ(wordA, wordE) << "line " << lineNumber;
            }
        }
        // The loop follows the expected words, so surplus actual words are caught only here.
        ASSERT_FALSE(static_cast<bool>(wordsA >> wordA)) << "line " << lineNumber << ": " << lineA;
    }
}

}  // namespace dragonBones
