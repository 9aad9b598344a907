/*
 * Checks how a requested name becomes a full path. Search paths are anchored at the resource root
 * and combined with resolution folders, a lookup dictionary may rename the request first, and a
 * successful result is cached. Tests place files in the bundle, configure `utils`, then ask for
 * names and compare the paths. The order matters, because a name that has been resolved keeps its
 * answer until the cache is purged or the search paths are set anew.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation/files/FileUtilsFixture.h"

namespace kite::test {
namespace {

using Strings = std::vector<std::string>;

TEST_F(FileUtilsTest, InitAnchorsTheSearchInTheBundle) {
    EXPECT_EQ(utils->getDefaultResourceRootPath(), bundle);
    EXPECT_EQ(utils->getSearchPaths(), Strings{bundle});
    // The empty entry stands for the plain directory without a resolution folder.
    EXPECT_EQ(utils->getSearchResolutionsOrder(), Strings{""});
    // This list holds what callers passed in, so the root that init puts into the search is absent
    // from it.
    EXPECT_TRUE(utils->getOriginalSearchPaths().empty());
}

struct SearchPathCase {
    Strings given;
    Strings resolvedBelowBundle;  // "" stands for the bundle itself; "/..." is kept as is
};

class SearchPathsTest : public FileUtilsTest, public ::testing::WithParamInterface<SearchPathCase> {
protected:
    Strings expected() {
        Strings paths;
        // For an empty string p[0] is the terminating zero, so "" takes the second branch and
        // yields the bundle itself.
        for (const std::string& p : GetParam().resolvedBelowBundle) paths.push_back(p[0] == '/' ? p : bundle + p);
        return paths;
    }
};

TEST_P(SearchPathsTest, AreAnchoredAndEndWithASlash) {
    utils->setSearchPaths(GetParam().given);
    EXPECT_EQ(utils->getSearchPaths(), expected());
    // The given paths are kept unchanged beside the resolved ones, which lets them be anchored
    // again when the root changes.
    EXPECT_EQ(utils->getOriginalSearchPaths(), GetParam().given);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchPathsTest,
    ::testing::Values(SearchPathCase{{"res", "/abs"}, {"res/", "/abs/", ""}},  // the root comes last
                      SearchPathCase{{"res/"}, {"res/", ""}}, SearchPathCase{{}, {""}},
                      SearchPathCase{{"/abs/x/", "a"}, {"/abs/x/", "a/", ""}}));

TEST_F(FileUtilsTest, TheRootGivenAsASearchPathIsNotAddedAgain) {
    utils->setSearchPaths({"res", bundle});
    EXPECT_EQ(utils->getSearchPaths(), (Strings{bundle + "res/", bundle}));
}

// Adding does not move the root back to the end: it keeps its place, and "/back/" comes after it
// and is searched later.
TEST_F(FileUtilsTest, AddSearchPathJoinsFrontOrBack) {
    utils->addSearchPath("front", true);
    utils->addSearchPath("/back");
    EXPECT_EQ(utils->getSearchPaths(), (Strings{bundle + "front/", bundle, "/back/"}));
    EXPECT_EQ(utils->getOriginalSearchPaths(), (Strings{"front", "/back"}));
}

// The paths are rebuilt from the given "res", not from the resolved bundle path, so nothing of the
// former root survives. The new root also gains its closing slash.
TEST_F(FileUtilsTest, ANewRootReanchorsTheGivenSearchPaths) {
    utils->setSearchPaths({"res"});
    utils->setDefaultResourceRootPath("/other");
    EXPECT_EQ(utils->getDefaultResourceRootPath(), "/other/");
    EXPECT_EQ(utils->getSearchPaths(), (Strings{"/other/res/", "/other/"}));
}

struct ResolutionsCase {
    Strings given;
    Strings stored;
};

class ResolutionsOrderTest : public FileUtilsTest, public ::testing::WithParamInterface<ResolutionsCase> {};

TEST_P(ResolutionsOrderTest, EndWithASlashAndThePlainDirectory) {
    utils->setSearchResolutionsOrder(GetParam().given);
    EXPECT_EQ(utils->getSearchResolutionsOrder(), GetParam().stored);
}

// The plain directory is appended when it is missing, so {"hd"} becomes {"hd/", ""}. In {"",
// "hd/"} it is already there and keeps its first place, which puts it ahead of hd/.
INSTANTIATE_TEST_SUITE_P(Cases, ResolutionsOrderTest,
                         ::testing::Values(ResolutionsCase{{"hd"}, {"hd/", ""}},
                                           ResolutionsCase{{"", "hd/"}, {"", "hd/"}},
                                           ResolutionsCase{{}, {""}}));

TEST_F(FileUtilsTest, AddedResolutionGoesFrontOrBack) {
    utils->addSearchResolutionsOrder("hd", true);
    utils->addSearchResolutionsOrder("sd/");
    EXPECT_EQ(utils->getSearchResolutionsOrder(), (Strings{"hd/", "", "sd/"}));
}

TEST_F(FileUtilsTest, EmptyAndAbsoluteNamesNeedNoSearch) {
    EXPECT_EQ(utils->fullPathForFilename(""), "");
    // An absolute name is normalized but not tested for existence, so a non-empty result is no
    // proof that the file is there.
    EXPECT_EQ(utils->fullPathForFilename("/x/./y/../z"), "/x/z");
}

struct LookupCase {
    const char* name;
    const char* found;  // below the bundle; "" when it is not found
};

// Search paths [res/, bundle], resolutions [hd/, ""], over the files listed in SetUp.
class ResolutionTest : public FileUtilsTest, public ::testing::WithParamInterface<LookupCase> {
protected:
    void SetUp() override {
        FileUtilsTest::SetUp();
        // img/c.png exists both plain and under hd/, so the order of resolutions decides.
        // res/d.png is a decoy for img/d.png: it would be found if the folder part of the name
        // were lost.
        for (const char* file : {"res/a.png", "b.png", "img/c.png", "img/hd/c.png", "res/img/d.png", "res/d.png"}) {
            bundleFile(file);
        }
        utils->setSearchPaths({"res"});
        utils->setSearchResolutionsOrder({"hd"});
    }
};

TEST_P(ResolutionTest, TriesSearchPathsThenResolutions) {
    // A miss must compare with "", not with the bundle path that joining an empty name would give.
    std::string expected = GetParam().found[0] == '\0' ? "" : bundle + GetParam().found;
    EXPECT_EQ(utils->fullPathForFilename(GetParam().name), expected);
}

// The resolution folder goes between the folder part of the name and the file name: below the
// bundle, "img/c.png" is looked for as "img/hd/c.png" before "img/c.png".
INSTANTIATE_TEST_SUITE_P(Cases, ResolutionTest,
                         ::testing::Values(LookupCase{"a.png", "res/a.png"},      // first search path
                                           LookupCase{"b.png", "b.png"},          // the root, last
                                           LookupCase{"img/c.png", "img/hd/c.png"},  // resolution first
                                           LookupCase{"img/d.png", "res/img/d.png"},
                                           LookupCase{"missing.png", ""}));

TEST_F(FileUtilsTest, ResolvedNamesAreCachedUntilTheSearchChanges) {
    bundleFile("second/a.txt");
    bundleFile("first/a.txt");
    utils->setSearchPaths({"second"});
    EXPECT_EQ(utils->fullPathForFilename("a.txt"), bundle + "second/a.txt");

    // Adding a path leaves cached answers alone, so the name still resolves to second/ although
    // first/ now stands in front. Code that adds a path and wants it to count for names already
    // resolved has to purge.
    utils->addSearchPath("first", true);
    EXPECT_EQ(utils->fullPathForFilename("a.txt"), bundle + "second/a.txt");

    utils->purgeCachedEntries();
    EXPECT_EQ(utils->fullPathForFilename("a.txt"), bundle + "first/a.txt");

    // Setting the whole list drops the cache by itself; otherwise first/a.txt would still be
    // returned here.
    utils->setSearchPaths({"second"});
    EXPECT_EQ(utils->fullPathForFilename("a.txt"), bundle + "second/a.txt");
}

// A remembered miss would hide a file that is created after the first request for it.
TEST_F(FileUtilsTest, MissesAreNotCached) {
    EXPECT_EQ(utils->fullPathForFilename("late.txt"), "");
    bundleFile("late.txt");
    EXPECT_EQ(utils->fullPathForFilename("late.txt"), bundle + "late.txt");
}

TEST_F(FileUtilsTest, TheLookupDictionaryRenamesRequests) {
    bundleFile("real.png");
    ValueMap names{{"alias.png", Value("real.png")}};
    utils->setLookupDictionary(names);
    EXPECT_EQ(utils->fullPathForFilename("alias.png"), bundle + "real.png");
    // Here just the file name is translated; the folder still comes from the plist path, and
    // real.png need not exist in /d.
    EXPECT_EQ(utils->fullPathFromRelativeFile("alias.png", "/d/x.plist"), "/d/real.png");
}

TEST_F(FileUtilsTest, ExistenceFollowsResolution) {
    bundleFile("dir/file.txt");
    EXPECT_TRUE(utils->isFileExist("dir/file.txt"));
    EXPECT_TRUE(utils->isFileExist(bundle + "dir/./file.txt"));
    EXPECT_FALSE(utils->isFileExist("dir/none.txt"));
    EXPECT_TRUE(utils->isDirectoryExist("dir"));
    EXPECT_TRUE(utils->isDirectoryExist(bundle + "dir"));
    EXPECT_FALSE(utils->isDirectoryExist("dir/file.txt"));
    EXPECT_FALSE(utils->isDirectoryExist("nodir"));
}

TEST_F(FileUtilsTest, RelativeExistenceIsAskedOfTheBundleNotTheWorkingDirectory) {
    // The test runs in its source folder, which holds this file but the bundle does not.
    ASSERT_TRUE(exists("FileUtilsResolutionTest.cpp"));
    EXPECT_FALSE(utils->fileExistsAt("FileUtilsResolutionTest.cpp"));
    bundleFile("inside.txt");
    EXPECT_TRUE(utils->fileExistsAt("inside.txt"));
    EXPECT_FALSE(utils->fileExistsAt(""));
}

TEST_F(FileUtilsTest, RelativeDirectoriesClimbOnlyOverRealNames) {
    bundleFile("res/f");
    writeFile(temp / "x/f", "outside");
    // No folder res/a exists, so the operating system could not follow "res/a/../f". The lookup
    // succeeds because the pair is removed from the text first.
    EXPECT_EQ(utils->pathInDirectory("res/a/../", "f"), bundle + "res/f");
    // A leading ".." has no name before it to cancel, so it stays in the path and leads out of the
    // bundle to the file written in temp/x.
    EXPECT_EQ(utils->pathInDirectory("../x/", "f"), bundle + "../x/f");
    EXPECT_EQ(utils->pathInDirectory("res/", "none"), "");
}

TEST_F(FileUtilsTest, LeadingParentComponentsAllClimb) {
    // The root has to be set before init, which is where the new object takes it up. bundleFile
    // still writes relative to the fixture's `bundle`, two levels above this root.
    FileUtilsLinux::setBundleRoot(bundle + "a/b");
    ExposedFileUtilsLinux deep;
    ASSERT_TRUE(deep.init());
    bundleFile("x/f", "two levels up");
    // This decoy catches a normalizer that lets the second ".." cancel the first: "../../x/" would
    // shrink to "x/" and this file would be found instead.
    bundleFile("a/b/x/f", "inside");
    EXPECT_EQ(deep.pathInDirectory("../../x/", "f"), bundle + "a/b/../../x/f");
}

TEST_F(FileUtilsTest, AbsoluteDirectoriesAreJoinedAsGiven) {
    bundleFile("f");
    EXPECT_EQ(utils->pathInDirectory(bundle, "f"), bundle + "f");
    EXPECT_EQ(utils->pathInDirectory(bundle, "g"), "");
}

}  // namespace
}  // namespace kite::test
