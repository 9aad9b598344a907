// The corpus of generated and hand-made skeletons, as JSON and as binary twins: the rows of
// fixtures/corpus.txt (every animation, a cross-fade, a second track at alpha 0.5, and where
// keys sit on sampled frames the first animation at alpha 0.5 and mixing out to empty) compared
// at frames 0, 1, 10, 29 and 59 with the reference runtime's compressed output, which
// tools/spine-peer/make-expected.sh writes. Bones it poses wrongly (path chains) are left
// out; SpinePose.PathChainBonesLieAlongTheirPath checks those. Prints per skeleton file
// whether it loads, how many rows match and the largest difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/ZipUtils.h"
#include "tests/spine/runtime/DumpComparison.h"
#include "tools/spine/SkeletonFiles.h"
#include "tools/spine/SkeletonPlay.h"

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, '|')) fields.push_back(field);
    if (!line.empty() && line.back() == '|') fields.push_back("");
    return fields;
}

// The lines after a sampled frame's "frame" line, up to the next one, less the bones named.
std::string sampled(const std::string& text, const std::set<std::string>& faultyBones) {
    std::istringstream lines(text);
    std::string kept;
    bool keep = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("frame ", 0) == 0) {
            int frame = std::atoi(line.c_str() + 6);
            keep = frame == 0 || frame == 1 || frame == 10 || frame == 29 || frame == 59;
        }
        if (!keep) continue;
        if (line.rfind("b ", 0) == 0 && faultyBones.count(line.substr(2, line.find(' ', 2) - 2))) continue;
        kept += line + "\n";
    }
    return kept;
}

std::map<int, std::string> referenceRows(const std::string& file) {
    const std::string packed = readBytes("expected/corpus/" + file + ".txt.gz");
    unsigned char* text = nullptr;
    int64_t length = kite::ZipUtils::inflateMemory(reinterpret_cast<const unsigned char*>(packed.data()),
                                                   (int64_t)packed.size(), &text);
    std::istringstream lines(std::string(reinterpret_cast<char*>(text), (size_t)std::max<int64_t>(length, 0)));
    std::free(text);
    std::map<int, std::string> rows;
    int row = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("row ", 0) == 0) row = std::atoi(line.c_str() + 4);
        else rows[row] += line + "\n";
    }
    return rows;
}

struct FileReport {
    bool loads = true;
    int rows = 0, matching = 0;
    double largest = 0;
};

TEST(SpineCorpus, EverySkeletonPlaysAsTheReferenceRuntimeAtSampledFrames) {
    std::istringstream list(readBytes("fixtures/corpus.txt"));
    std::map<std::string, FileReport> reports;
    std::map<std::string, std::map<int, std::string>> reference;
    int row = 0;
    for (std::string line; std::getline(list, line);) {
        ++row;
        SCOPED_TRACE(line);
        std::vector<std::string> fields = fieldsOf(line);
        ASSERT_EQ(5u, fields.size());
        const std::string& file = fields[0];
        FileReport& report = reports[file];
        if (!reference.count(file)) reference[file] = referenceRows(file);
        ++report.rows;
        kite::spinetool::SkeletonFiles files;
        if (!files.load("fixtures/" + file, "fixtures/" + fields[1] + ".atlas")) {
            report.loads = false;
            ADD_FAILURE() << files.error();
            continue;
        }
        std::string ours, error;
        ASSERT_TRUE(kite::spinetool::runPlay(*files.data(), fields[2], std::stoi(fields[3]), ours, error)) << error;
        std::set<std::string> faults;
        std::istringstream indexes(fields[4]);
        for (std::string index; std::getline(indexes, index, ',');) faults.insert(index);
        const std::string expected = sampled(reference[file][row], faults);
        ASSERT_FALSE(expected.empty());
        const std::string difference = kite::test::firstDumpDifference(sampled(ours, faults), expected, 1e-3, &report.largest);
        if (difference.empty()) ++report.matching;
        else ADD_FAILURE() << difference;
    }
    for (const auto& entry : reports) {
        std::printf("corpus %s: loads %s, poses match %d/%d, max error %.3g\n", entry.first.c_str(),
                    entry.second.loads ? "yes" : "no", entry.second.matching, entry.second.rows, entry.second.largest);
    }
    EXPECT_GE(reports.size(), 11u);
}

}  // namespace
