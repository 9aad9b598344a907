/*
 * Tests download tasks of UrlSession against a server on the loopback address, mostly the path
 * from an interrupted transfer to a resumed one. The server breaks off or holds its first answer,
 * the session turns what arrived into resume data, and a second task made from that data fetches
 * the rest. A recording delegate keeps what each task reported, and a pump runs the scheduler on
 * which the delegate is called. Partial files live in a scratch folder, which the tests also count
 * to see that nothing is left behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/urlsession/ResumeData.h"
#include "host/urlsession/UrlSession.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/host/urlsession/support/RecordingSessionDelegate.h"
#include "tests/host/urlsession/support/SchedulerPump.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace host {
namespace {

using testing::LoopbackHttpServer;

// Since 7 and 26 share no factor, the letters run through all 26 before repeating, so misplaced
// bytes show up. Position 0 holds 'a' and position 1200 holds 'c', so a rest wrongly fetched from
// the start would not match.
std::string patternOf(size_t length) {
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
    return text;
}

// Looks at the top level alone and throws if the folder does not exist.
size_t filesIn(const std::string& directory) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

class UrlSessionDownloadTest : public ::testing::Test {
protected:
    static constexpr size_t kLength = 3000;
    static constexpr size_t kCut = 1200;

    void SetUp() override {
        directory = kite::testing::makeScratchFolder("kite-urlsession-test");
        ASSERT_FALSE(directory.empty());
        body = patternOf(kLength);
        // The first answer for /file breaks off after kCut bytes; later ones honour ranges.
        server.route("/file", [this](LoopbackHttpServer::Exchange& exchange) {
            // The count already includes the request being answered, so it is 1 for the first. The
            // flags, body and tag are read per request, which lets a test change them after SetUp
            // or between two downloads.
            if (server.requestCount("/file") == 1 && breakFirstAnswer) {
                // The header promises 3000 bytes and 1200 follow, so returning from the handler
                // leaves the client with a broken transfer.
                exchange.send(LoopbackHttpServer::statusLine(200) + "Content-Length: " + std::to_string(kLength) +
                              "\r\nETag: " + etag + "\r\n\r\n" + body.substr(0, kCut));
                if (holdInsteadOfBreaking) exchange.waitForGate("file");
                return;
            }
            exchange.respondWithRanges(body, etag);
        });
        // Breaks off after 10 of 100 bytes and sends no ETag, so there is no validator to resume
        // with.
        server.route("/untagged", [this](LoopbackHttpServer::Exchange& exchange) {
            exchange.send(LoopbackHttpServer::statusLine(200) + "Content-Length: 100\r\n\r\n" + body.substr(0, 10));
        });
        ASSERT_TRUE(server.start());
        delegate = std::make_shared<testing::RecordingSessionDelegate>();
        UrlSessionConfiguration configuration;
        configuration.delegateScheduler = pump.scheduler();
        configuration.downloadDirectory = directory;
        session = UrlSession::create(configuration, delegate);
    }

    void TearDown() override {
        // The session goes before the server and the folder it uses. Removing a folder that a test
        // has already deleted is not an error.
        session.reset();
        server.stop();
        std::filesystem::remove_all(directory);
    }

    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // line.
    void runToCompletion(const std::shared_ptr<UrlSessionTask>& task) {
        ASSERT_NE(task, nullptr);
        task->resume();
        ASSERT_TRUE(pump.until([&] { return delegate->completed(task); }));
    }

    std::vector<uint8_t> resumeDataOfBrokenDownload() {
        auto first = session->downloadTask(UrlRequest(server.url("/file")));
        runToCompletion(first);
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. Without
        // an error the caller gets empty data.
        EXPECT_TRUE(delegate->of(first).error);
        return delegate->of(first).error ? delegate->of(first).error->getResumeData() : std::vector<uint8_t>();
    }

    std::string directory;
    std::string body;
    std::string etag = "\"v1\"";
    bool breakFirstAnswer = true;
    bool holdInsteadOfBreaking = false;
    LoopbackHttpServer server;
    testing::SchedulerPump pump;
    std::shared_ptr<testing::RecordingSessionDelegate> delegate;
    std::shared_ptr<UrlSession> session;
};

TEST_F(UrlSessionDownloadTest, TheWholeBodyIsInTheFileUntilTheDelegateReturns) {
    breakFirstAnswer = false;
    auto task = session->downloadTask(UrlRequest(server.url("/file")));
    runToCompletion(task);
    const auto& record = delegate->of(task);
    EXPECT_FALSE(record.error);
    EXPECT_EQ(record.downloadedFile, body);
    EXPECT_EQ(record.writtenTotals.back(), static_cast<int64_t>(kLength));
    EXPECT_EQ(record.expectedTotals.back(), static_cast<int64_t>(kLength));
    // The file is gone once the task has completed, so the contents compared above had to be read
    // during the delegate's call.
    EXPECT_FALSE(std::filesystem::exists(record.location));
    EXPECT_EQ(filesIn(directory), 0u);
    EXPECT_TRUE(delegate->allOnMainThread);
}

TEST_F(UrlSessionDownloadTest, ADroppedConnectionLeavesResumeDataThatFetchesOnlyTheRest) {
    std::vector<uint8_t> resumeData = resumeDataOfBrokenDownload();
    ASSERT_FALSE(resumeData.empty());
    auto resumed = session->downloadTaskWithResumeData(resumeData);
    runToCompletion(resumed);
    const auto& record = delegate->of(resumed);
    EXPECT_FALSE(record.error);
    EXPECT_EQ(record.downloadedFile, body);
    // Totals of a resumed task count the whole file, 3000, and not just the 1800 bytes fetched
    // this time.
    EXPECT_EQ(record.writtenTotals.back(), static_cast<int64_t>(kLength));
    EXPECT_EQ(record.expectedTotals.back(), static_cast<int64_t>(kLength));
    auto second = server.requests().back();
    // The range starts at the first missing byte, and the tag lets the server send everything
    // again if its file has changed.
    EXPECT_EQ(second.header("range"), "bytes=" + std::to_string(kCut) + "-");
    EXPECT_EQ(second.header("if-range"), etag);
    EXPECT_EQ(filesIn(directory), 0u);
}

TEST_F(UrlSessionDownloadTest, AChangedFileOnTheServerStartsTheDownloadOver) {
    std::vector<uint8_t> resumeData = resumeDataOfBrokenDownload();
    // With a new tag the old 1200 bytes are worthless. The new body is also five bytes longer, so
    // keeping the old length would show.
    etag = "\"v2\"";
    body = patternOf(kLength + 5);
    auto resumed = session->downloadTaskWithResumeData(resumeData);
    runToCompletion(resumed);
    EXPECT_FALSE(delegate->of(resumed).error);
    EXPECT_EQ(delegate->of(resumed).downloadedFile, body);
}

TEST_F(UrlSessionDownloadTest, CancellingWithResumeDataKeepsWhatArrived) {
    holdInsteadOfBreaking = true;
    auto task = session->downloadTask(UrlRequest(server.url("/file")));
    task->resume();
    // Waits until exactly the first 1200 bytes are written, so the cancel falls at a known point
    // while the server holds the connection open.
    ASSERT_TRUE(pump.until([&] {
        const auto& totals = delegate->of(task).writtenTotals;
        return !totals.empty() && totals.back() == static_cast<int64_t>(kCut);
    }));
    std::vector<uint8_t> handed;
    bool handlerCalled = false;
    task->cancelByProducingResumeData([&](const std::vector<uint8_t>& data) {
        handed = data;
        handlerCalled = true;
    });
    ASSERT_TRUE(pump.until([&] { return delegate->completed(task); }));
    EXPECT_TRUE(handlerCalled);
    EXPECT_EQ(delegate->of(task).error->getCode(), UrlErrorCode::Cancelled);
    ResumeData decoded;
    ASSERT_TRUE(ResumeData::decode(handed, &decoded));
    EXPECT_EQ(decoded.bytesReceived, static_cast<int64_t>(kCut));
    // Releases the handler that is still holding the first answer. The resumed request is the
    // second one and is answered by range.
    server.openGate("file");

    auto resumed = session->downloadTaskWithResumeData(handed);
    runToCompletion(resumed);
    EXPECT_EQ(delegate->of(resumed).downloadedFile, body);
}

TEST_F(UrlSessionDownloadTest, ResumeDataWhosePartialFileIsGoneFailsWithNoSuchFile) {
    std::vector<uint8_t> resumeData = resumeDataOfBrokenDownload();
    std::filesystem::remove_all(directory);
    // The data itself is still valid, so a task is made; the missing file is reported when that
    // task completes.
    auto resumed = session->downloadTaskWithResumeData(resumeData);
    runToCompletion(resumed);
    ASSERT_TRUE(delegate->of(resumed).error);
    EXPECT_EQ(delegate->of(resumed).error->getCodeValue(), 2);
}

TEST_F(UrlSessionDownloadTest, WithoutAValidatorAFailedDownloadCannotBeResumed) {
    auto task = session->downloadTask(UrlRequest(server.url("/untagged")));
    runToCompletion(task);
    ASSERT_TRUE(delegate->of(task).error);
    EXPECT_EQ(delegate->of(task).error->getCode(), UrlErrorCode::NetworkConnectionLost);
    EXPECT_TRUE(delegate->of(task).error->getResumeData().empty());
    // A part that cannot be resumed is of no use, so it must not stay in the folder.
    EXPECT_EQ(filesIn(directory), 0u);
}

TEST_F(UrlSessionDownloadTest, DataThatIsNotResumeDataMakesNoTask) {
    // Refusal shows as a null task at once, with no completion to wait for.
    EXPECT_EQ(session->downloadTaskWithResumeData({'n', 'o', 'p', 'e'}), nullptr);
    EXPECT_EQ(session->downloadTaskWithResumeData({}), nullptr);
}

}  // namespace
}  // namespace host
}  // namespace kite
