/*
 * Runs whole hot updates in one process, with a manager under test, an HTTP server on the loopback
 * and a scheduler that the test pumps by hand. A test changes what is offered with serve(), makes
 * a manager, starts the update and pumps until the event it wants has been recorded. The server's
 * handlers look the answer up in the served map, which is guarded by a mutex because tests change
 * it while requests come in; the recorded events and the list of managers have no lock. The
 * scheduler must be set before a manager exists and may go only when no session is alive.
 */
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/AsyncTaskPool.h"
#include "host/urlsession/UrlSession.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "hot-update/AssetsManagerEx.h"
#include "hot-update/EventAssetsManagerEx.h"
#include "hot-update/StagedInstallation.h"
#include "tests/foundation/files/FileUtilsFixture.h"
#include "tests/foundation/files/ZipFixture.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/host/urlsession/support/SchedulerPump.h"

namespace kite::extension {

// What one event said, and what the manager showed while it was delivered.
struct EventRecord {
    HotUpdateEventCode code;
    std::string assetId;
    std::string message;
    int curleCode;
    int curlmCode;
    HotUpdateState state;
    bool resuming;
    int totalFiles;
    float percent;
};

// A game whose bundle holds version 1.0.0 and a loopback server offering 1.0.1: a.txt
// changed ("hello", with a checkable md5), b.txt unchanged, and d.zip added (holding "d/"
// and "d/c.txt"). Managers made here record their events and are released at the end.
class HotUpdateTest : public kite::test::FileUtilsTest {
protected:
    enum class Mode { Serve, NotFound, DropMidBody, Endless, EndlessAnnounced };
    struct Served {
        std::string body;
        Mode mode = Mode::Serve;
        // The first request waits at a gate named after the path until the test opens it.
        bool holdFirst = false;
    };

    // What an endless answer sends at most before it stops by itself.
    static constexpr size_t kMostEndlessBytes = 64u << 20;

    static constexpr const char* kNewA = "hello";
    // Belongs to the text in kNewA, so the two have to change together; an a.txt with other
    // contents makes the update fail.
    static constexpr const char* kNewAMd5 = "5d41402abc4b2a76b9719d911017c592";
    static constexpr const char* kServedPaths[] = {"/version.manifest", "/project.manifest", "/a.txt", "/b.txt",
                                                   "/d.zip", "/evil.txt"};

    void SetUp() override {
        // Comes first because the storage folder below is built from the base fixture's documents
        // folder.
        FileUtilsTest::SetUp();
        host::UrlSessionConfiguration::setMainScheduler(pump.scheduler());
        AsyncTaskPool::getInstance()->setScheduler(pump.scheduler());
        for (const char* path : kServedPaths) {
            // The handler captures this copy by value, since it runs long after the loop has
            // ended.
            std::string route = path;
            server.route(route, [this, route](testing::LoopbackHttpServer::Exchange& exchange) {
                answer(route, exchange);
            });
        }
        // The manifests below contain addresses from server.url(), so they are built once the
        // server is running.
        ASSERT_TRUE(server.start());
        storage = documents + "hotfix/";
        // Kept in a member so that a test which replaced /d.zip can serve the good archive again.
        zip = kite::test::zipBytes({{"d/", ""}, {"d/c.txt", "inside"}});
        serve("/version.manifest", versionJson("1.0.1"));
        serve("/project.manifest", remoteManifestJson("1.0.1", "\"a.txt\": {\"md5\": \"" + std::string(kNewAMd5) + "\"}"));
        serve("/a.txt", kNewA);
        serve("/d.zip", zip);
        bundleFile("project.manifest", localManifestJson("1.0.0"));
    }

    void TearDown() override {
        // Managers go first, while the scheduler and the server are still there for whatever they
        // leave running.
        for (AssetsManagerEx* manager : managers) manager->release();
        managers.clear();
        // Sessions may need the scheduler to finish, so it is pumped until none is left; only then
        // are the server stopped and the schedulers taken away.
        EXPECT_TRUE(pump.until([] { return host::UrlSession::getLiveSessionCount() == 0; }));
        server.stop();
        AsyncTaskPool::getInstance()->setScheduler(nullptr);
        host::UrlSessionConfiguration::setMainScheduler(nullptr);
        FileUtilsTest::TearDown();
    }

    // ---- the served files ----

