// A game that updates itself from script in the built player: 1.0.0 in its bundle, 1.0.1
// on a loopback server, then a second start that finds nothing newer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/foundation/files/ZipFixture.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;
using kite::player::testing::slurp;
using kite::testing::LoopbackHttpServer;

// Both the body served for a.txt and the text the game is expected to print once it has updated.
constexpr const char* kNewA = "a from 1.0.1";

// The prefix is cut off and getline drops the newline, so with the prefix "JS: " the line "JS:
// event 4" yields "event 4".
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    }
    return found;
}

// The events the game printed, without the byte progress of single files (whether a
// whole percent is crossed depends on how the bytes arrive), runs of one event collapsed.
std::vector<std::string> eventTrail(const std::string& out) {
    // The whole event must match: a 5, a space, then text that does not open with @ or a colon and
    // holds no later colon. "5 a.txt" is dropped this way, while "5", "5 @version" and "5: Start
    // to update..." stay.
    const std::regex byteProgress("5 [^@:][^:]*");
    std::vector<std::string> trail;
    for (const std::string& event : linesStartingWith(out, "JS: event ")) {
        if (std::regex_match(event, byteProgress)) continue;
        // Only neighbours collapse, so a "5" that returns after another event is kept. Byte
        // progress was skipped before this point and therefore does not split a run.
        if (trail.empty() || trail.back() != event) trail.push_back(event);
    }
    return trail;
}

class HotUpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = kite::testing::makeScratchFolder("kite-player-hot-update");
        ASSERT_FALSE(scratch.empty());
        // The trailing slash matters: storedFiles cuts this length off each path, other paths are
        // appended to it directly, and the root the game prints is compared with it.
        storage = scratch + "/remote-assets/";
        serve("/version.manifest", [this] { return manifest(false); });
        serve("/project.manifest", [this] { return manifest(true); });
        serve("/a.txt", [] { return std::string(kNewA); });
        // The archive is built once and captured by value, since the handler runs long after SetUp
        // has returned.
        const std::string zip = kite::test::zipBytes({{"d/", ""}, {"d/c.txt", "inside 1.0.1"}});
        serve("/d.zip", [zip] { return zip; });
        ASSERT_TRUE(server.start());
        // Written after the start because the URL contains the port. It lies in the data folder
        // handed to the player, where the game can find the server.
        std::ofstream(scratch + "/update-server.txt") << server.url("");
    }
    void TearDown() override {
        server.stop();
        std::filesystem::remove_all(scratch);
    }

    // Bodies are made at the request: the manifests name the server, whose port is known
    // only once it has started.
    void serve(const std::string& path, std::function<std::string()> body) {
        server.route(path, [body](LoopbackHttpServer::Exchange& exchange) { exchange.respond(200, {}, body()); });
    }

    // 1.0.1 changes a.txt, keeps b.txt and adds a package holding d/c.txt.
    std::string manifest(bool withAssets) const {
        // The "md5" values act as tags to compare, not as digests of the bodies. b.txt carries a
        // tag of 1.0.0, which leaves a.txt and d.zip as the two files to update.
        std::string json = "{\"version\": \"1.0.1\", \"packageUrl\": \"" + server.url("/") +
                           "\", \"remoteManifestUrl\": \"" + server.url("/project.manifest") +
                           "\", \"remoteVersionUrl\": \"" + server.url("/version.manifest") + "\"";
        if (withAssets) {
            json += R"(, "assets": {"a.txt": {"md5": "a-1.0.1"}, "b.txt": {"md5": "b-1.0.0"},)"
                    R"( "d.zip": {"md5": "d-1.0.1", "compressed": true}})";
        }
        return json + "}";
    }

    // Every call uses the same data folder, so a second run starts from what the first one stored.
    PlayerRun play() {
        return kite::player::testing::runPlayer("'" + fixture("hot-update") + "' --fps 60 --frames 3000 --data-dir '" +
                                                scratch + "'");
    }

    // The iterator throws when the folder does not exist, so call this only after a run that has
    // created it.
    std::set<std::string> storedFiles() const {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(storage)) {
            if (entry.is_regular_file()) files.insert(entry.path().string().substr(storage.size()));
        }
        return files;
    }

    LoopbackHttpServer server;
    std::string scratch;
    std::string storage;
};

TEST_F(HotUpdateRunTest, UpdatesItselfOnceAndThenFindsItselfUpToDate) {
    const PlayerRun first = play();
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::vector<std::string> trail = eventTrail(first.out);
    // The size is asserted because entries 5 and 7 are indexed below.
    ASSERT_EQ(trail.size(), 9u) << first.out;
    // The two files finish in either order, each reported by a progress and then itself.
    const std::set<std::string> updated{trail[5], trail[7]};
    EXPECT_EQ(updated, (std::set<std::string>{"6 a.txt", "6 d.zip"})) << first.out;
    // The two file events are put back in the order they arrived, which leaves the rest of the
    // sequence to be compared exactly.
    EXPECT_EQ(trail, (std::vector<std::string>{"5 @version", "5 @manifest", "3",
                                               "5: Start to update 2 files from remote package.", "5", trail[5], "5",
                                               trail[7], "8"}))
        << first.out;
    const std::vector<std::string> said = linesStartingWith(first.out, "JS: ");
    // Guards the indexing of the first two lines and the step three back from the end.
    ASSERT_GE(said.size(), 5u);
    EXPECT_EQ(said[0], "local 1.0.0");
    EXPECT_EQ(said[1], "a.txt a from 1.0.0");
    EXPECT_EQ(std::vector<std::string>(said.end() - 3, said.end()),
              (std::vector<std::string>{"state 12", "root " + storage, std::string("a.txt ") + kNewA}));
    // b.txt is absent because it did not change, and d.zip because only its unpacked content
    // stays.
    EXPECT_EQ(storedFiles(), (std::set<std::string>{"a.txt", "d/c.txt", "project.manifest"}));
    EXPECT_EQ(slurp(storage + "d/c.txt"), "inside 1.0.1");
    EXPECT_FALSE(std::filesystem::exists(scratch + "/remote-assets_temp"));

    // Taken between the runs, so an equal count at the end proves that the second start fetched
    // the version manifest but not the full one.
    const size_t manifestRequests = server.requestCount("/project.manifest");
    const PlayerRun second = play();
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(linesStartingWith(second.out, "JS: "),
              (std::vector<std::string>{"local 1.0.1", std::string("a.txt ") + kNewA, "event 5 @version", "event 4",
                                        "state 12", "root " + storage, std::string("a.txt ") + kNewA}))
        << second.out;
    EXPECT_EQ(server.requestCount("/project.manifest"), manifestRequests);
}

}  // namespace
