/*
 * Checks file callbacks that work on a byte buffer instead of a disk file, and the opener that
 * reads a whole archive from memory. The first tests call the function table directly: a name
 * built from a buffer's address and size goes to the open callback, and the handle it returns goes
 * to seek, tell, read, write and close. The last tests build real archives and read them back
 * through ZipUtils, where a failed open and a failed read both show up as "<null>".
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/files/MemoryZipFile.h"
#include "foundation/files/ZipUtils.h"
#include "tests/foundation/files/ZipFixture.h"

namespace kite::test {
namespace {

// GoogleTest makes a new fixture for each test, so the buffer starts with the same bytes every
// time and one test's writes cannot reach the next.
class MemoryZipFileTest : public ::testing::Test {
protected:
    void SetUp() override { MemoryZipFile::fillFunctionTable(&table); }
    void TearDown() override {
        // The handle is still null when the open failed, and then there is nothing to close.
        if (handle != nullptr) table.zclose_file(nullptr, handle);
    }

    void open(int mode) {
        handle = table.zopen_file(nullptr, MemoryZipFile::nameForBuffer(buffer, sizeof(buffer)).c_str(), mode);
        ASSERT_NE(handle, nullptr);
    }

    long seek(uLong offset, int origin) { return table.zseek_file(nullptr, handle, offset, origin); }
    long tell() { return table.ztell_file(nullptr, handle); }
    uLong read(char* into, uLong n) { return table.zread_file(nullptr, handle, into, n); }
    uLong write(const char* from, uLong n) { return table.zwrite_file(nullptr, handle, from, n); }

    zlib_filefunc_def table;
    // Fifteen characters and the terminating zero fill all 16 bytes, so the capacity is 16 and
    // offset 15 holds a zero.
    char buffer[16] = "0123456789abcde";
    voidpf handle = nullptr;
};

TEST_F(MemoryZipFileTest, ReadsTheBufferFromItsStart) {
    open(ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
    char into[8] = {};
    EXPECT_EQ(read(into, 4), 4u);
    EXPECT_EQ(std::string(into, 4), "0123");
    EXPECT_EQ(tell(), 4);
    // Offset 14 of 16 leaves two bytes, so a request for eight gives 2, and the next one gives 0.
    EXPECT_EQ(seek(14, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(read(into, 8), 2u);  // only what is left
    EXPECT_EQ(read(into, 8), 0u);
}

struct SeekCase {
    const char* label;
    // The callback takes an unsigned offset, so a step back is passed as a wrapped negative: from
    // position 4, uLong(-2) must land on 2.
    uLong offset;
    int origin;
    // 0 for a seek that worked, 1 for a target outside the buffer, -1 for an origin that is none
    // of the three seek constants.
    long result;
    long position;  // where the file stands afterwards (it starts at 4)
};

class MemorySeekTest : public MemoryZipFileTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(MemorySeekTest, MovesWithinTheBufferOnly) {
    open(ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
    ASSERT_EQ(seek(4, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(seek(GetParam().offset, GetParam().origin), GetParam().result);
    EXPECT_EQ(tell(), GetParam().position);
}

// The end itself is a valid position, so 16 works and 17 fails; 6 back from the end is 10. Each
// refused seek expects position 4, which shows that a failure does not move the file.
INSTANTIATE_TEST_SUITE_P(Cases, MemorySeekTest,
                         ::testing::Values(SeekCase{"ToTheEnd", 16, ZLIB_FILEFUNC_SEEK_SET, 0, 16},
                                           SeekCase{"PastTheEnd", 17, ZLIB_FILEFUNC_SEEK_SET, 1, 4},
                                           SeekCase{"Forward", 3, ZLIB_FILEFUNC_SEEK_CUR, 0, 7},
                                           SeekCase{"Back", uLong(-2), ZLIB_FILEFUNC_SEEK_CUR, 0, 2},
                                           SeekCase{"BeforeTheStart", uLong(-5), ZLIB_FILEFUNC_SEEK_CUR, 1, 4},
                                           SeekCase{"FromTheEnd", uLong(-6), ZLIB_FILEFUNC_SEEK_END, 0, 10},
                                           SeekCase{"UnknownOrigin", 0, 3, -1, 4}),
                         [](const auto& info) { return std::string(info.param.label); });

// Create mode starts with length 0 although the buffer already holds 16 bytes. After "xyz" is
// written the readable length is 3, so a read of eight stops there and never returns the old
// digits.
TEST_F(MemoryZipFileTest, ANewFileReadsNothingUntilWritten) {
    open(ZLIB_FILEFUNC_MODE_WRITE | ZLIB_FILEFUNC_MODE_CREATE);
    char into[8] = {};
    EXPECT_EQ(read(into, 8), 0u);
    EXPECT_EQ(write("xyz", 3), 3u);
    EXPECT_EQ(seek(0, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(read(into, 8), 3u);
    EXPECT_EQ(std::string(into, 3), "xyz");
}

// A new file may be sought past its written end, and the skipped bytes 0 to 3 are cleared so that
// the old "0123" does not show through. From position 4 there is room for 16 - 4 = 12 bytes, so 12
// of the 19 are taken.
TEST_F(MemoryZipFileTest, WritesStopAtTheCapacityAndGapsReadAsZeros) {
    open(ZLIB_FILEFUNC_MODE_WRITE | ZLIB_FILEFUNC_MODE_CREATE);
    EXPECT_EQ(seek(4, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
    EXPECT_EQ(write("0123456789abcdefXYZ", 19), 12u);
    EXPECT_EQ(tell(), 16);
}

struct NameCase {
    const char* label;
    const char* name;
};

class MemoryOpenTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MemoryOpenTest, NeedsTwoNonZeroNumbers) {
    zlib_filefunc_def table;
    MemoryZipFile::fillFunctionTable(&table);
    EXPECT_EQ(table.zopen_file(nullptr, GetParam().name, ZLIB_FILEFUNC_MODE_READ), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryOpenTest,
                         ::testing::Values(NameCase{"ZeroBase", "0 10"}, NameCase{"ZeroSize", "7f00 0"},
                                           NameCase{"NoSize", "7f00"}, NameCase{"Garbage", "archive.zip"},
                                           NameCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

// Reads `entry` of an archive held in memory; "<null>" when that failed.
std::string readFromMemory(const std::string& zip, const std::string& entry) {
    // The string outlives the archive, which is closed before this function returns.
    unzFile archive = ZipUtils::openZipFromMemory(zip.data(), zip.size());
    if (archive == nullptr) return "<null>";
    int64_t size = 0;
    unsigned char* bytes = ZipUtils::readEntry(archive, entry, &size);
    unzClose(archive);
    if (bytes == nullptr) return "<null>";
    std::string contents(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
    // The buffer from readEntry belongs to the caller and is released with free, once its bytes
    // are copied.
    free(bytes);
    return contents;
}

TEST(OpenZipFromMemoryTest, ReadsEntriesOfAnArchiveInMemory) {
    std::string big(70000, 'q');
    std::string zip = zipBytes({{"a.txt", "alpha", true}, {"dir/b.bin", big, true}, {"c", "stored", false}});
    EXPECT_EQ(readFromMemory(zip, "a.txt"), "alpha");
    EXPECT_EQ(readFromMemory(zip, "dir/b.bin"), big);
    EXPECT_EQ(readFromMemory(zip, "c"), "stored");
    EXPECT_EQ(readFromMemory(zip, "missing"), "<null>");
}

TEST(OpenZipFromMemoryTest, RejectsWhatIsNoArchive) {
    std::string zip = zipBytes({{"a.txt", "alpha", true}});
    // The end record of a zip without a comment takes 22 bytes, so cutting off 10 leaves it
    // incomplete. Each bad input must also print something, which the captured output shows.
    for (const std::string& bad : {std::string("not a zip at all"), zip.substr(0, zip.size() - 10), std::string()}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(readFromMemory(bad, "a.txt"), "<null>");
        EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(ZipUtils::openZipFromMemory(nullptr, 10), nullptr);
}

}  // namespace
}  // namespace kite::test
