#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "foundation/files/GameDataFolder.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite::test {
namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class GameDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeDirectories(temp / "one/game/");
        makeDirectories(temp / "two/game/");
        makeDirectories(temp / "data/");
    }
    std::string folderOf(const std::string& game) { return GameDataFolder::pathFor(temp / game, temp / "data"); }

    TempDirectory temp;
};

// Two games whose folders have the same last name keep their saved data apart.
TEST_F(GameDataFolderTest, GamesOfOneLastNameInTwoFoldersHaveTwoDataFolders) {
    const std::string one = folderOf("one/game");
    const std::string two = folderOf("two/game");
    EXPECT_NE(one, two);
    EXPECT_EQ(one.rfind(temp / "data/game-", 0), 0u) << one;
    EXPECT_EQ(two.rfind(temp / "data/game-", 0), 0u) << two;
}

// However the game folder is written, it is one game with one data folder.
TEST_F(GameDataFolderTest, OneGameNamedInSeveralWaysHasOneDataFolder) {
    ASSERT_EQ(symlink((temp / "one/game").c_str(), (temp / "link").c_str()), 0);
    const std::string folder = folderOf("one/game");
    for (const char* spelling : {"one/game/", "one/./game", "two/../one/game", "link"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(folderOf(spelling), folder);
    }
}

// The data folder of the last name alone, which earlier versions made, stays the data of
// the first game that runs with it; the other game of that name gets its own.
TEST_F(GameDataFolderTest, AnOldDataFolderStaysWithTheFirstGameThatRuns) {
    makeDirectories(temp / "data/game/");
    EXPECT_EQ(folderOf("one/game"), temp / "data/game/");
    EXPECT_EQ(folderOf("one/game/"), temp / "data/game/");
    const std::string two = folderOf("two/game");
    EXPECT_NE(two, temp / "data/game/");
    EXPECT_EQ(two.rfind(temp / "data/game-", 0), 0u) << two;
}

// Once a game has a folder of its own, an old folder of its last name is not taken up.
TEST_F(GameDataFolderTest, AGameWithItsOwnFolderKeepsIt) {
    const std::string own = folderOf("one/game");
    makeDirectories(own);
    makeDirectories(temp / "data/game/");
    EXPECT_EQ(folderOf("one/game"), own);
    EXPECT_FALSE(isFolder(temp / "data/game/" + GameDataFolder::kOwnerFile));
}

TEST(GameDataFolderNameTest, TheLastNameOfTheGameFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"/games/sample", "sample"}, {"/games/sample/", "sample"}, {"sample", "sample"}, {"/", "game"}, {"", "game"}};
    for (const auto& c : cases) EXPECT_EQ(GameDataFolder::lastNameOf(c.first), c.second) << c.first;
}

}  // namespace
}  // namespace kite::test
