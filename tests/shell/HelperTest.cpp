// The shell's shared helpers: the answer convention from script, JSON texts, MD5 texts,
// the crash reporter's start and the version.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/app/Bundle.h"
#include "shell/Helper.h"
#include "shell/services/CrashReporter.h"
#include "tests/shell/support/ShellScriptFixture.h"

namespace {

using kite::Value;
using kite::ValueMap;
using kite::ValueVector;

class HelperTest : public kite::testing::ShellScriptFixture {
protected:
    void SetUp() override {
        ShellScriptFixture::SetUp();
        Helper::registerClass();
    }
};

TEST_F(HelperTest, AnswersCallTheNamedFunctionWithTheTextUnchanged) {
    EXPECT_EQ(run("call('Helper', 'doCallback:ret:', 'answer', '{\"code\":0}');"
                  "call('Helper', 'doCallback:ret:', 'answer', '[1, \"two\"]'); answers.join(' ')"),
              "{\"code\":0} [1,\"two\"]");
    Helper::doCallback("answer", std::nullopt);
    Helper::doCallback("answer", std::string("7"));
    EXPECT_EQ(run("answers.slice(2).join(' ')"), "- 7");
}

TEST_F(HelperTest, DigestsAreLowerCaseHexadecimal) {
    const std::string path = writable + "data.bin";
    std::ofstream(path, std::ios::binary) << std::string("abc\0def", 7);
    EXPECT_EQ(run("call('Helper', 'md5:', '" + path + "')"), "a5e4d5963ae44c1f4bfb37b1a3d55a3c");
    EXPECT_EQ(run("call('Helper', 'md5:', '" + writable + "missing.bin')"), "");
    EXPECT_EQ(run("call('Helper', 'getMd5:', 'abc')"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Helper::getMd5(std::string()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_FALSE(Helper::getMd5(std::nullopt).has_value());
}

TEST_F(HelperTest, JsonTextsAndDictionaries) {
    EXPECT_FALSE(Helper::jsonStrToDict(std::string("{broken")).has_value());
    EXPECT_FALSE(Helper::jsonStrToDict(std::nullopt).has_value());
    const std::optional<Value> parsed = Helper::jsonStrToDict(std::string("{\"a\":[1,{\"b\":\"c\"}]}"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(Helper::dictToJsonStr(*parsed), "{\n  \"a\": [\n    1,\n    {\n      \"b\": \"c\"\n    }\n  ]\n}");
    EXPECT_EQ(Helper::dictToJsonStr(Value(3)), "{}");
    EXPECT_EQ(Helper::arrayToDict(nullptr), std::nullopt);
    const ValueVector none;
    EXPECT_EQ(Helper::arrayToDict(&none), ValueMap{});
    const ValueVector two = {Value("x"), Value(2)};
    EXPECT_EQ(Helper::arrayToDict(&two), (ValueMap{{"0", Value("x")}, {"1", Value(2)}}));
}

TEST_F(HelperTest, CrashReporterAndVersion) {
    kite::host::Bundle::getMain().setInfoValue(kite::host::Bundle::kShortVersionKey, "");
    EXPECT_EQ(run("call('Helper', 'getAppVersion')"), "undefined");
    kite::host::Bundle::getMain().setInfoValue(kite::host::Bundle::kShortVersionKey, "2.4.1");
    EXPECT_EQ(run("call('Helper', 'getAppVersion')"), "2.4.1");
    run("call('Helper', 'initCrashReporter:debug:', 'crash-app-9', true)");
    const auto lines = records(kite::shell::CrashReporter::kRecordFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("op").toString(), "start");
    EXPECT_EQ(lines[0].at("appId").toString(), "crash-app-9");
}

}  // namespace
