/*
 * Checks how the player's command line turns into options, within the test process and without
 * starting the player. A local helper builds an argument list from words and calls
 * PlayerOptions::parse, which fills in either the options or an error text for the test to read.
 * Each parse gets fresh options and a fresh error, so no value carries over from one case to the
 * next. One test parses nothing: it collects the exit statuses from the README's table and from
 * the help text and requires the two sets to be equal.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/player/PlayerOptions.h"

namespace kite {
namespace player {
namespace {

// The words are taken by value because argv needs writable characters and the program name has to
// go in front. The insertion comes before the pointers are taken, as it can move the strings. The
// words are gone once this returns, so the options must hold copies of what they keep.
bool parse(std::vector<std::string> words, PlayerOptions& options, std::string& error) {
    words.insert(words.begin(), "kite-player");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    return PlayerOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(PlayerOptionsTest, ReadsEveryOption) {
    PlayerOptions options;
    std::string error;
    // The word without dashes is the game folder. --window takes no value: --events follows it
    // directly and is still read as an option.
    ASSERT_TRUE(parse({"game", "--frames", "3", "--fps", "0", "--screen", "375x812@3", "--window", "--events", "e.jsonl",
                       "--screenshot", "s.png", "--data-dir", "d", "--lang", "zh-Hans"},
                      options, error))
        << error;
    EXPECT_EQ(options.gameDir, "game");
    EXPECT_EQ(options.frames, 3);
    EXPECT_EQ(options.fps, 0);
    EXPECT_DOUBLE_EQ(options.screenWidth, 375);
    EXPECT_DOUBLE_EQ(options.screenHeight, 812);
    EXPECT_DOUBLE_EQ(options.screenScale, 3);
    EXPECT_TRUE(options.window);
    EXPECT_EQ(options.eventsFile, "e.jsonl");
    EXPECT_EQ(options.screenshotFile, "s.png");
    EXPECT_EQ(options.dataDir, "d");
    EXPECT_EQ(options.language, "zh-Hans");
}

TEST(PlayerOptionsTest, ReadsTheNetworkOptions) {
    PlayerOptions options;
    std::string error;
    // --host may be repeated: each use adds an entry, kept in the order given, with an IPv4 or an
    // IPv6 address after the equals sign.
    ASSERT_TRUE(parse({"--network", "wwan", "--ca-file", "ca.pem", "--host", "sdk.kite.test=127.0.0.1", "--host",
                       "uc.kite.test=::1", "--max-response-mib", "16", "--max-image-mib", "32"},
                      options, error))
        << error;
    EXPECT_EQ(options.network, "wwan");
    EXPECT_EQ(options.caFile, "ca.pem");
    EXPECT_EQ(options.maxResponseMib, 16);
    EXPECT_EQ(options.maxImageMib, 32);
    EXPECT_EQ(options.hosts, (std::vector<std::string>{"sdk.kite.test=127.0.0.1", "uc.kite.test=::1"}));
}

TEST(PlayerOptionsTest, ReadsTheAudioOutput) {
    for (const char* choice : {"null", "system", "wave:out.wav"}) {
        PlayerOptions options;
        std::string error;
        ASSERT_TRUE(parse({"--audio", choice}, options, error)) << error;
        // The choice is stored as written, so the "wave:" prefix stays in front of the file name.
        EXPECT_EQ(options.audio, choice);
    }
}

TEST(PlayerOptionsTest, DefaultsStandForThePhoneTheGameTargets) {
    PlayerOptions options;
    std::string error;
    // An empty command line parses, so a missing game folder is not an error at this stage; it
    // shows only as an empty gameDir.
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_TRUE(options.gameDir.empty());
    EXPECT_EQ(options.frames, 0);
    EXPECT_EQ(options.fps, 60);
    EXPECT_DOUBLE_EQ(options.screenWidth, 375);
    EXPECT_DOUBLE_EQ(options.screenHeight, 667);
    EXPECT_DOUBLE_EQ(options.screenScale, 2);
    EXPECT_FALSE(options.window);
}

TEST(PlayerOptionsTest, RefusesMalformedCommandLines) {
    // Numbers must use up their whole word, so "3x", "2s" and "10x10@2junk" are refused, and the
    // sizes and the scale of a screen must be whole. An option at the end without its value and a
    // second game folder are refused too.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},           {"--frames", "-1"},      {"--frames", "3x"},       {"--fps", "fast"},
        {"--screen", "375"},    {"--screen", "0x10@2"},  {"--screen", "10x10@"},   {"--screen", "10x10@2junk"},
        {"--bogus", "1"},       {"one", "two"},          {"--lang"},
        {"--network", "lte"},   {"--host", "sdk.kite.test"}, {"--host", "a=not-an-address"}, {"--ca-file"},
        {"--audio", "pulse"},   {"--audio", "wave:"},    {"--audio"},
        {"--screen", "2.5x10@1"}, {"--screen", "10x2.5@1"}, {"--screen", "10x10@1.5"},
        {"--timeout", "0"},     {"--timeout", "nan"},    {"--timeout", "-1"},      {"--timeout", "2s"},
        {"--timeout"},          {"--max-response-mib", "0"}, {"--max-response-mib", "many"},
        {"--max-image-mib", "0"}, {"--max-image-mib", "many"},
    };
    for (const auto& words : cases) {
        PlayerOptions options;
        std::string error;
        std::string joined;
        for (const std::string& word : words) joined += word + " ";
        SCOPED_TRACE(joined);
        EXPECT_FALSE(parse(words, options, error));
        // A refusal has to come with a text, since the return value alone does not say which word
        // was wrong.
        EXPECT_FALSE(error.empty());
    }
}

// Today's options all parse; what is not one of them is named as unknown, whether or not a
// word follows it.
TEST(PlayerOptionsTest, NamesAnUnknownOption) {
    // "--frame" is one letter short of an existing option: names must match in full, and an
    // abbreviation counts as unknown.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--verbose"}, {"--verbose", "game"}, {"game", "--frame", "3"}}) {
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parse(words, options, error));
        EXPECT_EQ(error.rfind("unknown option --", 0), 0u) << error;
    }
}

TEST(PlayerOptionsTest, ReadsTheSwitchesThatEndAtOnce) {
    PlayerOptions options;
    std::string error;
    // --version does not stop the parsing, so the --help after it is recorded as well.
    ASSERT_TRUE(parse({"--version", "--help"}, options, error)) << error;
    EXPECT_TRUE(options.version);
    EXPECT_TRUE(options.help);
}

// The statuses of the README's table under "Exit statuses": its rows start with "| N |".
std::set<int> readmeExitStatuses() {
    // Without the variable the README is looked for in the current folder. A file that cannot be
    // opened gives an empty set, which the calling test reports.
    const char* source = std::getenv("KITE_SOURCE_DIR");
    std::ifstream readme(std::string(source != nullptr ? source : ".") + "/README.md");
    std::set<int> statuses;
    const std::regex row("^\\| ([0-9]+) \\| ");
    std::smatch match;
    bool underHeading = false;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        // The heading must begin its line with these words, with no mark in front. Tables before
        // it are ignored.
        if (line.rfind("Exit statuses", 0) == 0) underHeading = true;
        if (!underHeading) continue;
        if (line.rfind("|", 0) == 0) {
            inTable = true;
        } else if (inTable) {
            // The first line without a leading bar after the table ends the search, so numbered
            // rows of later tables are not taken for statuses. Text between the heading and the
            // table is skipped.
            break;
        }
        if (std::regex_search(line, match, row)) statuses.insert(std::stoi(match[1]));
    }
    return statuses;
}

// The numbers of the help's exit status paragraph, which names each status once.
std::set<int> helpExitStatuses() {
    const std::string help = PlayerOptions::usage();
    const size_t start = help.find("Exit status:");
    // The paragraph runs up to the first "README" in the whole help text, so that word must not
    // appear earlier. If it is absent, the rest of the help is taken.
    const std::string paragraph = start == std::string::npos ? "" : help.substr(start, help.find("README") - start);
    std::set<int> statuses;
    // Every number standing alone in the paragraph counts as a status, so it must not mention any
    // other number. Digits attached to letters do not match.
    const std::regex number("\\b[0-9]+\\b");
    for (auto at = std::sregex_iterator(paragraph.begin(), paragraph.end(), number); at != std::sregex_iterator(); ++at) {
        statuses.insert(std::stoi(at->str()));
    }
    return statuses;
}

// A CI job reads the statuses from either; they must not tell it different things.
TEST(PlayerOptionsTest, TheHelpListsTheReadmesExitStatuses) {
    const std::set<int> readme = readmeExitStatuses();
    // Without this check two empty sets would compare equal and the test would pass with nothing
    // read.
    ASSERT_GE(readme.size(), 2u) << "the README's exit status table was not found";
    EXPECT_EQ(helpExitStatuses(), readme);
}

TEST(PlayerOptionsTest, ReadsTheTimeoutInSeconds) {
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--timeout", "2.5"}, options, error)) << error;
    EXPECT_DOUBLE_EQ(options.timeout, 2.5);
}

TEST(PlayerOptionsTest, AScreenWithoutScaleHasOnePixelPerPoint) {
    PlayerOptions options;
    std::string error;
    // Giving --screen without "@" sets the scale to 1; the default scale of 2 holds only when the
    // option is left out.
    ASSERT_TRUE(parse({"--screen", "320x480"}, options, error));
    EXPECT_DOUBLE_EQ(options.screenScale, 1);
}

}  // namespace
}  // namespace player
}  // namespace kite
