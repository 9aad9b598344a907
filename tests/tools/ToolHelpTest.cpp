#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ToolRun.h"

namespace {

using kite::testing::runTool;
using kite::testing::ToolRun;

// The build's programs, as the build gathers them from the player's and the tools' folders.
std::vector<std::string> programs() {
    std::vector<std::string> names;
    std::stringstream list(KITE_PROGRAMS);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    return names;
}

TEST(ToolHelpTest, EveryToolPrintsItsUsageAndSucceeds) {
    const std::vector<std::string> tools = programs();
    // The gathering itself: a folder walk that found nothing would pass every tool.
    for (const char* known : {"kite-player", "kite-js", "kite-spine", "kite-dragonbones"}) {
        EXPECT_NE(std::find(tools.begin(), tools.end(), known), tools.end()) << known;
    }
    for (const std::string& tool : tools) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(tool + " " + flag);
            const ToolRun output = runTool(tool, flag);
            EXPECT_EQ(output.status, 0);
            // The usage asked for belongs on standard output, not among the complaints.
            EXPECT_EQ(output.out.rfind("usage: " + tool, 0), 0u) << output.out;
        }
    }
}

// The runtime's version and the engine's, one line each, for the tools that start it.
TEST(ToolHelpTest, ToolsThatRunScriptPrintTheirVersions) {
    for (const char* tool : {"kite-player", "kite-js"}) {
        SCOPED_TRACE(tool);
        const ToolRun output = runTool(tool, "--version");
        EXPECT_EQ(output.status, 0);
        EXPECT_EQ(output.out.rfind(std::string(tool) + " ", 0), 0u) << output.out;
        EXPECT_NE(output.out.find("\nV8 "), std::string::npos) << output.out;
    }
}

}  // namespace
