/*
 * Drives a Downloader against a loopback HTTP server and checks what each task reports, from
 * outcome kind, codes and message to progress and the files left on disk. Outcomes are kept under
 * the identifier given to the create call, so a test names its task, pumps until that name is
 * finished and then reads the outcome under it. The server's routes read flags of the fixture that
 * choose between a cut, a held and a replaced answer. The resume tests go in two steps: a first
 * task breaks off and leaves resume data beside its storage path, then a second task for that path
 * shows what was done with it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/urlsession/ResumeData.h"
#include "tests/network/DownloaderFixture.h"

namespace kite {
namespace network {
namespace {

using testing::LoopbackHttpServer;

// The route handlers read the flags while they answer, so a test sets them before it creates the
// task they are meant for.
class DownloaderTest : public DownloaderFixture {
protected:
    static constexpr size_t kLength = 5000;
    // A resume has to ask for the bytes from 2000 on, which leaves 3000 of the 5000 to fetch.
    static constexpr size_t kCut = 2000;
    // At 53 characters it is far below kCut: writing it over the kept 2000 bytes without
    // truncating them would leave old bytes behind it, and the comparison of the whole file would
    // show them.
    static constexpr const char* kReplacement = "a new file, shorter than the part of the old one kept";

    void addRoutes() override {
        image = patternOf(kLength);
        server.route("/image", [this](LoopbackHttpServer::Exchange& exchange) { exchange.respond(200, {}, image); });
        server.route("/empty", [](LoopbackHttpServer::Exchange& exchange) { exchange.respond(200, {}, ""); });
        // Sends nothing of its own while the gate is shut, so it is the client's time-out that has
        // to end the task.
        server.route("/stall", [](LoopbackHttpServer::Exchange& exchange) { exchange.waitForGate("stall"); });
        // The first answer stops after kCut bytes (dropping or holding the connection); the
        // later ones serve the rest of a range.
        server.route("/file", [this](LoopbackHttpServer::Exchange& exchange) {
            // The count includes the request being answered: the first one sees 1 and falls
            // through to the cut answer below, the second sees 2.
            if (server.requestCount("/file") > 1 && replacedAfterBreak) {
                // The file changed on the server, which then answers the whole new one.
                exchange.respond(200, {}, kReplacement);
                return;
            }
            if (server.requestCount("/file") > 1) {
                // The tag equals the one sent with the cut answer, so the kept bytes and the range
                // belong to the same version of the file.
                exchange.respondWithRanges(image, "\"v1\"");
                return;
            }
            // The header promises 5000 bytes and 2000 follow, so a close at this point is a broken
            // transfer and not the end of the body. The ETag gives the client something to
            // recognise the version by when it resumes.
            exchange.send(LoopbackHttpServer::statusLine(200) + "Content-Length: " + std::to_string(kLength) +
                          "\r\nETag: \"v1\"\r\n\r\n" + image.substr(0, kCut));
            // Keeps the connection open after the first 2000 bytes, so the task stays under way
            // until the test ends it. Without the flag the handler returns and the connection
            // drops.
            if (holdFirstAnswer) exchange.waitForGate("file");
        });
    }

    std::string resumeFileOf(const std::string& storagePath) { return storagePath + ".tmp"; }

    // A file task whose first answer broke off; its resume data is left in the temporary file.
    std::string brokenFileDownload() {
        std::string storagePath = root + "/assets/big.bin";
        // The folder has to be there beforehand, because a download into a missing folder fails
        // with -2 and would never be the broken transfer wanted here.
        std::filesystem::create_directories(root + "/assets");
        makeDownloader().createDownloadFileTask(server.url("/file"), storagePath, "first");
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded and the path still returned.
        EXPECT_TRUE(runUntilFinished("first"));
        return storagePath;
    }

    std::string image;
    bool holdFirstAnswer = false;
    bool replacedAfterBreak = false;
};

// One create call that has to be refused. A data task ignores storagePath, and the message is
// compared whole.
struct InvalidRequest {
    const char* name;
    bool fileTask;
    const char* url;
    const char* storagePath;
    const char* message;
};

class DownloaderInvalidRequestTest : public DownloaderTest, public ::testing::WithParamInterface<InvalidRequest> {};

TEST_P(DownloaderInvalidRequestTest, IsReportedBeforeTheCreateCallReturns) {
    Downloader& downloader = makeDownloader();
    const InvalidRequest& request = GetParam();
    auto task = request.fileTask ? downloader.createDownloadFileTask(request.url, request.storagePath, "bad")
                                 : downloader.createDownloadDataTask(request.url, "bad");
    EXPECT_EQ(task, nullptr);
    // The pump has not run at this point, so the outcome can only be here if the error was
    // reported from inside the create call.
    ASSERT_TRUE(finished("bad"));
    EXPECT_EQ(outcomes["bad"].kind, TaskOutcome::Kind::Error);
    EXPECT_EQ(outcomes["bad"].errorCode, -1);
    EXPECT_EQ(outcomes["bad"].internalCode, 0);
    EXPECT_EQ(outcomes["bad"].message, request.message);
}

// The cases about the path carry a complete URL, so that the path alone can be the reason for the
// refusal. One path is absolute and one climbs out of the documents folder, where a relative path
// starts.
INSTANTIATE_TEST_SUITE_P(
    EmptyParameters, DownloaderInvalidRequestTest,
    ::testing::Values(InvalidRequest{"DataTaskWithoutUrl", false, "", "", "URL or is empty."},
                      InvalidRequest{"FileTaskWithoutUrl", true, "", "/tmp/x", "URL or storage path is empty."},
                      InvalidRequest{"FileTaskWithoutStoragePath", true, "http://127.0.0.1:1/", "",
                                     "URL or storage path is empty."},
                      InvalidRequest{"FileTaskOutsideTheWritableFolders", true, "http://127.0.0.1:1/",
                                     "/etc/kite-download", "Storage path is outside the writable folders."},
                      InvalidRequest{"FileTaskClimbingOutOfTheDocuments", true, "http://127.0.0.1:1/",
                                     "../../../../../../../etc/kite-download",
                                     "Storage path is outside the writable folders."}),
    [](const ::testing::TestParamInfo<InvalidRequest>& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, ADataTaskHandsOverTheWholeBodyAfterItsProgress) {
    auto task = makeDownloader().createDownloadDataTask(server.url("/image"), "jsb_loadimage_1000000");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->requestURL, server.url("/image"));
    ASSERT_TRUE(runUntilFinished("jsb_loadimage_1000000"));
    const TaskOutcome& outcome = outcomes["jsb_loadimage_1000000"];
    EXPECT_EQ(outcome.kind, TaskOutcome::Kind::Data);
    // A task ends in exactly one final report; progress is recorded apart from it.
    EXPECT_EQ(outcome.reports, 1);
    EXPECT_EQ(outcome.body, image);
    // Calling back() on an empty vector is undefined, so the test stops here if no progress came.
    ASSERT_FALSE(outcome.progressTotals.empty());
    EXPECT_EQ(outcome.progressTotals.back(), static_cast<int64_t>(kLength));
    EXPECT_EQ(outcome.progressExpected.back(), static_cast<int64_t>(kLength));
}

// A data task does not judge the status: the server's answer for an unknown path has a body, and
// that body is handed over as data. A file task treats a 404 as a failure instead.
TEST_F(DownloaderTest, ADataTaskAnsweredWithAnErrorPageSucceedsWithThatPage) {
    makeDownloader().createDownloadDataTask(server.url("/nothing-here"), "page");
    ASSERT_TRUE(runUntilFinished("page"));
    EXPECT_EQ(outcomes["page"].kind, TaskOutcome::Kind::Data);
    EXPECT_EQ(outcomes["page"].body, "no such page");
}

TEST_F(DownloaderTest, AnEmptyBodyIsAnErrorNotASuccessfulDownloadOfNothing) {
    makeDownloader().createDownloadDataTask(server.url("/empty"), "empty");
    ASSERT_TRUE(runUntilFinished("empty"));
    EXPECT_EQ(outcomes["empty"].kind, TaskOutcome::Kind::Error);
    EXPECT_EQ(outcomes["empty"].reports, 1);
    // An empty body shares -3 with transport failures. The internal code 0 tells it apart, since
    // no error of the connection lies behind it.
    EXPECT_EQ(outcomes["empty"].errorCode, -3);
    EXPECT_EQ(outcomes["empty"].internalCode, 0);
    EXPECT_NE(outcomes["empty"].message.find(server.url("/empty")), std::string::npos);
}

TEST_F(DownloaderTest, AStalledServerTimesTheTaskOut) {
    DownloaderHints hints;
    hints.timeoutInSeconds = 1;
    makeDownloader(hints).createDownloadDataTask(server.url("/stall"), "stall");
    ASSERT_TRUE(runUntilFinished("stall"));
    EXPECT_EQ(outcomes["stall"].errorCode, -3);
    // The general code is the -3 of an empty body too; the internal code and the text are what
    // identify the time-out.
    EXPECT_EQ(outcomes["stall"].internalCode, -1001);
    EXPECT_EQ(outcomes["stall"].message, "The request timed out.");
}

TEST_F(DownloaderTest, AFileTaskPutsTheFileAtItsStoragePath) {
    std::string storagePath = root + "/image.png";
    makeDownloader().createDownloadFileTask(server.url("/image"), storagePath, "file");
    ASSERT_TRUE(runUntilFinished("file"));
    EXPECT_EQ(outcomes["file"].kind, TaskOutcome::Kind::File);
    EXPECT_EQ(readFile(storagePath), image);
    EXPECT_EQ(outcomes["file"].progressTotals.back(), static_cast<int64_t>(kLength));
    // A download that completed must leave no resume data, or a later task for this path would
    // start from it.
    EXPECT_FALSE(std::filesystem::exists(resumeFileOf(storagePath)));
}

TEST_F(DownloaderTest, ARelativeStoragePathLandsInTheDocumentsDirectory) {
    makeDownloader().createDownloadFileTask(server.url("/image"), "image.png", "file");
    ASSERT_TRUE(runUntilFinished("file"));
    EXPECT_EQ(outcomes["file"].kind, TaskOutcome::Kind::File);
    // The directory string already ends in a slash, so the name is appended directly.
    EXPECT_EQ(readFile(documents + "image.png"), image);
}

TEST_F(DownloaderTest, AFileTaskAnsweredWith404CreatesNoFile) {
    std::string storagePath = root + "/missing.png";
    makeDownloader().createDownloadFileTask(server.url("/missing"), storagePath, "missing");
    ASSERT_TRUE(runUntilFinished("missing"));
    EXPECT_EQ(outcomes["missing"].errorCode, -3);
    EXPECT_EQ(outcomes["missing"].internalCode, 0);
    EXPECT_EQ(outcomes["missing"].message,
              "Downloader: Failed to download " + server.url("/missing") + " with status code (404)");
    // The body of the error page must not end up at the storage path, where it would pass for the
    // wanted file.
    EXPECT_FALSE(std::filesystem::exists(storagePath));
}

TEST_F(DownloaderTest, AFileIsNotPlacedInAFolderThatDoesNotExist) {
    makeDownloader().createDownloadFileTask(server.url("/image"), root + "/no/such/folder/a.png", "nowhere");
    ASSERT_TRUE(runUntilFinished("nowhere"));
    // The transfer itself succeeds and only the placing of the file fails, hence -2 and not the -3
    // of a failed download. The internal code is just required to be non-zero.
    EXPECT_EQ(outcomes["nowhere"].errorCode, -2);
    EXPECT_NE(outcomes["nowhere"].internalCode, 0);
}

TEST_F(DownloaderTest, ADroppedConnectionIsResumedByTheNextTaskForThatPath) {
    std::string storagePath = brokenFileDownload();
    EXPECT_EQ(outcomes["first"].errorCode, -3);
    EXPECT_EQ(outcomes["first"].internalCode, -1005);
    host::ResumeData resume;
    std::string saved = readFile(resumeFileOf(storagePath));
    ASSERT_TRUE(host::ResumeData::decode(std::vector<uint8_t>(saved.begin(), saved.end()), &resume));
    EXPECT_EQ(resume.bytesReceived, static_cast<int64_t>(kCut));

    makeDownloader().createDownloadFileTask(server.url("/file"), storagePath, "again");
    ASSERT_TRUE(runUntilFinished("again"));
    EXPECT_EQ(outcomes["again"].kind, TaskOutcome::Kind::File);
    EXPECT_EQ(readFile(storagePath), image);
    // The header reads "bytes=2000-", which proves that the second task asked for the missing part
    // and not for the whole file again.
    EXPECT_EQ(server.requests().back().header("range"), "bytes=" + std::to_string(kCut) + "-");
    // Progress of a resumed task counts the kept bytes as well: 2000 from before and 3000 new ones
    // end at 5000.
    EXPECT_EQ(outcomes["again"].progressTotals.back(), static_cast<int64_t>(kLength));
    EXPECT_FALSE(std::filesystem::exists(resumeFileOf(storagePath)));
}

TEST_F(DownloaderTest, AResumeAnsweredWithAShorterWholeFileKeepsNoneOfTheEarlierBytes) {
    replacedAfterBreak = true;
    std::string storagePath = brokenFileDownload();
    makeDownloader().createDownloadFileTask(server.url("/file"), storagePath, "replaced");
    ASSERT_TRUE(runUntilFinished("replaced"));
    // The range was asked for, yet the answer is a plain 200 with the whole new file, so the
    // client has to drop its 2000 bytes and start over.
    EXPECT_EQ(server.requests().back().header("range"), "bytes=" + std::to_string(kCut) + "-");
    EXPECT_EQ(outcomes["replaced"].kind, TaskOutcome::Kind::File);
    EXPECT_EQ(readFile(storagePath), kReplacement);
}

TEST_F(DownloaderTest, ResumeDataOfAnotherUrlIsNotUsed) {
    std::string storagePath = brokenFileDownload();
    makeDownloader().createDownloadFileTask(server.url("/image"), storagePath, "other");
    ASSERT_TRUE(runUntilFinished("other"));
    EXPECT_EQ(readFile(storagePath), image);
    EXPECT_EQ(server.requests().back().path, "/image");
    // An empty header value means that no range was sent: resume data saved for /file must not
    // shape a request for /image, although both tasks use the same storage path.
    EXPECT_EQ(server.requests().back().header("range"), "");
}

TEST_F(DownloaderTest, ResumeDataWhosePartialFileIsGoneIsDeletedAndTheTaskLosesItsPath) {
    std::string storagePath = brokenFileDownload();
    host::ResumeData resume;
    std::string saved = readFile(resumeFileOf(storagePath));
    ASSERT_TRUE(host::ResumeData::decode(std::vector<uint8_t>(saved.begin(), saved.end()), &resume));
    // Removes the partial body that the resume data names and leaves the resume data itself, so
    // the next task finds a reference to nothing.
    std::filesystem::remove(host::UrlSessionConfiguration::defaultConfiguration().downloadDirectory + "/" +
                            resume.partialFileName);

    makeDownloader().createDownloadFileTask(server.url("/file"), storagePath, "gone");
    ASSERT_TRUE(runUntilFinished("gone"));
    EXPECT_EQ(outcomes["gone"].errorCode, -3);
    EXPECT_EQ(outcomes["gone"].internalCode, 2);
    EXPECT_EQ(outcomes["gone"].storagePath, "");
    // With the stale resume data deleted, a later task for this path is not stopped by it again.
    EXPECT_FALSE(std::filesystem::exists(resumeFileOf(storagePath)));
}

TEST_F(DownloaderTest, AnAbortedFileTaskReportsTheAbortAndKeepsResumeData) {
    holdFirstAnswer = true;
    std::string storagePath = root + "/held.bin";
    Downloader& downloader = makeDownloader();
    auto task = downloader.createDownloadFileTask(server.url("/file"), storagePath, "held");
    // Waits until the 2000 bytes sent before the gate are reported, so the abort meets a running
    // transfer that has something worth keeping.
    ASSERT_TRUE(pump.until([&] {
        const auto& totals = outcomes["held"].progressTotals;
        return !totals.empty() && totals.back() == static_cast<int64_t>(kCut);
    }));
    downloader.abort(task);
    ASSERT_TRUE(runUntilFinished("held"));
    EXPECT_EQ(outcomes["held"].errorCode, -3);
    EXPECT_EQ(outcomes["held"].internalCode, -4);
    EXPECT_EQ(outcomes["held"].message, "downloadFile:fail abort");
    // The resume data may be written after the abort is reported, so the file is waited for and
    // not checked once.
    ASSERT_TRUE(pump.until([&] { return std::filesystem::exists(resumeFileOf(storagePath)); }));
    server.openGate("file");
}

TEST_F(DownloaderTest, CancelledTasksNeverCallBack) {
    holdFirstAnswer = true;
    DownloaderHints hints;
    // With one slot the second task stays queued behind the held one, so the cancel meets both a
    // running and a waiting task.
    hints.countOfMaxProcessingTasks = 1;
    Downloader& downloader = makeDownloader(hints);
    downloader.createDownloadFileTask(server.url("/file"), root + "/a.bin", "running");
    downloader.createDownloadDataTask(server.url("/image"), "waiting");
    // Makes sure that the first request has reached the server before the cancel; otherwise it
    // might still be waiting too.
    ASSERT_TRUE(server.awaitWaiting("file", 1));
    downloader.cancelAllTasks();
    server.openGate("file");
    // The downloader takes new work, and its report comes after anything the old tasks could send.
    downloader.createDownloadDataTask(server.url("/image"), "after");
    ASSERT_TRUE(runUntilFinished("after"));
    // Gives a late callback of the old tasks the chance to arrive before its absence is checked.
    pump.settle();
    EXPECT_FALSE(finished("running"));
    EXPECT_FALSE(finished("waiting"));
    EXPECT_EQ(outcomes["after"].body, image);
}

TEST_F(DownloaderTest, ADestroyedDownloaderReportsNothingAndKeepsResumeData) {
    holdFirstAnswer = true;
    std::string storagePath = root + "/destroyed.bin";
    makeDownloader().createDownloadFileTask(server.url("/file"), storagePath, "destroyed");
    ASSERT_TRUE(pump.until([&] { return !outcomes["destroyed"].progressTotals.empty(); }));
    // Destroys the downloader while its task is held at the gate with part of the body received.
    downloaders.clear();
    ASSERT_TRUE(pump.until([&] { return std::filesystem::exists(resumeFileOf(storagePath)); }));
    pump.settle();
    EXPECT_FALSE(finished("destroyed"));
    server.openGate("file");
}

TEST_F(DownloaderTest, TasksRunWithEveryCallbackEmpty) {
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 1;
    // Built directly and not by the fixture's helper, so no callback is set and no outcome is
    // recorded; the test has to watch the disk instead.
    Downloader downloader(hints);
    downloader.createDownloadDataTask(server.url("/image"), "one");
    downloader.createDownloadFileTask(server.url("/image"), root + "/two.png", "two");
    // With one slot the file task starts only after the data task has ended, so the file's arrival
    // also shows that an empty callback did not block the queue.
    ASSERT_TRUE(pump.until([&] { return std::filesystem::exists(root + "/two.png"); }));
    EXPECT_EQ(server.requestCount("/image"), 2u);
}

}  // namespace
}  // namespace network
}  // namespace kite
