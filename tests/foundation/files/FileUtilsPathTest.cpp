/*
 * Checks path functions that work on text: normalizing, taking the extension or the parent, naming
 * a sibling and telling absolute from relative. The tests create no files, so the expected strings
 * follow from the input alone. The parameterized suites share PathCase as a plain pair of input
 * and expected output.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/foundation/files/FileUtilsFixture.h"

namespace kite::test {
namespace {

struct PathCase {
    const char* input;
    const char* expected;
};

class NormalizePathTest : public FileUtilsTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(NormalizePathTest, Normalizes) {
    EXPECT_EQ(utils->normalizePath(GetParam().input), GetParam().expected);
}

// A name is dropped together with the ".." after it when a slash stands before that name. So
// "/p/q/r/../../s" loses r, then q, and gives "/p/s", while "x/y/../.." loses y and stops at
// "x/..", because x starts the path.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizePathTest,
                         ::testing::Values(PathCase{"a/b/../c", "a/c"},          //
                                           PathCase{"/a/../b", "/b"},            //
                                           PathCase{"ab/../c", "ab/../c"},       // nothing left to climb from
                                           PathCase{"../a", "../a"},             //
                                           PathCase{"/x/./y/../z", "/x/z"},      //
                                           PathCase{"a/././b", "a/./b"},         // one pass, no overlaps
                                           PathCase{"a/b/.", "a/b"},             //
                                           PathCase{"/p/q/r/../../s", "/p/s"},   //
                                           PathCase{"x/y/a..b", "x/y/a..b"},     // ".." inside a name is a name
                                           PathCase{"x/y..z/../w", "x/w"},       //
                                           PathCase{"x/y/..z/w", "x/y/..z/w"},   //
                                           PathCase{"x/y/z../w", "x/y/z../w"},   //
                                           PathCase{"x/y/../..", "x/.."}));

class FileExtensionTest : public FileUtilsTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(FileExtensionTest, IsLowerCasedWithItsDot) {
    EXPECT_EQ(utils->getFileExtension(GetParam().input), GetParam().expected);
}

// The extension runs from the last dot to the end, whatever lies between. A dot in a folder name
// therefore counts when the file has none, as "dir.x/file" shows.
INSTANTIATE_TEST_SUITE_P(Cases, FileExtensionTest,
                         ::testing::Values(PathCase{"a/b.PNG", ".png"}, PathCase{"dir.x/file", ".x/file"},
                                           PathCase{"noextension", ""}, PathCase{"archive.tar.GZ", ".gz"}));

class FileDirTest : public FileUtilsTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(FileDirTest, IsTheNormalizedParent) { EXPECT_EQ(utils->getFileDir(GetParam().input), GetParam().expected); }

// Normalizing comes before the cut at the last slash: "/a/b/../c/file" becomes "/a/c/file" and
// then "/a/c". Both "file" and "/file" give "", so the result does not tell the root from no
// directory.
INSTANTIATE_TEST_SUITE_P(Cases, FileDirTest,
                         ::testing::Values(PathCase{"/a/b/../c/file", "/a/c"}, PathCase{"file", ""},
                                           PathCase{"/file", ""}, PathCase{"a/b/file", "a/b"}));

TEST_F(FileUtilsTest, RelativeFileIsASiblingWithoutExistenceTest) {
    // The name replaces whatever follows the last slash of the second path; without a slash there,
    // the name stands alone.
    EXPECT_EQ(utils->fullPathFromRelativeFile("b.png", "/x/y/a.plist"), "/x/y/b.png");
    EXPECT_EQ(utils->fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
}

TEST_F(FileUtilsTest, OnlyALeadingSlashMakesAPathAbsolute) {
    EXPECT_TRUE(utils->isAbsolutePath("/a"));
    EXPECT_FALSE(utils->isAbsolutePath("a/b"));
    EXPECT_FALSE(utils->isAbsolutePath(""));
}

}  // namespace
}  // namespace kite::test