    void serve(const std::string& path, const std::string& body, Mode mode = Mode::Serve, bool holdFirst = false) {
        std::lock_guard<std::mutex> lock(servedMutex);
        // Replaces the whole entry, so a later call with just a path and a body also ends an
        // earlier fault mode or hold.
        served[path] = Served{body, mode, holdFirst};
    }

    // Runs for each request. It copies the entry under the lock and answers from the copy, so a
    // request held at its gate or sending endlessly does not block serve().
    void answer(const std::string& path, testing::LoopbackHttpServer::Exchange& exchange) {
        Served file;
        {
            std::lock_guard<std::mutex> lock(servedMutex);
            auto found = served.find(path);
            if (found == served.end()) {
                exchange.respond(404, {}, "missing");
                return;
            }
            file = found->second;
        }
        // Only the request that brings the count to 1 is held, so a retry passes straight through.
        // When the wait reports false, the exchange ends without an answer.
        if (file.holdFirst && server.requestCount(path) == 1 && !exchange.waitForGate(path)) return;
        switch (file.mode) {
            case Mode::Serve:
                exchange.respondWithRanges(file.body, "\"v\"");
                break;
            case Mode::NotFound:
                exchange.respond(404, {}, "missing");
                break;
            case Mode::DropMidBody:
                // Announces more than it sends: "hello" has 5 bytes but is announced as 20. The
                // added 10 keeps the answer short even for an empty body.
                exchange.send(testing::LoopbackHttpServer::statusLine(200) +
                              "Content-Length: " + std::to_string(file.body.size() * 2 + 10) + "\r\n\r\n" +
                              file.body);
                break;
            case Mode::Endless:
                // No length is announced, so the client cannot tell from the headers how much will
                // come.
                sendEndlessly(exchange, file.body, "Connection: close\r\n");
                break;
            case Mode::EndlessAnnounced:
                sendEndlessly(exchange, file.body, "Content-Length: " + std::to_string(kMostEndlessBytes) + "\r\n");
                break;
        }
    }

    // The body's start, then whitespace until the client stops reading.
    void sendEndlessly(testing::LoopbackHttpServer::Exchange& exchange, const std::string& start,
                       const std::string& lengthHeader) {
        if (!exchange.send(testing::LoopbackHttpServer::statusLine(200) + lengthHeader + "\r\n" + start)) return;
        const std::string filler(16 * 1024, ' ');
        // Counts the body's start too. A 5 byte start ends after 4096 fillers at 5 bytes past the
        // limit, because the limit is checked before each send.
        size_t sent = start.size();
        while (sent < kMostEndlessBytes && exchange.send(filler)) sent += filler.size();
        // Added once the loop has ended, so a test reads a total only after the client has stopped
        // reading or the limit is reached. A failed filler is not counted.
        endlessBytesSent += sent;
    }

    // Request targets (path and query) that asked for `path`.
    std::vector<std::string> targetsOf(const std::string& path) const {
        std::vector<std::string> targets;
        for (const auto& request : server.requests()) {
            if (request.path == path) targets.push_back(request.target);
        }
        return targets;
    }

    // ---- manifests ----

    std::string versionJson(const std::string& version) const {
        return "{\"version\": \"" + version + "\", \"packageUrl\": \"" + server.url("/") +
               "\", \"remoteManifestUrl\": \"" + server.url("/project.manifest") + "\", \"remoteVersionUrl\": \"" +
               server.url("/version.manifest") + "\"}";
    }

    std::string manifestJson(const std::string& version, const std::string& assets) const {
        std::string json = versionJson(version);
        // Takes off the closing brace of versionJson() so that the assets become one more member;
        // the text there must therefore keep ending in that brace.
        json.pop_back();
        return json + ", \"assets\": {" + assets + "}}";
    }

    std::string localManifestJson(const std::string& version) const {
        // These md5 values are plain markers that are only compared as text. The remote manifest
        // repeats "b-v1", which leaves a.txt and d.zip as the differences.
        return manifestJson(version, R"("a.txt": {"md5": "a-v1"}, "b.txt": {"md5": "b-v1"})");
    }

    // The remote 1.0.1 with `aEntry` for a.txt (and an optional extra entry).
    std::string remoteManifestJson(const std::string& version, const std::string& aEntry,
                                   const std::string& extra = "") const {
        // aEntry must not be empty, as a comma follows it directly, and `extra` comes without a
        // comma of its own.
        std::string assets = aEntry + R"(, "b.txt": {"md5": "b-v1"}, "d.zip": {"md5": "zip-v2", "compressed": true})";
        if (!extra.empty()) assets += ", " + extra;
        return manifestJson(version, assets);
    }

