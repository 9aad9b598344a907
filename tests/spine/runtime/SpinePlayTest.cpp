/*
 * Plays each listed animation sequence and compares the resulting dump with a stored one. Both
 * dumps go through the same filter, which drops the bones named in the row and collects the
 * events. Events must then agree as exact text, while the remaining lines are compared with a
 * numeric tolerance.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/spine/runtime/DumpComparison.h"
#include "tools/spine/SkeletonFiles.h"
#include "tools/spine/SkeletonPlay.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    // getline yields no empty last part: "a|b|" would give two parts instead of three. This adds
    // it back, so a row whose last field is empty still has its full count.
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// Drops the bone records the reference runtime poses wrongly (see poses.txt), and splits
// the event log off so it can be held to exact agreement.
std::string filtered(const std::string& dump, const std::set<std::string>& faultyBones, std::string& events) {
    std::string kept, line;
    std::istringstream stream(dump);
    while (std::getline(stream, line)) {
        // The second word of a bone line is matched as text against the row's list, so "1" doesn't
        // drop bone "12".
        if (line.compare(0, 2, "b ") == 0 && faultyBones.count(split(line, ' ')[1])) continue;
        if (line.compare(0, 6, "event ") == 0) {
            std::vector<std::string> words = split(line, ' ');
            events += words[1] + " " + words[2] + " " + words[3] + (words.size() > 4 ? " " + words[4] : "") + "\n";
        }
        // Event lines stay in the kept text too, so their place among the other lines is also
        // compared.
        kept += line + "\n";
    }
    return kept;
}

// Every sequence of fixtures/plays.txt, frame by frame: matrices within 1e-3 and the
// same events in the same order.
TEST(SpinePlay, EverySequenceEqualsTheReferenceRuntime) {
    std::istringstream list(readText("fixtures/plays.txt"));
    std::string line;
    int sequences = 0;
    while (std::getline(list, line)) {
        std::vector<std::string> fields = split(line, '|');
        ASSERT_EQ(6u, fields.size()) << line;
        SCOPED_TRACE(fields[0]);
        kite::spinetool::SkeletonFiles files;
        ASSERT_TRUE(files.load("fixtures/" + fields[1] + ".json", "fixtures/" + fields[2] + ".atlas")) << files.error();
        std::string ours, error;
        ASSERT_TRUE(kite::spinetool::runPlay(*files.data(), fields[3], std::stoi(fields[4]), ours, error)) << error;
        std::set<std::string> faults;
        // An empty last field splits into no parts, so no bone is left out.
        for (const std::string& index : split(fields[5], ',')) faults.insert(index);
        std::string expected = readText("expected/play-" + fields[0] + ".dump");
        ASSERT_FALSE(expected.empty());
        std::string ourEvents, expectedEvents;
        std::string a = filtered(ours, faults, ourEvents), b = filtered(expected, faults, expectedEvents);
        EXPECT_EQ(expectedEvents, ourEvents);
        EXPECT_EQ("", kite::test::firstDumpDifference(a, b, 1e-3));
        sequences++;
    }
    // Guards against a missing or shortened list, with which the loop would pass without checking
    // anything.
    EXPECT_GE(sequences, 6);
}

}  // namespace
