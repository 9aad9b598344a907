/*
 * Checks the directory side of the file utilities on a real file system: listing, creating and
 * removing directories, and choosing the writable and bundle folders. Most tests run on the
 * FileUtilsTest fixture, which installs an instance rooted in a temporary directory.
 * PlainFileUtils exercises the base class's own removal, and the two instance tests do without the
 * fixture because they set the bundle root themselves. Bundle root, delegate and environment
 * belong to the whole process, so they are put back after use.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation/files/FileUtilsFixture.h"

namespace kite::test {
namespace {

using Strings = std::vector<std::string>;

// Directory entries come in no guaranteed order, so listings are compared sorted.
Strings sorted(Strings list) {
    std::sort(list.begin(), list.end());
    return list;
}

// D holds the file f, the hidden file .h and the directory d, which holds g.
class ListFilesTest : public FileUtilsTest {
protected:
    void SetUp() override {
        FileUtilsTest::SetUp();
        bundleFile("D/f");
        bundleFile("D/.h");
        bundleFile("D/d/g");
        dir = bundle + "D";
    }
    std::string dir;
};

TEST_F(ListFilesTest, ListsEveryEntryWithDirectoriesMarked) {
    // Results are full paths even for a relative request, and the . and .. entries are listed too.
    // A slash at the end of the request must not lead to a doubled one.
    Strings expected{dir + "/./", dir + "/../", dir + "/f", dir + "/.h", dir + "/d/"};
    for (const std::string& request : {std::string("D"), std::string("D/"), dir + "/"}) {
        EXPECT_EQ(sorted(utils->listFiles(request)), sorted(expected)) << request;
    }
}

TEST_F(ListFilesTest, MissingDirectoriesListNothing) {
    EXPECT_TRUE(utils->listFiles("nowhere").empty());
    // D/f exists, but it is a file.
    EXPECT_TRUE(utils->listFiles("D/f").empty());
}

TEST_F(ListFilesTest, RecursiveListingSkipsHiddenNamesAndNestsDirectories) {
    // The list starts with an entry to show that results are appended, not assigned. Together with
    // f, d/ and d/g that makes four; .h is left out.
    Strings files{"kept"};
    utils->listFilesRecursively("D", &files);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], "kept");
    EXPECT_EQ(sorted(Strings(files.begin() + 1, files.end())), sorted({dir + "/f", dir + "/d/", dir + "/d/g"}));
    // The contents of a directory follow right after it, whatever order its siblings come in.
    auto directory = std::find(files.begin(), files.end(), dir + "/d/");
    ASSERT_NE(directory + 1, files.end());
    EXPECT_EQ(*(directory + 1), dir + "/d/g");
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryLevel) {
    std::string path = temp / "a/b/c";
    EXPECT_TRUE(utils->createDirectory(path));
    EXPECT_TRUE(utils->isDirectoryExist(path));
    // A directory that already exists counts as success.
    EXPECT_TRUE(utils->createDirectory(path + "/"));
}

TEST_F(FileUtilsTest, CreateDirectoryFailsWhenAFileIsInTheWay) {
    writeFile(temp / "file", "x");
    EXPECT_FALSE(utils->createDirectory(temp / "file"));
    // Here the file stands in the middle of the path, not at its end.
    EXPECT_FALSE(utils->createDirectory(temp / "file/sub"));
}

TEST_F(FileUtilsTest, RemoveDirectoryRemovesTheTree) {
    writeFile(temp / "tree/a/b/file", "x");
    writeFile(temp / "tree/top", "x");
    // The link points at the bundle, so a removal that followed it would delete kept.txt.
    symlink(bundle.c_str(), (temp / "tree/link").c_str());
    bundleFile("kept.txt");
    EXPECT_TRUE(utils->removeDirectory(temp / "tree"));
    EXPECT_FALSE(exists(temp / "tree"));
    // Links are removed, not followed.
    EXPECT_TRUE(exists(bundle + "kept.txt"));
}

TEST_F(FileUtilsTest, RemoveDirectoryRefusesNothingAndMissingPaths) {
    EXPECT_FALSE(utils->removeDirectory(""));
    EXPECT_FALSE(utils->removeDirectory(temp / "missing"));
}

// The platform-neutral layer alone, as a platform without its own directory removal sees it.
class PlainFileUtils : public FileUtils {
public:
    std::string getWritablePath() const override { return "/tmp/"; }

protected:
    bool fileExistsAt(const std::string& path) const override { return access(path.c_str(), F_OK) == 0; }
};

// /proc entries cannot be removed, not even by root.
const char* const kUnremovable = "/proc/self/fdinfo";

TEST(PlainFileUtilsTest, RemoveDirectoryFailsWhenAnEntryStays) {
    PlainFileUtils utils;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(utils.removeDirectory(kUnremovable));
    EXPECT_NE(testing::internal::GetCapturedStdout().find(kUnremovable), std::string::npos);
}

TEST_F(FileUtilsTest, RemoveDirectoryStopsAtTheFirstEntryThatStays) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(utils->removeDirectory(kUnremovable));
    // The output begins with an entry inside the directory, not the directory itself: contents are
    // tried first, and the first failure ends the work.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Fail to remove: /proc/self/fdinfo/", 0), 0u);
}

TEST_F(FileUtilsTest, WritablePathDefaultsToTheDocumentsFolder) {
    EXPECT_EQ(utils->getWritablePath(), documents);
    // The fixture makes only the bundle folder, so this one exists because the utilities created
    // it.
    EXPECT_TRUE(utils->isDirectoryExist(documents));
    utils->setWritablePath(temp / "explicit");
    // An explicit path comes back as given, with no slash added.
    EXPECT_EQ(utils->getWritablePath(), temp / "explicit");
}

TEST_F(FileUtilsTest, DocumentsFolderDefaultsToTheUserDataFolderOfTheGame) {
    FileUtilsLinux::setDocumentsDirectory("");
    const char* saved = getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the memory that getenv points to.
    std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
    const std::string made = utils->getWritablePath();
    EXPECT_EQ(made.rfind(temp / "xdg/kite/bundle-", 0), 0u) << made;
    EXPECT_TRUE(utils->isDirectoryExist(made));
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (saved) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(FileUtilsTest, PopupNotifyIsStoredAsGiven) {
    EXPECT_FALSE(utils->isPopupNotify());
    utils->setPopupNotify(true);
    EXPECT_TRUE(utils->isPopupNotify());
    utils->setPopupNotify(false);
}

TEST(FileUtilsInstanceTest, TheFirstInstanceIsTheLinuxOneAnchoredInTheBundle) {
    TempDirectory temp;
    // The root is set before getInstance, so that the new instance can take its default resource
    // root from it.
    FileUtilsLinux::setBundleRoot(temp / "game");
    FileUtils* instance = FileUtils::getInstance();
    ASSERT_NE(dynamic_cast<FileUtilsLinux*>(instance), nullptr);
    EXPECT_EQ(FileUtils::getInstance(), instance);
    EXPECT_EQ(instance->getDefaultResourceRootPath(), temp / "game/");
    FileUtils::setDelegate(nullptr);
    FileUtilsLinux::setBundleRoot("");
}

TEST(FileUtilsInstanceTest, ARelativeBundleIsTakenFromTheWorkingDirectory) {
    FileUtilsLinux::setBundleRoot("game");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // The relative name is resolved against the working directory and gains a closing slash.
    EXPECT_EQ(FileUtilsLinux::getBundleRoot(), std::string(cwd) + "/game/");
    FileUtilsLinux::setBundleRoot("");
    EXPECT_EQ(FileUtilsLinux::getBundleRoot(), std::string(cwd) + "/");
}

}  // namespace
}  // namespace kite::test
