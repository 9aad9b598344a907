// kite-dragonbones tobinary: the committed binary twins are what the converter writes, and
// what it refuses it reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/BinaryExporter.h"

namespace dragonBones {
namespace {

TEST(BinaryExportTest, WritesTheCommittedTwins) {
    std::istringstream lines(readFixture("fixtures/binaries.txt"));
    int twins = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string json, binary;
        words >> json >> binary;
        SCOPED_TRACE(json);
        std::string bytes, error;
        ASSERT_TRUE(BinaryExporter::convert(readFixture("fixtures/" + json), bytes, error)) << error;
        // Blocks are typed arrays over the file, so the header must end on four bytes.
        ASSERT_GE(bytes.size(), 12u);
        uint32_t headerLength = 0;
        for (int i = 3; i >= 0; --i) headerLength = headerLength << 8 | static_cast<unsigned char>(bytes[8 + i]);
        EXPECT_EQ((12 + headerLength) % 4, 0u);
        EXPECT_TRUE(bytes == readFixture("fixtures/" + binary)) << binary << " differs from what tobinary writes";
        ++twins;
    }
    EXPECT_GE(twins, 10);
}

TEST(BinaryExportTest, RefusesWhatItCannotRead) {
    const std::string cases[] = {"", "not json", "[1, 2]", R"({"version": "5.5", "armature": [{"name": ""}]})"};
    for (const std::string& json : cases) {
        SCOPED_TRACE(json);
        std::string bytes = "untouched", error;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(BinaryExporter::convert(json, bytes, error));
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace dragonBones
