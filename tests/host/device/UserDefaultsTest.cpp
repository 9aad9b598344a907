#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/files/FileUtils.h"
#include "host/device/UserDefaults.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace host {
namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kite::testing::makeScratchFolder("kite-defaults");
    }
    void TearDown() override {
        UserDefaults::getStandard().setStoragePath("");
        std::remove((folder + "/a.plist").c_str());
        std::remove((folder + "/b.plist").c_str());
        std::remove(folder.c_str());
    }
    std::string folder;
};

TEST_F(UserDefaultsTest, ChangesAreStoredButNotTheSystemLanguages) {
    UserDefaults& defaults = UserDefaults::getStandard();
    defaults.setStoragePath(folder + "/a.plist");
    defaults.setValue("bestScore", Value(42));
    defaults.setStringArray(UserDefaults::kLanguagesKey, {"fr"});
    const ValueMap stored = FileUtils::getInstance()->getValueMapFromFile(folder + "/a.plist");
    ASSERT_EQ(stored.count("bestScore"), 1u);
    EXPECT_EQ(stored.at("bestScore").toInt(), 42);
    EXPECT_EQ(stored.count(UserDefaults::kLanguagesKey), 0u);
    defaults.removeValue("bestScore");
    EXPECT_EQ(FileUtils::getInstance()->getValueMapFromFile(folder + "/a.plist").count("bestScore"), 0u);
}

TEST_F(UserDefaultsTest, AStoredFileIsReadBack) {
    ValueMap earlier;
    earlier["playerName"] = Value("kite");
    earlier[UserDefaults::kLanguagesKey] = Value(ValueVector{Value("de")});
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(earlier, folder + "/b.plist"));
    UserDefaults& defaults = UserDefaults::getStandard();
    defaults.setStringArray(UserDefaults::kLanguagesKey, {"ja"});
    defaults.setStoragePath(folder + "/b.plist");
    EXPECT_EQ(defaults.getValue("playerName").toString(), "kite");
    EXPECT_EQ(defaults.getStringArray(UserDefaults::kLanguagesKey), std::vector<std::string>{"ja"});
    EXPECT_TRUE(defaults.getValue("missing").isNull());
}

TEST(UserDefaultsLocaleTest, PreferredLanguageComesFromTheLocaleName) {
    EXPECT_EQ(UserDefaults::languageFromLocale("en_US.UTF-8"), "en-US");
    EXPECT_EQ(UserDefaults::languageFromLocale("zh_CN@pinyin"), "zh-CN");
    EXPECT_EQ(UserDefaults::languageFromLocale("de"), "de");
    EXPECT_EQ(UserDefaults::languageFromLocale("C"), "en");
    EXPECT_EQ(UserDefaults::languageFromLocale("POSIX"), "en");
    EXPECT_EQ(UserDefaults::languageFromLocale(""), "en");
    EXPECT_EQ(UserDefaults::languageFromLocale(nullptr), "en");
}

}  // namespace
}  // namespace host
}  // namespace kite
