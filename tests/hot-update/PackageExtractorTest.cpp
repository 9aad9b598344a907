#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST_F(PackageExtractorTest, DamagedEntryFailsThePackage) {
    std::string bytes = kite::test::zipBytes({{"plain.txt", "some stored text", false}});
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

INSTANTIATE_TEST_SUITE_P(Table, AssetPathTest,
                         ::testing::Values(PathCase{"a.txt", true}, PathCase{"res/img/a.png", true},
                                           PathCase{"a..b/c", true}, PathCase{"..a", true},
                                           PathCase{"../a", false}, PathCase{"res/../../a", false},
                                           PathCase{"res/..", false}, PathCase{"..", false},
                                           PathCase{"/etc/passwd", false}, PathCase{"res\\a", false}));

TEST(AssetPathNulTest, EmbeddedNulIsUnsafe) {
    EXPECT_FALSE(AssetPathGuard::isSafeAssetPath(std::string("a.txt\0/../x", 11)));
}

}  // namespace
}  // namespace kite::extension
