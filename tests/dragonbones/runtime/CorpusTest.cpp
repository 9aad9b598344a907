// The corpus of real editor exports: the rows of fixtures/corpus.txt (every animation of
// every armature, a cross-fade and a layer at weight 0.5) compared at frames 0, 1, 10, 29 and
// 59 with the oracle's compressed output, which tools/dragonbones-peer/write-expected.sh
// writes. Events are left out (the oracle reports no loop or completion for some states
// started at their end). Prints per export whether it loads, how many rows match and the
// largest difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dragonbones/runtime/armature/Armature.h"
#include "foundation/files/ZipUtils.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/PlayScript.h"
#include "tools/dragonbones/PoseWriter.h"

namespace dragonBones {
namespace {

// These five frames decide what gets compared, and both sides pass through the same filter, so
// changing the list needs no new oracle output as long as that output holds the added frames.
bool isSampledFrame(int frame) {
    return frame == 0 || frame == 1 || frame == 10 || frame == 29 || frame == 59;
}

// The sampled frames of a play's text without events.
std::string sampled(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    // Starts false, so anything before the first "frame " line is dropped.
    bool keep = false;
    for (std::string line; std::getline(lines, line);) {
        // Skips the six characters of "frame ", so "frame 10" gives 10 and keeps every line, this
        // one included, up to the next frame line; "frame 11" turns keeping off again.
        if (line.rfind("frame ", 0) == 0) keep = isSampledFrame(std::atoi(line.c_str() + 6));
        if (!keep || line.rfind("event ", 0) == 0) continue;
        kept += line + "\n";
    }
    return kept;
}

// The oracle's sections of one export, by row number.
std::map<int, std::string> oracleRows(const std::string& exportName) {
    const std::string packed = readFixture("expected/corpus/" + exportName + ".txt.gz");
    unsigned char* text = nullptr;
    const int64_t length = kite::ZipUtils::inflateMemory(reinterpret_cast<const unsigned char*>(packed.data()),
                                                         static_cast<int64_t>(packed.size()), &text);
    std::map<int, std::string> rows;
    // The text is copied into the stream before the buffer is freed. A negative length becomes 0
    // here, since cast to size_t it would ask for a huge string.
    std::istringstream lines(std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(std::max<int64_t>(length, 0))));
    std::free(text);
    int row = 0;
    for (std::string line; std::getline(lines, line);) {
        // A "row 12" line sends the lines after it to rows[12] and is not stored itself. Lines
        // ahead of the first such line land in row 0, which the test never asks for, as it counts
        // from 1.
        if (line.rfind("row ", 0) == 0) row = std::atoi(line.c_str() + 4);
        else rows[row] += line + "\n";
    }
    return rows;
}

// Words equal and numbers within the tolerance, line by line; the largest difference seen.
bool sameText(const std::string& ours, const std::string& oracle, double tolerance, double& largest,
              std::string& firstDifference) {
    std::istringstream a(ours), e(oracle);
    std::string lineA, lineE;
    bool same = true;
    while (true) {
        // Both streams are read before either result is tested, so a text that ends early is told
        // apart from two that end together. Only the latter can return true.
        const bool moreA = static_cast<bool>(std::getline(a, lineA)), moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA || !moreE) {
            if (moreA != moreE && firstDifference.empty()) firstDifference = "length differs at: " + (moreA ? lineA : lineE);
            return same && moreA == moreE;
        }
        std::istringstream wordsA(lineA), wordsE(lineE);
        std::string wordA, wordE;
        bool lineSame = true;
        while (wordsE >> wordE) {
            // Our line has run out of words while the oracle's has not; the opposite case, extra
            // words on our side, is caught after the loop.
            if (!(wordsA >> wordA)) {
                lineSame = false;
                break;
            }
            char *endA = nullptr, *endE = nullptr;
            const double numberA = std::strtod(wordA.c_str(), &endA), numberE = std::strtod(wordE.c_str(), &endE);
            // Two words are compared as numbers only if strtod consumes both to the end. So 0.5
            // against 0.5004 passes at a tolerance of 0.001, while a name must match exactly.
            if (*endA == '\0' && *endE == '\0' && endE != wordE.c_str()) {
                // Updated before the tolerance is applied, so the report also shows how far off a
                // failing row is. A NaN leaves it unchanged, as std::max then keeps its first
                // argument, but fails the comparison below.
                largest = std::max(largest, std::fabs(numberA - numberE));
                lineSame = lineSame && std::fabs(numberA - numberE) <= tolerance;
            } else {
                lineSame = lineSame && wordA == wordE;
            }
        }
        lineSame = lineSame && !(wordsA >> wordA);
        if (!lineSame && firstDifference.empty()) firstDifference = "ours: " + lineA + "\npeer: " + lineE;
        same = same && lineSame;
    }
}

// Totals over all rows of one export. One row that does not load sets loads to false for good.
struct ExportReport {
    bool loads = true;
    int rows = 0, matching = 0;
    double largest = 0;
};

TEST(CorpusTest, EveryExportPlaysAsTheOracleAtSampledFrames) {
    std::istringstream lines(readFixture("fixtures/corpus.txt"));
    std::map<std::string, ExportReport> reports;
    std::map<std::string, std::map<int, std::string>> oracle;
    // Counts every line of corpus.txt from 1 and is the key into the oracle's rows, so inserting
    // or moving a line there calls for the expected files to be written again.
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        SCOPED_TRACE(line);
        const auto bar = line.find('|');
        ASSERT_NE(bar, std::string::npos);
        std::istringstream head(line.substr(0, bar));
        std::string skeleton, armatureName;
        int frames = 0;
        head >> skeleton >> armatureName >> frames;
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        const std::string exportName = skeleton.substr(skeleton.rfind('/') + 1);
        ExportReport& report = reports[exportName];
        // An export's oracle text is inflated once, at its first row, and kept for the others.
        if (!oracle.count(exportName)) oracle[exportName] = oracleRows(exportName);
        ++report.rows;
        HeadlessFactory factory;
        Armature* armature = factory.loadDragonBonesFile(fixturePath("fixtures/" + skeleton), "data")
                                 ? factory.buildArmature(armatureName, "data")
                                 : nullptr;
        if (!armature) {
            // The row stays counted in rows but not in matching, and the loop goes on so that the
            // other exports are still reported.
            report.loads = false;
            ADD_FAILURE() << "does not load";
            continue;
        }
        PoseWriter::dropPendingActions(*armature, true);
        // Steps over the bar and the one space after it.
        const PlayScript script(line.substr(bar + 2));
        ASSERT_TRUE(script.isValid());
        const std::string ours = sampled(script.run(factory, *armature, frames));
        const std::string expected = sampled(oracle[exportName][lineNumber]);
        // Indexing a missing row yields an empty string. Without this check two empty texts would
        // compare equal and the row would count as a match.
        ASSERT_FALSE(expected.empty());
        std::string difference;
        if (sameText(ours, expected, 1e-3, report.largest, difference)) ++report.matching;
        else ADD_FAILURE() << difference;
        armature->returnToPool();
    }
    for (const auto& entry : reports) {
        std::printf("corpus %s: loads %s, poses match %d/%d, max error %.3g\n", entry.first.c_str(),
                    entry.second.loads ? "yes" : "no", entry.second.matching, entry.second.rows, entry.second.largest);
    }
    // Keeps a missing or shortened corpus.txt from passing with little or nothing compared.
    EXPECT_GE(reports.size(), 7u);
}

}  // namespace
}  // namespace dragonBones
