/*
 * Exercises reading, writing, sizing, renaming and removing of files through the fixture's `utils`
 * object. Inputs are placed with bundleFile below `bundle` and outputs are written below `temp`,
 * then compared with bytes read back by the test's own helpers. Where the cause of a failure
 * matters, a read goes through a ResizableBufferAdapter and its status is checked; elsewhere the
 * getters are judged by their result. Some tests lean on the host: a file system that gives
 * directories a size, a user other than root, and /dev/full.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/foundation/files/FileSizeLimit.h"
#include "tests/foundation/files/FileUtilsFixture.h"

namespace kite::test {
namespace {

struct ReadCase {
    const char* label;
    const char* name;
    bool absolute;  // the name is taken inside the bundle, as an absolute path
    FileReadStatus status;
};

class ReadStatusTest : public FileUtilsTest, public ::testing::WithParamInterface<ReadCase> {
protected:
    void SetUp() override {
        FileUtilsTest::SetUp();
        bundleFile("present.txt", "hello");
    }
};

TEST_P(ReadStatusTest, ReportsWhyAReadFailed) {
    std::string text = "old";
    ResizableBufferAdapter<std::string> buffer(&text);
    std::string name = GetParam().absolute ? bundle + GetParam().name : GetParam().name;
    EXPECT_EQ(utils->readFileContents(name, &buffer), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStatusTest,
    ::testing::Values(
        ReadCase{"Present", "present.txt", false, FileReadStatus::OK},
        ReadCase{"PresentAbsolute", "present.txt", true, FileReadStatus::OK},
        ReadCase{"EmptyName", "", false, FileReadStatus::NotExists},
        ReadCase{"Unresolved", "absent.txt", false, FileReadStatus::NotExists},
        // An absolute name is not searched, so a missing one only fails to open.
        ReadCase{"AbsoluteMissing", "absent.txt", true, FileReadStatus::OpenFailed}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileUtilsTest, AShortReadCutsTheBufferToWhatWasRead) {
    // A directory opens as a stream with a size, but reading it yields nothing.
    bundleFile("folder/inside.txt");
    // The directory's reported size decides whether the test means anything: with size 0 there
    // would be no gap between the expected and the received bytes, so no short read.
    struct stat info;
    ASSERT_EQ(stat((bundle + "folder").c_str(), &info), 0);
    if (info.st_size == 0) GTEST_SKIP() << "this file system gives directories no size";
    std::string text;
    ResizableBufferAdapter<std::string> buffer(&text);
    EXPECT_EQ(utils->readFileContents("folder", &buffer), FileReadStatus::ReadFailed);
    // The buffer may have been sized for the whole directory before the read, so it must be cut
    // back to zero bytes or the caller would see filler as content.
    EXPECT_TRUE(text.empty());
}

TEST_F(FileUtilsTest, UnreadableFilesFailToOpen) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    bundleFile("secret.txt", "s");
    // Mode 0 leaves the file in place, so its name still resolves and the failure comes from
    // opening it. That is why the status is OpenFailed and not NotExists.
    chmod((bundle + "secret.txt").c_str(), 0);
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    EXPECT_EQ(utils->readFileContents("secret.txt", &buffer), FileReadStatus::OpenFailed);
}

TEST_F(FileUtilsTest, WholeFileReadsReturnTheBytes) {
    // The explicit length of 4 keeps the embedded zero byte; built from the literal alone, the
    // string would end after "a". The 0xff byte checks that nothing treats the content as text.
    std::string binary("a\0b\xff", 4);
    bundleFile("bin.dat", binary);
    EXPECT_EQ(utils->getStringFromFile("bin.dat"), binary);
    Data data = utils->getDataFromFile("bin.dat");
    ASSERT_EQ(data.getSize(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 4), binary);

    int64_t size = -1;
    // The block returned here belongs to the caller and is released with free, not delete[].
    unsigned char* bytes = utils->readFileBytes("bin.dat", "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(memcmp(bytes, binary.data(), 4), 0);
    free(bytes);
}

// A missing file is an answer, not an error: nothing is logged.
TEST_F(FileUtilsTest, FailedReadsGiveEmptyResults) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(utils->getStringFromFile("absent.txt"), "");
    EXPECT_TRUE(utils->getDataFromFile("absent.txt").isEmpty());
    // Starts at -1 so that the 0 expected below proves the failed call wrote the size itself.
    int64_t size = -1;
    EXPECT_EQ(utils->readFileBytes("absent.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(utils->getValueVectorFromFile("absent.plist").empty());
    EXPECT_TRUE(utils->getValueMapFromFile("absent.plist").empty());
    // An absolute name takes the other failing route, a failed open instead of a failed search,
    // and it has to stay just as silent.
    EXPECT_TRUE(utils->getDataFromFile(bundle + "absent.txt").isEmpty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FileUtilsTest, EmptyFilesReadAsEmpty) {
    bundleFile("empty.txt", "");
    // The old text makes the check meaningful: a successful read of zero bytes must still clear
    // what the buffer held before.
    std::string text = "old";
    ResizableBufferAdapter<std::string> buffer(&text);
    EXPECT_EQ(utils->readFileContents("empty.txt", &buffer), FileReadStatus::OK);
    EXPECT_EQ(text, "");
}

TEST(ResizableBufferAdapterTest, DataKeepsItsBytesWhenResized) {
    Data data;
    unsigned char bytes[] = {1, 2, 3};
    data.copyFrom(bytes, 3);
    ResizableBufferAdapter<Data> buffer(&data);
    // Growing from 3 to 5 bytes must carry the first three over. The two added bytes have no
    // promised value, so the comparison stops at 3.
    buffer.resize(5);
    ASSERT_EQ(data.getSize(), 5);
    EXPECT_EQ(memcmp(data.getBytes(), bytes, 3), 0);
    // Shrinking to nothing leaves a null buffer, so code using the adapter has to go by the size
    // before it touches the pointer.
    buffer.resize(0);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(buffer.buffer(), nullptr);
}

TEST_F(FileUtilsTest, WritesLandInTheFile) {
    std::string path = temp / "out.txt";
    EXPECT_TRUE(utils->writeStringToFile("text", path));
    EXPECT_EQ(readFile(path), "text");
    Data data;
    unsigned char bytes[] = {0, 1, 2};
    data.copyFrom(bytes, 3);
    EXPECT_TRUE(utils->writeDataToFile(data, path));
    EXPECT_EQ(readFile(path), std::string("\0\1\2", 3));
    // Empty data is a valid write: it succeeds and truncates the three bytes written just before,
    // rather than leaving them in place.
    EXPECT_TRUE(utils->writeDataToFile(Data(), path));
    EXPECT_EQ(readFile(path), "");
}

TEST_F(FileUtilsTest, AFullDiskIsAFailedWrite) {
    // On Linux this device opens normally and then fails writes for lack of space. With payloads
    // this small, buffered output may not report the error until it is flushed or closed, so
    // checking the write call alone might miss it.
    ASSERT_TRUE(exists("/dev/full"));
    EXPECT_FALSE(utils->writeStringToFile("text", "/dev/full"));
    Data data;
    unsigned char bytes[] = {7};
    data.copyFrom(bytes, 1);
    EXPECT_FALSE(utils->writeDataToFile(data, "/dev/full"));
}

TEST_F(FileUtilsTest, WritingIntoAMissingFolderFails) {
    EXPECT_FALSE(utils->writeStringToFile("text", temp / "no/such/folder/out.txt"));
}

TEST_F(FileUtilsTest, AShortPlistWriteFailsAndKeepsTheOldFile) {
    std::string path = temp / "state.plist";
    ValueMap small{{"a", Value(1)}};
    ASSERT_TRUE(utils->writeToFile(small, path));
    std::string before = readFile(path);

    ValueMap large{{"text", Value(std::string(4096, 'x'))}};
    {
        // The limit leaves 16 bytes more than the small plist needed, so a write can begin but the
        // 4096-character values cannot fit. It covers this block, which leaves the checks below
        // unaffected.
        FileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(utils->writeToFile(large, path));
        EXPECT_FALSE(utils->writeValueVectorToFile(ValueVector{Value(std::string(4096, 'y'))}, path));
    }
    EXPECT_EQ(readFile(path), before);
    // The listing would reveal a partly written file left beside the old one. Sorting makes the
    // comparison independent of the order in which the directory is walked.
    std::vector<std::string> left;
    utils->listFilesRecursively(temp.path(), &left);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{temp / "bundle/", temp / "state.plist"}));
}

struct SizeCase {
    const char* label;
    const char* name;
    bool absolute;
    long size;
};

class FileSizeTest : public FileUtilsTest, public ::testing::WithParamInterface<SizeCase> {
protected:
    void SetUp() override {
        FileUtilsTest::SetUp();
        bundleFile("five.txt", "12345");
    }
};

// A name that cannot be resolved and an absolute path with no file both give -1, which keeps them
// apart from an empty file of 0 bytes.
TEST_P(FileSizeTest, IsTheByteCountOrMinusOne) {
    std::string name = GetParam().absolute ? bundle + GetParam().name : GetParam().name;
    EXPECT_EQ(utils->getFileSize(name), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileSizeTest,
    ::testing::Values(SizeCase{"Relative", "five.txt", false, 5}, SizeCase{"Absolute", "five.txt", true, 5},
                      SizeCase{"Unresolvable", "none.txt", false, -1}, SizeCase{"AbsoluteMissing", "none", true, -1}),
    [](const auto& info) { return std::string(info.param.label); });

// Path and name are concatenated with no separator added. "w/" and "a" name the file w/a, while
// "w" and "a" name the sibling wa, so the second call turns wa into wb and does not look inside w.
TEST_F(FileUtilsTest, RenamesJoinPathAndNamesAsGiven) {
    writeFile(temp / "w/a", "1");
    EXPECT_TRUE(utils->renameFile(temp / "w/", "a", "b"));
    EXPECT_TRUE(exists(temp / "w/b"));
    writeFile(temp / "wa", "2");
    EXPECT_TRUE(utils->renameFile(temp / "w", "a", "b"));
    EXPECT_TRUE(exists(temp / "wb"));
    EXPECT_FALSE(utils->renameFile(temp / "missing", temp / "other"));
}

TEST_F(FileUtilsTest, RemoveFileReportsTheOutcome) {
    writeFile(temp / "gone", "1");
    EXPECT_TRUE(utils->removeFile(temp / "gone"));
    EXPECT_FALSE(utils->removeFile(temp / "gone"));
}

}  // namespace
}  // namespace kite::test
