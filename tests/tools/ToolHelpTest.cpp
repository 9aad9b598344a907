#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Output {
    int status = -1;
    std::string out;
};

// Standard output only: the usage asked for belongs there, not among the complaints.
Output runTool(const std::string& name, const std::string& arguments) {
    const char* binaryDir = std::getenv("KITE_BINARY_DIR");
    const std::string command =
        std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/" + name + " " + arguments + " 2>/dev/null";
    Output output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) output.out.append(buffer, n);
    const int status = pclose(pipe);
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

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
            const Output output = runTool(tool, flag);
            EXPECT_EQ(output.status, 0);
            EXPECT_EQ(output.out.rfind("usage: " + tool, 0), 0u) << output.out;
        }
    }
}

// The runtime's version and the engine's, one line each, for the tools that start it.
TEST(ToolHelpTest, ToolsThatRunScriptPrintTheirVersions) {
    for (const char* tool : {"kite-player", "kite-js"}) {
        SCOPED_TRACE(tool);
        const Output output = runTool(tool, "--version");
        EXPECT_EQ(output.status, 0);
        EXPECT_EQ(output.out.rfind(std::string(tool) + " ", 0), 0u) << output.out;
        EXPECT_NE(output.out.find("\nV8 "), std::string::npos) << output.out;
    }
}

}  // namespace
