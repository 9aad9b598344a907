#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

TEST(ToolHelpTest, EveryToolPrintsItsUsageAndSucceeds) {
    const char* tools[] = {"kite-player",           "kite-js",          "kite-render-scene",
                           "kite-encipher-scripts", "kite-dragonbones", "kite-machine-facts",
                           "kite-api-docs"};
    for (const char* tool : tools) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(tool) + " " + flag);
            const Output output = runTool(tool, flag);
            EXPECT_EQ(output.status, 0);
            EXPECT_EQ(output.out.rfind(std::string("usage: ") + tool, 0), 0u) << output.out;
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
