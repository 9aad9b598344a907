/*
 * Checks which paths may be written to and how a relative path becomes a full one. The first test
 * compares verdicts for the writable and temporary folders; the second only resolves paths.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/files/WriteSandbox.h"

namespace kite {
namespace {

TEST(WriteSandboxTest, WritesStayInTheWritableAndTheTemporaryFolders) {
    const std::string writable = "/home/player/.local/share/kite/game/";
    const std::string temporary = WriteSandbox::temporaryFolder();
    struct Case {
        std::string path;
        bool allowed;
    };
    // The folder itself passes without its final slash, yet "gamer" fails although it begins with
    // "game": whole path components must match. Paths that climb out with ".." are judged by where
    // they end.
    const Case cases[] = {
        {writable + "shot.png", true},
        {writable + "deep/er/save.plist", true},
        {"/home/player/.local/share/kite/game", true},
        {temporary + "/kite-download.part", true},
        {writable + "../other-game/save.plist", false},
        {writable + "../../../../../etc/passwd", false},
        {"/home/player/.local/share/kite/gamer/x", false},
        {"/etc/kite.conf", false},
        {"relative.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WriteSandbox::allows(c.path, writable), c.allowed);
    }
}

TEST(WriteSandboxTest, ARelativePathIsInTheWritableFolder) {
    EXPECT_EQ(WriteSandbox::resolve("shot.png", "/data/game/"), "/data/game/shot.png");
    EXPECT_EQ(WriteSandbox::resolve("shots/a.png", "/data/game"), "/data/game/shots/a.png");
    EXPECT_EQ(WriteSandbox::resolve("/abs/a.png", "/data/game/"), "/abs/a.png");
}

}  // namespace
}  // namespace kite
