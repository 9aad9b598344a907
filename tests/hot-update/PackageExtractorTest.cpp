/*
 * Builds small zip archives in a temporary directory, runs PackageExtractor::extract on them and
 * checks the returned bool, in most cases along with what is on disk. Archives sit in `stage/`,
 * one level below the temp root, so an entry that climbs out would show up as `up.txt` in that
 * root. The last tests give AssetPathGuard::isSafeAssetPath plain strings and touch no files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "hot-update/AssetPathGuard.h"
#include "hot-update/PackageExtractor.h"
#include "tests/foundation/files/FileSizeLimit.h"
#include "tests/foundation/files/ZipFixture.h"

namespace kite::extension {
namespace {

using kite::test::exists;
using kite::test::readFile;
using kite::test::TempDirectory;
using kite::test::ZipEntry;

class PackageExtractorTest : public ::testing::Test {
protected:
    // Entries unpack beside the archive, so `d/c.txt` ends up as `stage/d/c.txt`. Each call writes
    // the same path, so a test can hold one such package at a time.
    std::string packageOf(const std::vector<ZipEntry>& entries) {
        kite::test::makeDirectories(temp / "stage/");
        std::string path = temp / "stage/package.zip";
        kite::test::writeZip(path, entries);
        return path;
    }

    TempDirectory temp;
};

TEST_F(PackageExtractorTest, DirectoryEntriesAndTheirFilesLandNextToThePackage) {
    std::string zip = packageOf({{"d/", ""}, {"d/c.txt", "inside"}, {"top.txt", "top", false}});
    ASSERT_TRUE(PackageExtractor::extract(zip));
    EXPECT_EQ(readFile(temp / "stage/d/c.txt"), "inside");
    EXPECT_EQ(readFile(temp / "stage/top.txt"), "top");
}

struct RefusedEntry {
    const char* name;
    ZipEntry entry;
};

class RefusedEntryTest : public PackageExtractorTest, public ::testing::WithParamInterface<RefusedEntry> {};

TEST_P(RefusedEntryTest, FailsThePackageWithoutWritingOutside) {
    // The good entry comes first, so its success must not hide the refusal of the second. From
    // `stage/`, `d/../../up.txt` goes down one level and up two, which is `up.txt` in the temp
    // root.
    std::string zip = packageOf({{"d/ok.txt", "ok"}, GetParam().entry});
    EXPECT_FALSE(PackageExtractor::extract(zip));
    EXPECT_FALSE(exists(temp / "up.txt"));
    EXPECT_FALSE(exists("/tmp/kite-absolute-entry.txt"));
    EXPECT_FALSE(exists(temp / "stage/d/link"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedEntryTest,
    ::testing::Values(RefusedEntry{"Parent", {"../up.txt", "x"}}, RefusedEntry{"InnerParent", {"d/../../up.txt", "x"}},
                      RefusedEntry{"BackslashParent", {"d\\..\\..\\up.txt", "x"}},
                      RefusedEntry{"Absolute", {"/tmp/kite-absolute-entry.txt", "x"}},
                      RefusedEntry{"SymbolicLink", {"d/link", "../../up.txt", true, S_IFLNK | 0777}}),
    [](const ::testing::TestParamInfo<RefusedEntry>& info) { return std::string(info.param.name); });

// Names that do not come whole out of the extractor's name buffer: past its size, or
// with a NUL byte inside. Taken as far as the buffer or the NUL, they would name another
// file, or a folder that swallows the entry's content.
struct CutName {
    const char* name;
    std::string entryName;
    // Where the shortened name would have put the entry.
    std::string wrongName;
};

// gtest finds this by argument-dependent lookup, so it has to stay in CutName's namespace. Without
// it, failure messages would dump the struct's raw bytes.
void PrintTo(const CutName& row, std::ostream* out) { *out << row.name; }

// Five folders of 100 bytes each below "d/": the buffer's 511 bytes end 9 bytes into `last`.
std::string deepName(const std::string& last) {
    std::string name = "d/";
    for (int i = 0; i < 5; ++i) name += std::string(99, 'x') + "/";
    return name + last;
}

class CutNameTest : public PackageExtractorTest, public ::testing::WithParamInterface<CutName> {
protected:
    // minizip's writer takes the name up to its first NUL, so the NUL is put into the
    // archive's bytes afterwards, in the local and the central record alike.
    std::string packageNamed(const std::string& name) {
        std::string standIn = name;
        // Swapping NUL for `#` keeps the length, so putting the real name back shifts no offset or
        // size in the archive. A name without a NUL is replaced by itself.
        std::replace(standIn.begin(), standIn.end(), '\0', '#');
        std::string bytes = kite::test::zipBytes({{standIn, "content"}});
        for (size_t at = bytes.find(standIn); at != std::string::npos; at = bytes.find(standIn, at + 1)) {
            bytes.replace(at, name.size(), name);
        }
        kite::test::writeFile(temp / "stage/package.zip", bytes);
        return temp / "stage/package.zip";
    }
};

TEST_P(CutNameTest, FailsThePackageWithoutWritingUnderTheShortenedName) {
    EXPECT_FALSE(PackageExtractor::extract(packageNamed(GetParam().entryName)));
    EXPECT_FALSE(exists(temp / "stage/" + GetParam().wrongName));
}

// The folders take 2 + 5 * 100 = 502 bytes, so a cut at 511 leaves nine of the 98 `y`, or
// `zzzzzzzz/`, which reads as a folder. The NUL name passes its length of 15 because a bare
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Names, CutNameTest,
    ::testing::Values(CutName{"LongNameCutInsideAFileName", deepName(std::string(98, 'y')), deepName("yyyyyyyyy")},
                      CutName{"LongNameCutAfterASlash", deepName("zzzzzzzz/" + std::string(89, 'f')),
                              deepName("zzzzzzzz/")},
                      CutName{"EmbeddedNul", std::string("d/a.txt\0.hidden", 15), "d/a.txt"}),
    [](const ::testing::TestParamInfo<CutName>& info) { return std::string(info.param.name); });

TEST_F(PackageExtractorTest, DamagedEntryFailsThePackage) {
    std::string bytes = kite::test::zipBytes({{"plain.txt", "some stored text", false}});
    // Changes one content byte and leaves the recorded checksum alone. The entry is stored, not
    // deflated, so the damage shows as a checksum mismatch and not as a broken stream.
    bytes[kite::test::firstEntryDataOffset(bytes)] ^= 0x55;
    kite::test::writeFile(temp / "stage/damaged.zip", bytes);
    EXPECT_FALSE(PackageExtractor::extract(temp / "stage/damaged.zip"));
}

TEST_F(PackageExtractorTest, WriteThatDoesNotFitFailsThePackage) {
    std::string zip = packageOf({{"big.bin", std::string(4000, '\0')}});
    // A disk that fills up after 1000 bytes; the package itself is far smaller.
    ASSERT_LT(readFile(zip).size(), 1000u);
    bool extracted = false;
    {
        // The limit covers the extraction alone: the package is written before it, and the result
        // outlives the block so the check runs afterwards.
        kite::test::FileSizeLimit full(1000);
        extracted = PackageExtractor::extract(zip);
    }
    EXPECT_FALSE(extracted);
}

TEST_F(PackageExtractorTest, MissingOrDirectorylessPackageFails) {
    EXPECT_FALSE(PackageExtractor::extract(temp / "stage/absent.zip"));
    EXPECT_FALSE(PackageExtractor::extract("package.zip"));
}

struct PathCase {
    const char* path;
    bool safe;
};

class AssetPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(AssetPathTest, OnlyPathsThatStayInsideAreSafe) {
    EXPECT_EQ(AssetPathGuard::isSafeAssetPath(GetParam().path), GetParam().safe) << GetParam().path;
}

// Two dots count only as a whole component: `..a` and `a..b/c` pass, while `res/..` is refused
// although it climbs no higher than the root.
INSTANTIATE_TEST_SUITE_P(Table, AssetPathTest,
                         ::testing::Values(PathCase{"a.txt", true}, PathCase{"res/img/a.png", true},
                                           PathCase{"a..b/c", true}, PathCase{"..a", true},
                                           PathCase{"../a", false}, PathCase{"res/../../a", false},
                                           PathCase{"res/..", false}, PathCase{"..", false},
                                           PathCase{"/etc/passwd", false}, PathCase{"res\\a", false}));

TEST(AssetPathNulTest, EmbeddedNulIsUnsafe) {
    // The explicit length of 11 keeps the `/../x` behind the NUL in the string.
    EXPECT_FALSE(AssetPathGuard::isSafeAssetPath(std::string("a.txt\0/../x", 11)));
}

}  // namespace
}  // namespace kite::extension
