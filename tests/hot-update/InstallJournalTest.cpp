/*
 * Saves an install journal and loads it into a fresh object, then checks that a journal nested too
 * deeply is refused. Both tests work on one path in a temporary folder of their own.
 */
#include "hot-update/InstallJournal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/foundation/NestedJson.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite::extension {
namespace {

class InstallJournalTest : public ::testing::Test {
protected:
    kite::test::TempDirectory temp;
    // Built from `temp`, so it has to be declared after it.
    const std::string path = temp / "install.journal";
};

TEST_F(InstallJournalTest, SavedJournalLoadsBack) {
    InstallJournal saved;
    // The values are the source, the target and whether a file is replaced, in that order.
    saved.files = {{"staging/a.txt", "a.txt", true}};
    saved.deletions = {"old.txt"};
    saved.addedDirectories = {"d/"};
    saved.manifest = {"staging/project.manifest", "project.manifest", false};
    ASSERT_TRUE(saved.save(path));

    InstallJournal loaded;
    ASSERT_TRUE(loaded.load(path));
    ASSERT_EQ(loaded.files.size(), 1u);
    EXPECT_EQ(loaded.files[0].to, "a.txt");
    EXPECT_TRUE(loaded.files[0].replaces);
    EXPECT_EQ(loaded.deletions, std::vector<std::string>{"old.txt"});
    EXPECT_EQ(loaded.addedDirectories, std::vector<std::string>{"d/"});
    EXPECT_EQ(loaded.manifest.to, "project.manifest");
}

// A damaged journal is loaded at every start: one nested past what the reader's recursion
// can take must read as unreadable, not crash.
TEST_F(InstallJournalTest, JournalNestedTooDeepIsUnreadable) {
    // The manifest entry is complete, which leaves the nesting as the reason for the refusal.
    kite::test::writeFile(path, R"({"files": )" + kite::test::nestedArrays(kite::test::kStackOverflowingDepth) +
                                    R"(, "manifest": {"from": "m", "to": "m", "replaces": false}})");
    InstallJournal loaded;
    EXPECT_FALSE(loaded.load(path));
    // A refused load must not leave entries that an installation could act on.
    EXPECT_TRUE(loaded.files.empty());
}

}  // namespace
}  // namespace kite::extension
