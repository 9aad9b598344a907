/*
 * Checks reading one entry from a zip archive on disk into a buffer that the caller frees. Each
 * test builds archive bytes in memory, may damage them, writes them to the temporary folder and
 * reads them back through the file utilities. Failure has two signs that must agree: a null buffer
 * and a size of 0.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/foundation/files/FileUtilsFixture.h"
#include "tests/foundation/files/ZipFixture.h"

namespace kite::test {
namespace {

class ReadZipEntryTest : public FileUtilsTest {
protected:
    // Reads `entry` of an archive made of `zip`; "<null>" when the read failed.
    std::string readEntry(const std::string& zip, const std::string& entry, int64_t* size) {
        // Each call writes the archive again, so successive reads do not depend on one another.
        writeFile(temp / "archive.zip", zip);
        unsigned char* bytes = utils->readZipEntry(temp / "archive.zip", entry, size);
        if (bytes == nullptr) return "<null>";
        std::string contents(reinterpret_cast<char*>(bytes), static_cast<size_t>(*size));
        free(bytes);
        return contents;
    }

    // The long run of one letter deflates to very little, and the different ending shows whether
    // the output is complete to its last byte.
    const std::string text = std::string(5000, 'k') + "tail";
};

TEST_F(ReadZipEntryTest, ReadsStoredAndDeflatedEntries) {
    std::string zip = zipBytes({{"dir/deflated.txt", text, true}, {"stored.bin", "raw", false}, {"empty", "", true}});
    int64_t size = 0;
    EXPECT_EQ(readEntry(zip, "dir/deflated.txt", &size), text);
    EXPECT_EQ(size, static_cast<int64_t>(text.size()));
    EXPECT_EQ(readEntry(zip, "stored.bin", &size), "raw");
    // An empty entry is a success: the buffer is not null and only the size is 0, otherwise this
    // would read "<null>".
    EXPECT_EQ(readEntry(zip, "empty", &size), "");
    EXPECT_EQ(size, 0);
}

struct DamageCase {
    const char* label;
    bool deflated;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*damage)(std::string* zip);
};

class DamagedZipTest : public ReadZipEntryTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedZipTest, FailsWithSizeZero) {
    std::string zip = zipBytes({{"entry", text, GetParam().deflated}});
    GetParam().damage(&zip);
    // Starts at a value other than 0, so the check below proves that the failed read set it.
    int64_t size = 99;
    EXPECT_EQ(readEntry(zip, "entry", &size), "<null>");
    EXPECT_EQ(size, 0);
}

// A flipped byte in stored data breaks no structure, so only the checksum can reveal it. The text
// is 5004 bytes long, so a declared 9000 is too much whether one header says so or both do.
// Cutting the archive in half loses the directory records at its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedZipTest,
    ::testing::Values(
        DamageCase{"StoredByteFlipped", false, [](std::string* zip) { (*zip)[firstEntryDataOffset(*zip) + 10] ^= 0x55; }},
        DamageCase{"DeflatedStreamCorrupt", true,
                   [](std::string* zip) {
                       // In a deflate stream a first byte of 0xff selects the reserved block type,
                       // so decoding fails at once.
                       size_t data = firstEntryDataOffset(*zip);
                       for (size_t i = 0; i < 8; ++i) (*zip)[data + i] = char(0xff);
                   }},
        DamageCase{"DeclaresMoreThanItHolds", true,
                   [](std::string* zip) { declareUncompressedSizeEverywhere(zip, 9000); }},
        DamageCase{"HeadersDisagree", true, [](std::string* zip) { declareUncompressedSize(zip, 9000); }},
        DamageCase{"DeclaresAnAbsurdSize", true, [](std::string* zip) { declareUncompressedSize(zip, 0xF0000000u); }},
        DamageCase{"CutInHalf", true, [](std::string* zip) { zip->resize(zip->size() / 2); }},
        DamageCase{"NotAZip", true, [](std::string* zip) { *zip = "plain text"; }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ReadZipEntryTest, MissingEntriesAndArchivesGiveNull) {
    std::string zip = zipBytes({{"Entry", "x", true}});
    int64_t size = 99;
    EXPECT_EQ(readEntry(zip, "entry", &size), "<null>");  // names are case-sensitive
    EXPECT_EQ(size, 0);
    EXPECT_EQ(utils->readZipEntry(temp / "none.zip", "Entry", &size), nullptr);
    EXPECT_EQ(utils->readZipEntry("", "Entry", &size), nullptr);
}

}  // namespace
}  // namespace kite::test
