/*
 * Exercises the keychain's storage in a JSON file through its process-wide instance. Each test
 * works in its own scratch folder, and calling setFolder makes the keychain read the file there,
 * which stands in for a new process start. The tests cover the round trip of items, the file's
 * permission bits and what happens to a file that cannot be read whole.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/security/Keychain.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace host {
namespace {

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kite::testing::makeScratchFolder("kite-keychain");
    }
    void TearDown() override {
        // The instance outlives the test, so it is pointed away from the folder before the folder
        // is deleted.
        Keychain::getDefault().setFolder("");
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};

TEST_F(KeychainTest, ItemsOutliveTheProcessInAFileForTheUserOnly) {
    Keychain& keychain = Keychain::getDefault();
    keychain.setFolder(folder);
    // The zero byte would end a C string after 't', and 0xff never occurs in UTF-8, so this fails
    // if the data is handled as text anywhere on its way to the file and back.
    const Keychain::Bytes data = {'t', 0, 0xff, 'k'};
    ASSERT_TRUE(keychain.setItem("svc", "acct", data));
    ASSERT_TRUE(keychain.setItem("svc", "other", {'x'}));
    struct stat info {};
    ASSERT_EQ(stat(keychain.getFilePath().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: 0600 is read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Setting the same folder again reloads the file, so the next read is answered from disk and
    // not from memory.
    keychain.setFolder(folder);
    EXPECT_EQ(keychain.getItem("svc", "acct"), data);
    EXPECT_TRUE(keychain.deleteItem("svc", "acct"));
    // The result tells whether there was an item to delete, so a repeat returns false.
    EXPECT_FALSE(keychain.deleteItem("svc", "acct"));
    keychain.setFolder(folder);
    EXPECT_FALSE(keychain.getItem("svc", "acct"));
    EXPECT_TRUE(keychain.getItem("svc", "other"));
    // No temporary file stays behind.
    EXPECT_FALSE(std::filesystem::exists(keychain.getFilePath() + ".tmp"));
}

TEST_F(KeychainTest, ALooserModeIsTightenedOnTheNextWrite) {
    const std::string path = folder + "/keychain.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before its mode is changed and it is loaded.
    std::ofstream(path) << "{\"items\": []}";
    chmod(path.c_str(), 0644);
    Keychain::getDefault().setFolder(folder);
    Keychain::getDefault().setItem("s", "a", {'1'});
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeychainTest, ADamagedFileIsSetAsideNotHalfRead) {
    // The third case begins with a valid item for "s" and "a", followed by one whose service is a
    // number. Even the valid item must not be found afterwards: a file is taken whole or not at
    // all.
    const std::pair<const char*, const char*> cases[] = {
        {"not JSON", "{\"items\": [{\"service\": \"s\""},
        {"no item list", "{\"things\": []}"},
        {"one damaged item", "{\"items\": [{\"service\": \"s\", \"account\": \"a\", \"data\": \"MQ==\"}, {\"service\": 3}]}"},
    };
    for (const auto& entry : cases) {
        const std::string path = folder + "/keychain.json";
        std::ofstream(path) << entry.second;
        ::testing::internal::CaptureStderr();
        Keychain::getDefault().setFolder(folder);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(path), std::string::npos) << entry.first;
        EXPECT_FALSE(Keychain::getDefault().getItem("s", "a")) << entry.first;
        EXPECT_TRUE(std::filesystem::exists(path + ".damaged")) << entry.first;
        EXPECT_FALSE(std::filesystem::exists(path)) << entry.first;
        // Without this, the next case could pass its check on the copy left by the one before.
        std::filesystem::remove(path + ".damaged");
    }
}

}  // namespace
}  // namespace host
}  // namespace kite
