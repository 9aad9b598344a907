/*
 * Gives downloader tests a private world: a loopback server, a scratch documents directory and a
 * pump that delivers callbacks. Each downloader from makeDownloader() has its callbacks wired to
 * write into `outcomes`, and a test pumps until the tasks it cares about have reported. The map
 * has no lock, so the callbacks have to run on the thread that drives the pump. Process-wide
 * settings are made in SetUp and undone in TearDown, after the last session has ended.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/FileUtilsLinux.h"
#include "host/urlsession/UrlSession.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "network/Downloader.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/host/urlsession/support/SchedulerPump.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace network {

// What one task's callbacks said.
struct TaskOutcome {
    enum class Kind { None, Data, File, Error };
    Kind kind = Kind::None;
    // Counts success and error callbacks but not progress, so a value above 1 means that a task
    // ended more than once.
    int reports = 0;
    int errorCode = 0;
    int internalCode = 0;
    std::string message;
    std::string body;
    std::string storagePath;
    std::vector<int64_t> progressTotals;
    std::vector<int64_t> progressExpected;
};

// A loopback server, a main-thread scheduler the downloaders report through, a private
// documents directory, and downloaders whose callbacks record into `outcomes` by identifier.
class DownloaderFixture : public ::testing::Test {
protected:
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string readFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static std::string patternOf(size_t length) {
        std::string text(length, '\0');
        // Gives A, L, W, H and so on: index 3 is 33 % 26 = 7, an H. As 11 and 26 share no factor,
        // all 26 letters come before the pattern repeats, so lost or shifted bytes show up.
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + (i * 11) % 26);
        return text;
    }

    void SetUp() override {
        root = kite::testing::makeScratchFolder("kite-downloader-test");
        // Stopping here matters, because with an empty root the next lines would create
        // /documents/ at the top of the file system.
        ASSERT_FALSE(root.empty());
        documents = root + "/documents/";
        std::filesystem::create_directories(documents);
        FileUtilsLinux::setDocumentsDirectory(documents);
        host::UrlSessionConfiguration::setMainScheduler(pump.scheduler());
        // Called from SetUp and not from a constructor, so the override of the derived fixture is
        // reached, and before the server starts, so no request can come before its route.
        addRoutes();
        ASSERT_TRUE(server.start());
    }

    void TearDown() override {
        // The downloaders go first, while the server and scheduler still work, because their
        // cancelled transfers have yet to report through the pump. Dropping the scheduler earlier
        // would leave the sessions waiting.
        downloaders.clear();
        // A destroyed downloader lets its session go once the cancelled transfers are in.
        EXPECT_TRUE(pump.until([] { return host::UrlSession::getLiveSessionCount() == 0; }));
        server.stop();
        host::UrlSessionConfiguration::setMainScheduler(nullptr);
        FileUtilsLinux::setDocumentsDirectory("");
        std::filesystem::remove_all(root);
    }

    virtual void addRoutes() {}

    // The fixture owns the downloader until TearDown. The reference stays valid when more are
    // made, since the vector moves only the owning pointers.
    Downloader& makeDownloader(const DownloaderHints& hints = DownloaderHints()) {
        downloaders.push_back(std::make_unique<Downloader>(hints));
        Downloader& downloader = *downloaders.back();
        downloader.onDataTaskSuccess = [this](const DownloadTask& task, std::vector<unsigned char>& data) {
            TaskOutcome& outcome = record(task, TaskOutcome::Kind::Data);
            outcome.body.assign(data.begin(), data.end());
        };
        downloader.onFileTaskSuccess = [this](const DownloadTask& task) { record(task, TaskOutcome::Kind::File); };
        downloader.onTaskError = [this](const DownloadTask& task, int code, int internal, const std::string& message) {
            TaskOutcome& outcome = record(task, TaskOutcome::Kind::Error);
            outcome.errorCode = code;
            outcome.internalCode = internal;
            outcome.message = message;
        };
        downloader.onTaskProgress = [this](const DownloadTask& task, int64_t, int64_t total, int64_t expected) {
            // Progress is stored without touching the report count, so a task that is still
            // receiving does not pass for finished.
            outcomes[task.identifier].progressTotals.push_back(total);
            outcomes[task.identifier].progressExpected.push_back(expected);
        };
        return downloader;
    }

    // Looking up an unknown identifier adds a blank outcome with zero reports, so the answer is
    // false until a first report arrives.
    bool finished(const std::string& identifier) { return outcomes[identifier].reports > 0; }

    bool runUntilFinished(const std::string& identifier) {
        return pump.until([&] { return finished(identifier); });
    }

    std::string root;
    std::string documents;
    testing::LoopbackHttpServer server;
    testing::SchedulerPump pump;
    std::vector<std::unique_ptr<Downloader>> downloaders;
    // Tasks with the same identifier share one entry, even across downloaders, so identifiers
    // should differ within a test.
    std::map<std::string, TaskOutcome> outcomes;

private:
    TaskOutcome& record(const DownloadTask& task, TaskOutcome::Kind kind) {
        // A later report overwrites the kind and path of an earlier one, and only the count shows
        // that there were two.
        TaskOutcome& outcome = outcomes[task.identifier];
        outcome.kind = kind;
        outcome.storagePath = task.storagePath;
        ++outcome.reports;
        return outcome;
    }
};

}  // namespace network
}  // namespace kite
