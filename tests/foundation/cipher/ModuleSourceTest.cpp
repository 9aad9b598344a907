/*
 * Checks the string functions applied to a script module: deriving its .jsc name, adding the
 * folder argument to requireModule calls, wrapping the source in a function call and shortening
 * paths for reports. All of them map text to text. The first two therefore run from tables of
 * TextCase, and the others inspect the returned string directly.
 */
#include "foundation/cipher/ModuleSource.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

class CompanionName : public testing::TestWithParam<TextCase> {};

TEST_P(CompanionName, CutsBeforeTheLastDot) {
    EXPECT_EQ(ModuleSource::companionName(GetParam().input), GetParam().expected);
}

// The dot is looked for in the whole path, so a.b/c is cut inside the folder name and gives a.jsc.
// A dot at the very start does not count, which keeps .hidden whole.
INSTANTIATE_TEST_SUITE_P(Paths, CompanionName,
                         testing::Values(TextCase{"main.js", "main.jsc"}, TextCase{"src/a.b.js", "src/a.b.jsc"},
                                         TextCase{"a.b/c", "a.jsc"}, TextCase{"noext", "noext.jsc"},
                                         TextCase{".hidden", ".hidden.jsc"}, TextCase{"", ".jsc"}));

class RequireModuleRewrite : public testing::TestWithParam<TextCase> {};

TEST_P(RequireModuleRewrite, AddsTheScriptFolderArgument) {
    EXPECT_EQ(ModuleSource::rewriteRequireModuleCalls(GetParam().input), GetParam().expected);
}

// A letter or digit right before the name makes it another identifier, while an underscore does
// not stop the rewrite. The closing parenthesis is found by nesting depth, and those inside quotes
// do not count: in ')(' the first one would otherwise end the call early. Calls with no argument
// or no closing parenthesis stay unchanged.
INSTANTIATE_TEST_SUITE_P(
    Calls, RequireModuleRewrite,
    testing::Values(
        TextCase{"requireModule('a')", "requireModule('a', currentScriptDir)"},
        TextCase{"var x = requireModule(\"b\");", "var x = requireModule(\"b\", currentScriptDir);"},
        TextCase{"myrequireModule('a')", "myrequireModule('a')"},
        TextCase{"x2requireModule('a')", "x2requireModule('a')"},
        TextCase{"_requireModule('a')", "_requireModule('a', currentScriptDir)"},
        TextCase{"requireModule(path.join(a, b))", "requireModule(path.join(a, b), currentScriptDir)"},
        TextCase{"requireModule(f(g(1)), 2)", "requireModule(f(g(1)), 2, currentScriptDir)"},
        TextCase{"requireModule(')(')", "requireModule(')(', currentScriptDir)"},
        TextCase{"requireModule('a');requireModule('b')",
                 "requireModule('a', currentScriptDir);requireModule('b', currentScriptDir)"},
        TextCase{"requireModule()", "requireModule()"},
        TextCase{"requireModule('unclosed'", "requireModule('unclosed'"},
        TextCase{"no calls here", "no calls here"}));

TEST(ModuleWrapper, KeepsLineNumbersAndPassesTheFolder) {
    const std::string text = ModuleSource::wrapModule("line1\nline2", "/game/src/");
    // The first newline in the result must be the one after line1, or reported line numbers would
    // no longer match the source.
    EXPECT_EQ(text.find('\n'), text.find("line1") + 5) << "nothing may break the line before the source";
    EXPECT_NE(text.find("})('/game/src/'); "), std::string::npos);
}

TEST(ModuleWrapper, EscapesQuotesBackslashesAndLineBreaksOfTheFolder) {
    // The bytes E2 80 A8 are U+2028 in UTF-8, a line terminator in JavaScript that older engines
    // refuse inside a string literal.
    const std::string text = ModuleSource::wrapModule("", "/a'b\\c\nd\xE2\x80\xA8/");
    EXPECT_NE(text.find("})('/a\\'b\\\\c\\nd\\u2028/'); "), std::string::npos) << text;
}

TEST(ModuleWrapper, KeepsLongFoldersWhole) {
    // At 2002 characters, the folder would be cut by a small fixed-size buffer.
    const std::string folder = "/" + std::string(2000, 'x') + "/";
    EXPECT_NE(ModuleSource::wrapModule("", folder).find(folder + "'); "), std::string::npos);
}

TEST(ReportName, DropsTheBundlePrefix) {
    EXPECT_EQ(ModuleSource::reportName("/var/app/Game.app/src/a.js"), "src/a.js");
    EXPECT_EQ(ModuleSource::reportName("/games/sample/src/a.js"), "/games/sample/src/a.js");
}

}  // namespace
