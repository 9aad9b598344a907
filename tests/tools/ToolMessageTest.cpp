// The animation tools print data for comparisons on standard output: every message, the
// runtimes' own among them, goes to standard error, as the oracles write theirs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/tools/ToolRun.h"

namespace {

// One run of a tool: the command line, the exit status it must end with and a piece of the message
// it must print.
struct MessageCase {
    const char* name;
    const char* tool;
    const char* arguments;  // "@" stands for the source folder
    int status;
    const char* message;    // written on standard error, nowhere on standard output
};

// The statuses differ by tool: a missing animation leaves kite-dragonbones at 0 but ends
// kite-spine with 1. The inner single quotes are for the shell, which keeps a --seq value with
// spaces as one argument.
const MessageCase kCases[] = {
    {"a missing DragonBones animation", "kite-dragonbones",
     "play @/tests/dragonbones/runtime/fixtures/real/mecha_1406_ske.json mecha_1406 --seq '0:play nope 0' --frames 1",
     0, "non-existent animation: nope"},
    {"a missing armature", "kite-dragonbones",
     "pose @/tests/dragonbones/runtime/fixtures/real/mecha_1406_ske.json nope", 1, "no armature data: nope"},
    {"a missing DragonBones file", "kite-dragonbones", "dump @/tests/dragonbones/runtime/fixtures/missing_ske.json", 1,
     "cannot read"},
    {"damaged DragonBones data", "kite-dragonbones",
     "dump @/tests/dragonbones/runtime/fixtures/damaged/action_count_ske.dbbin", 1, "data refused"},
    {"a missing Spine animation", "kite-spine",
     "play @/tests/spine/runtime/fixtures/showcase.json @/tests/spine/runtime/fixtures/showcase.atlas"
     " --seq '0:nope:loop' --frames 1",
     1, "animation not found: nope"},
    {"a missing Spine skin", "kite-spine",
     "pose @/tests/spine/runtime/fixtures/showcase.json @/tests/spine/runtime/fixtures/showcase.atlas --skin nope", 1,
     "no skin nope"},
};

// Replaces every "@", so a Spine case gets both its skeleton and its atlas path. With the source
// folder /src, "dump @/a" becomes "dump /src/a"; without KITE_SOURCE_DIR the paths start at the
// working directory.
std::string withSourceFolder(const std::string& arguments) {
    const char* source = std::getenv("KITE_SOURCE_DIR");
    std::string expanded;
    for (char ch : arguments) expanded += ch == '@' ? std::string(source != nullptr ? source : ".") : std::string(1, ch);
    return expanded;
}

TEST(ToolMessageTest, MessagesGoToStandardErrorOnly) {
    for (const MessageCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const kite::testing::ToolRun run = kite::testing::runTool(c.tool, withSourceFolder(c.arguments));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A failure shows only the first 400 characters, as the animation data may be long.
        EXPECT_EQ(run.out.find(c.message), std::string::npos) << run.out.substr(0, 400);
    }
}

}  // namespace
