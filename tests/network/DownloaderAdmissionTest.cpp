#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/network/DownloaderFixture.h"

namespace kite {
namespace network {
namespace {

using testing::LoopbackHttpServer;

const std::vector<std::string> kNames = {"a", "b", "c", "d", "e", "f", "g", "h"};

// Each /hold/<name> answers <name> once its gate opens.
class DownloaderAdmissionTest : public DownloaderFixture {
protected:
    void addRoutes() override {
        for (const std::string& name : kNames) {
            server.route("/hold/" + name, [name](LoopbackHttpServer::Exchange& exchange) {
                if (exchange.waitForGate(name)) exchange.respond(200, {}, name);
            });
        }
    }

    void create(Downloader& downloader, const std::string& name) {
        downloader.createDownloadDataTask(server.url("/hold/" + name), name);
    }

    // The names in the order their requests arrived; the first `startedTogether` were
    // started at once, so their order among themselves is the network's, and they are sorted.
    std::vector<std::string> requested(size_t startedTogether = 1) const {
        std::vector<std::string> names;
        for (const auto& request : server.requests()) names.push_back(request.path.substr(6));
        std::sort(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(startedTogether, names.size())));
        return names;
    }

    bool awaitRequests(size_t count) {
        return pump.until([&] { return server.requests().size() >= count; });
    }
};

TEST_F(DownloaderAdmissionTest, NoMoreThanTheLimitRunAndTheWaitingStartInOrder) {
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 2;
    Downloader& downloader = makeDownloader(hints);
    for (const char* name : {"a", "b", "c", "d"}) create(downloader, name);
    ASSERT_TRUE(server.awaitWaiting("a", 1));
    ASSERT_TRUE(server.awaitWaiting("b", 1));
    pump.settle();
    EXPECT_EQ(server.requests().size(), 2u);

    server.openGate("a");
    ASSERT_TRUE(runUntilFinished("a"));
    ASSERT_TRUE(server.awaitWaiting("c", 1));
    // b and c run: a task made now waits behind d instead of running as a third.
    create(downloader, "e");
    pump.settle();
    EXPECT_EQ(requested(2), (std::vector<std::string>{"a", "b", "c"}));

    server.openGate("b");
    ASSERT_TRUE(runUntilFinished("b"));
    ASSERT_TRUE(server.awaitWaiting("d", 1));
    pump.settle();
    EXPECT_EQ(requested(2), (std::vector<std::string>{"a", "b", "c", "d"}));

    for (const char* name : {"c", "d", "e"}) server.openGate(name);
    ASSERT_TRUE(pump.until([&] { return finished("c") && finished("d") && finished("e"); }));
    EXPECT_EQ(requested(2), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(outcomes["e"].body, "e");
}

TEST_F(DownloaderAdmissionTest, AnAbortedWaitingTaskGivesUpItsTurn) {
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 1;
    Downloader& downloader = makeDownloader(hints);
    create(downloader, "a");
    auto waiting = downloader.createDownloadDataTask(server.url("/hold/b"), "b");
    create(downloader, "c");
    downloader.abort(waiting);
    ASSERT_TRUE(runUntilFinished("b"));
    EXPECT_EQ(outcomes["b"].internalCode, -4);
    server.openGate("a");
    server.openGate("c");
    ASSERT_TRUE(pump.until([&] { return finished("a") && finished("c"); }));
    EXPECT_EQ(requested(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(DownloaderAdmissionTest, ADefaultDownloaderRunsSixAtOnce) {
    Downloader& downloader = makeDownloader();
    for (const std::string& name : kNames) create(downloader, name);
    ASSERT_TRUE(awaitRequests(6));
    ASSERT_TRUE(server.awaitWaiting("f", 1));
    pump.settle();
    EXPECT_EQ(server.requests().size(), 6u);
    for (const std::string& name : kNames) server.openGate(name);
    ASSERT_TRUE(pump.until([&] { return finished("h"); }));
}

TEST_F(DownloaderAdmissionTest, ALimitOfZeroStillRunsOneAtATime) {
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 0;
    Downloader& downloader = makeDownloader(hints);
    create(downloader, "a");
    create(downloader, "b");
    ASSERT_TRUE(server.awaitWaiting("a", 1));
    pump.settle();
    EXPECT_EQ(server.requests().size(), 1u);
    server.openGate("a");
    server.openGate("b");
    ASSERT_TRUE(pump.until([&] { return finished("b"); }));
}

}  // namespace
}  // namespace network
}  // namespace kite