    // ---- managers and their events ----

    AssetsManagerEx* makeManager(const std::string& manifestUrl = "project.manifest") {
        return makeManagerAt(manifestUrl, storage);
    }

    AssetsManagerEx* makeManagerAt(const std::string& manifestUrl, const std::string& storagePath) {
        auto* manager = new AssetsManagerEx(manifestUrl, storagePath);
        // The list holds the reference from `new`; TearDown() or releaseManager() gives it up.
        managers.push_back(manager);
        // All managers record into the same list, with nothing to tell whose event it was. A test
        // that sets its own callback replaces this one and has to record for itself.
        manager->setEventCallback([this, manager](EventAssetsManagerEx* event) {
            events.push_back(EventRecord{static_cast<HotUpdateEventCode>(event->getEventCode()), event->getAssetId(),
                                         event->getMessage(), event->getCURLECode(), event->getCURLMCode(),
                                         manager->getState(), event->isResuming(), event->getTotalFiles(),
                                         event->getPercent()});
        });
        return manager;
    }

    void releaseManager(AssetsManagerEx* manager) {
        // Taking the manager off the list keeps TearDown() from releasing it a second time. It
        // must be one made here and still listed.
        managers.erase(std::find(managers.begin(), managers.end(), manager));
        manager->release();
    }

    // "*" matches any asset, while an empty id matches only events that name no asset.
    size_t countOf(HotUpdateEventCode code, const std::string& assetId = "*") const {
        size_t count = 0;
        for (const EventRecord& event : events) {
            if (event.code == code && (assetId == "*" || event.assetId == assetId)) ++count;
        }
        return count;
    }

    bool runUntil(HotUpdateEventCode code) {
        // An event recorded earlier counts as well, so clear `events` before waiting for a second
        // run.
        return pump.until([&] { return countOf(code) > 0; });
    }

    // Ends with UpdateFinished or UpdateFailed.
    bool runUntilUpdateEnds() {
        return pump.until([&] {
            return countOf(HotUpdateEventCode::UpdateFinished) + countOf(HotUpdateEventCode::UpdateFailed) > 0;
        });
    }

    // The pointer leads into `events` and is good only until another event is recorded or the list
    // is cleared.
    const EventRecord* firstOf(HotUpdateEventCode code, const std::string& assetId = "*") const {
        for (const EventRecord& event : events) {
            if (event.code == code && (assetId == "*" || event.assetId == assetId)) return &event;
        }
        return nullptr;
    }

    // Event codes (with asset ids) in order, runs of the same one collapsed.
    std::vector<std::string> trail() const {
        std::vector<std::string> names;
        for (const EventRecord& event : events) {
            std::string name = std::to_string(static_cast<int>(event.code));
            if (!event.assetId.empty()) name += ":" + event.assetId;
            // Only neighbours are collapsed: a.txt, a.txt, b.txt, a.txt under one code gives three
            // entries.
            if (names.empty() || names.back() != name) names.push_back(name);
        }
        return names;
    }

    // Every file below `root`, relative to it (directories end with "/").
    static std::vector<std::string> filesBelow(const std::string& root) {
        std::vector<std::string> found;
        std::error_code error;
        // `root` must end with "/", or the relative paths would start with one. A folder that
        // cannot be opened gives an empty list, since the error goes into `error` instead of being
        // thrown.
        for (auto it = std::filesystem::recursive_directory_iterator(root, error);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            std::string relative = it->path().string().substr(root.size());
            found.push_back(it->is_directory() ? relative + "/" : relative);
        }
        // Directories are read in no fixed order, so sorting makes the results comparable.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Starts a program with these arguments (the first is its path); 0 when it cannot start.
    static pid_t spawnChild(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        // The pointers lead into the by-value parameter, which lives until the spawn call has
        // returned.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // The path is used as given, without a search through PATH. The caller has to wait for the
        // child it gets.
        return posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : 0;
    }

    testing::LoopbackHttpServer server;
    testing::SchedulerPump pump;
    std::mutex servedMutex;
    std::map<std::string, Served> served;
    std::atomic<size_t> endlessBytesSent{0};
    std::string storage;
    std::string zip;
    std::vector<AssetsManagerEx*> managers;
    std::vector<EventRecord> events;
};

}  // namespace kite::extension
