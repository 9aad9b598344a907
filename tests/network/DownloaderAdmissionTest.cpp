#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/network/DownloaderFixture.h"

namespace kite {
namespace network {
namespace {

using testing::LoopbackHttpServer;

const std::vector<std::string> kNames = {"a", "b", "c", "d", "e", "f", "g", "h"};

// Each /hold/<name> answers <name> once its gate opens. Every request notes how many gates
// the test had opened when it arrived: a task that must wait for another to finish
// shows it by arriving after that gate opened, which needs no waiting for something
// not to happen.
class DownloaderAdmissionTest : public DownloaderFixture {
protected:
    void addRoutes() override {
        for (const std::string& name : kNames) {
            server.route("/hold/" + name, [this, name](LoopbackHttpServer::Exchange& exchange) {
                {
                    std::lock_guard<std::mutex> lock(arrivalsMutex);
                    openedBeforeArrival[name] = opened.load();
                }
                if (exchange.waitForGate(name)) exchange.respond(200, {}, name);
            });
        }
    }

    void create(Downloader& downloader, const std::string& name) {
        downloader.createDownloadDataTask(server.url("/hold/" + name), name);
    }

    void release(const std::string& name) {
        ++opened;
        server.openGate(name);
    }

    // Gates opened before each named request arrived, in the order of the names.
    std::vector<int> openedBefore(const std::vector<std::string>& names) {
        std::lock_guard<std::mutex> lock(arrivalsMutex);
        std::vector<int> counts;
        for (const std::string& name : names) {
            auto found = openedBeforeArrival.find(name);
            counts.push_back(found == openedBeforeArrival.end() ? -1 : found->second);
        }
        return counts;
    }

    std::atomic<int> opened{0};
    std::mutex arrivalsMutex;
    std::map<std::string, int> openedBeforeArrival;
};

TEST_F(DownloaderAdmissionTest, NoMoreThanTheLimitRunAndTheWaitingStartInOrder) {
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 2;
    Downloader& downloader = makeDownloader(hints);
    for (const char* name : {"a", "b", "c", "d"}) create(downloader, name);
    ASSERT_TRUE(server.awaitWaiting("a", 1));
    ASSERT_TRUE(server.awaitWaiting("b", 1));

    release("a");
    ASSERT_TRUE(runUntilFinished("a"));
    ASSERT_TRUE(server.awaitWaiting("c", 1));
    // b and c run: a task made now waits behind d instead of running as a third.
    create(downloader, "e");

    release("b");
    ASSERT_TRUE(runUntilFinished("b"));
    ASSERT_TRUE(server.awaitWaiting("d", 1));

    for (const char* name : {"c", "d", "e"}) release(name);
    ASSERT_TRUE(pump.until([&] { return finished("c") && finished("d") && finished("e"); }));
    // c only after a was let go, d only after b, e only after d had started.
    EXPECT_EQ(openedBefore({"a", "b", "c", "d"}), (std::vector<int>{0, 0, 1, 2}));
    EXPECT_GE(openedBefore({"e"})[0], 3);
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
    ASSERT_TRUE(server.awaitWaiting("a", 1));
    EXPECT_EQ(outcomes["b"].internalCode, -4);
    release("a");
    release("c");
    ASSERT_TRUE(pump.until([&] { return finished("a") && finished("c"); }));
    EXPECT_EQ(openedBefore({"a", "b"}), (std::vector<int>{0, -1}));
    EXPECT_GE(openedBefore({"c"})[0], 1);
}

TEST_F(DownloaderAdmissionTest, ADefaultDownloaderRunsSixAtOnce) {
    Downloader& downloader = makeDownloader();
    for (const std::string& name : kNames) create(downloader, name);
    // Waiting at its gate, a request has noted its arrival.
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) ASSERT_TRUE(server.awaitWaiting(name, 1)) << name;
    for (const std::string& name : kNames) release(name);
    ASSERT_TRUE(pump.until([&] { return finished("g") && finished("h"); }));
    EXPECT_EQ(openedBefore({"a", "b", "c", "d", "e", "f"}), (std::vector<int>(6, 0)));
    for (int count : openedBefore({"g", "h"})) EXPECT_GE(count, 1);
}

TEST_F(DownloaderAdmissionTest, ALimitOfZeroStillRunsOneAtATime) {
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 0;
    Downloader& downloader = makeDownloader(hints);
    create(downloader, "a");
    create(downloader, "b");
    ASSERT_TRUE(server.awaitWaiting("a", 1));
    release("a");
    release("b");
    ASSERT_TRUE(pump.until([&] { return finished("b"); }));
    EXPECT_EQ(openedBefore({"a"})[0], 0);
    EXPECT_GE(openedBefore({"b"})[0], 1);
}

}  // namespace
}  // namespace network
}  // namespace kite
