/*
 * Drives hot updates that go wrong and checks what the manager reports and leaves on disk. A test
 * first sets the server's answers with serve(), then creates a manager, starts it and pumps the
 * main loop until the awaited event is in the list that the assertions read. Downloads are staged
 * in hotfix_temp and reach the storage folder once the whole update has succeeded, so a failed run
 * must leave storage empty. Two parameterised suites cover bad server answers and endless ones.
 * The single tests cover refusal, retry, cancellation, deletions, and events or workers that
 * outlive their manager.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <string>
#include <vector>

#include "host/urlsession/TransportSettings.h"
#include "tests/hot-update/HotUpdateFixture.h"

namespace kite::extension {
namespace {

using kite::test::exists;
using Code = HotUpdateEventCode;

// Each value picks one bad answer in breakTheServer(). The first two break the transfer itself,
// the others deliver an intact answer with bad content, which is why the expected curleCode
// differs between them.
enum class Fault { AssetNotFound, AssetDropped, WrongMd5, CorruptZip, UnsafePath, ZipClimbsOut, ZipSymlink };

struct FailureCase {
    const char* name;
    Fault fault;
    // The asset's key in the manifest, not its path: the UnsafePath row expects "evil" although
    // its path is "../evil.txt".
    const char* failedKey;
    const char* message;  // "" when the downloader's own text is expected
    // -3 when the transfer failed, 0 when the bytes arrived and a later step refused them.
    int curleCode;
};

class HotUpdateFailureTest : public HotUpdateTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Must run before update(), because the answers have to be in place when the manager asks for
    // them.
    void breakTheServer(Fault fault) {
        switch (fault) {
            case Fault::AssetNotFound:
                serve("/a.txt", "", Mode::NotFound);
                break;
            case Fault::AssetDropped:
                // The body stops partway, so the server has accepted the request but the file
                // stays incomplete.
                serve("/a.txt", kNewA, Mode::DropMidBody);
                break;
            case Fault::WrongMd5:
                serve("/a.txt", "tampered");
                break;
            case Fault::CorruptZip:
                serve("/d.zip", "this is not a zip archive");
                break;
            case Fault::UnsafePath:
                // The bad path comes from the manifest itself, so it has to be refused before a
                // file is requested or written.
                serve("/project.manifest", remoteManifestJson("1.0.1", R"("a.txt": {"md5": "a-v1"})",
                                                              R"("evil": {"md5": "e", "path": "../evil.txt"})"));
                break;
            case Fault::ZipClimbsOut:
                // A harmless entry goes beside the one that climbs out. The package must fail as a
                // whole: "inside" may not reach the storage folder either.
                serve("/d.zip", kite::test::zipBytes({{"d/c.txt", "inside"}, {"../escape.txt", "out"}}));
                break;
            case Fault::ZipSymlink:
                // The mode marks the entry as a symbolic link, with its content as the target.
                // Extracting it as a link would place a pointer to a file outside the update
                // folders.
                serve("/d.zip", kite::test::zipBytes({{"d/link", "/etc/passwd", true, S_IFLNK | 0777}}));
                break;
        }
    }
};

// Runs once per row of the Faults table. The manager must end in FailedToUpdate with exactly one
// failed asset, whatever the other files did.
TEST_P(HotUpdateFailureTest, FailsTheUpdateAndLeavesTheStorageFolderAlone) {
    const FailureCase& c = GetParam();
    breakTheServer(c.fault);
    AssetsManagerEx* manager = makeManager();
    // update() without a checkUpdate() before it runs the check as well, so the manifest answer of
    // the UnsafePath row is read here too.
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    // UpdateFailed has to be the last event, after the AssetFailed that explains it.
    EXPECT_EQ(events.back().code, Code::UpdateFailed);
    EXPECT_EQ(manager->getState(), HotUpdateState::FailedToUpdate);
    EXPECT_EQ(countOf(Code::UpdateFinished), 0u);
    const EventRecord* failed = firstOf(Code::AssetFailed);
    // Stops here when no failure was recorded, since the lines below read through the pointer.
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->assetId, c.failedKey);
    EXPECT_EQ(countOf(Code::AssetFailed), 1u);
    EXPECT_EQ(failed->curleCode, c.curleCode);
    // Rows with an empty message skip the text check; for them the key and the code alone identify
    // the failure.
    if (c.message[0] != '\0') {
        EXPECT_EQ(failed->message, c.message);
    }
    // Files that did arrive stay in staging. Nothing may be installed while one asset of the
    // update is missing.
    EXPECT_TRUE(filesBelow(storage).empty());
    // Seen from hotfix_temp/, "../escape.txt" resolves to escape.txt directly in the documents
    // folder, so that is where a climbing entry would show up.
    EXPECT_FALSE(exists(documents + "escape.txt"));
    EXPECT_FALSE(exists(documents + "evil.txt"));
    // The path is refused before the request, so the server must not have been asked for the file.
    EXPECT_TRUE(targetsOf("/evil.txt").empty());
}

const char* const kVerificationFailed = "Asset file verification failed after downloaded";

// Adding a fault takes an enum value, a case in breakTheServer() and a row here. The first field
// becomes the test's name suffix, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, HotUpdateFailureTest,
    ::testing::Values(FailureCase{"NotFound", Fault::AssetNotFound, "a.txt", "", -3},
                      FailureCase{"Dropped", Fault::AssetDropped, "a.txt", "", -3},
                      FailureCase{"WrongMd5", Fault::WrongMd5, "a.txt", kVerificationFailed, 0},
                      FailureCase{"CorruptZip", Fault::CorruptZip, "d.zip", "", 0},
                      FailureCase{"UnsafePath", Fault::UnsafePath, "evil", "Unsafe asset path", 0},
                      FailureCase{"ZipClimbsOut", Fault::ZipClimbsOut, "d.zip", "", 0},
                      FailureCase{"ZipSymlink", Fault::ZipSymlink, "d.zip", "", 0}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// One broken package gives two events with the same text, first for the extraction and then for
// the asset.
TEST_F(HotUpdateTest, BrokenPackageReportsUnzipFailedThenAssetFailed) {
    serve("/d.zip", "this is not a zip archive");
    makeManager()->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    const std::string message = "Unable to decompress file " + documents + "hotfix_temp/d.zip";
    std::vector<std::string> codes;
    // The events of a.txt can fall between these two, so the list is filtered down to the two
    // failure codes before the order is compared.
    for (const EventRecord& event : events) {
        if (event.code == Code::UnzipFailed || event.code == Code::AssetFailed) {
            codes.push_back(std::to_string(static_cast<int>(event.code)) + ":" + event.assetId + ":" + event.message);
        }
    }
    // UnzipFailed is 10 and carries no asset id, which leaves two colons in a row. AssetFailed is
    // 7 and names d.zip.
    EXPECT_EQ(codes, (std::vector<std::string>{"10::" + message, "7:d.zip:" + message}));
    // The broken package is removed from staging, so a later attempt cannot pick it up as already
    // downloaded.
    EXPECT_FALSE(exists(documents + "hotfix_temp/d.zip"));
}

TEST_F(HotUpdateTest, VerifyCallbackSeesTheFileAndCanRefuseIt) {
    AssetsManagerEx* manager = makeManager();
    std::vector<std::string> verified;
    manager->setVerifyCallback([&](const std::string& path, ManifestAsset asset) {
        // Cutting off the documents prefix leaves a path such as hotfix_temp/a.txt, which shows
        // that the callback sees the staged file and not the installed one.
        verified.push_back(path.substr(documents.size()) + "=" + asset.md5);
        return asset.path != "d.zip";
    });
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    // The two files may arrive in either order, so the list is sorted before it is compared.
    std::sort(verified.begin(), verified.end());
    EXPECT_EQ(verified, (std::vector<std::string>{"hotfix_temp/a.txt=" + std::string(kNewAMd5),
                                                  "hotfix_temp/d.zip=zip-v2"}));
    // A refusal by the callback is reported with the same text as the WrongMd5 row expects.
    EXPECT_EQ(firstOf(Code::AssetFailed)->message, "Asset file verification failed after downloaded");
    EXPECT_EQ(manager->getState(), HotUpdateState::FailedToUpdate);
}

TEST_F(HotUpdateTest, DownloadFailedAssetsRetriesOnlyTheFailedFiles) {
    serve("/a.txt", "", Mode::NotFound);
    AssetsManagerEx* manager = makeManager();
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    ASSERT_EQ(countOf(Code::UpdateFailed), 1u);
    // The count reaches 2 although a.txt failed: a file counts as handled once its outcome is
    // known, good or bad.
    EXPECT_EQ(manager->getDownloadedFiles(), 2);
    serve("/a.txt", kNewA);
    // Empties the list so that the counts below cover the second round alone, and
    // runUntilUpdateEnds() does not stop at the old UpdateFailed.
    events.clear();
    manager->downloadFailedAssets();
    ASSERT_TRUE(runUntilUpdateEnds());
    EXPECT_EQ(events.back().code, Code::UpdateFinished);
    EXPECT_EQ(countOf(Code::AssetUpdated), 1u);
    EXPECT_EQ(countOf(Code::AssetUpdated, "a.txt"), 1u);
    // Two requests for a.txt are the failed one and the retry. The single one for d.zip shows that
    // the package of the first round was kept.
    EXPECT_EQ(server.requestCount("/a.txt"), 2u);
    EXPECT_EQ(server.requestCount("/d.zip"), 1u);
    EXPECT_EQ(kite::test::readFile(storage + "a.txt"), kNewA);
    // This content was extracted in the first round and is installed together with the retried
    // file.
    EXPECT_EQ(kite::test::readFile(storage + "d/c.txt"), "inside");
    // After the installation there is nothing left to retry.
    events.clear();
    manager->downloadFailedAssets();
    // Gives late events the chance to arrive before the list is checked for being empty.
    pump.settle();
    EXPECT_TRUE(events.empty());
}

TEST_F(HotUpdateTest, CancelledUpdateFailsAndStaysFailed) {
    // The last argument holds the answer back until openGate(), so both downloads are sure to be
    // under way when the update is cancelled.
    serve("/a.txt", kNewA, Mode::Serve, true);
    serve("/d.zip", zip, Mode::Serve, true);
    AssetsManagerEx* manager = makeManager();
    manager->update();
    // One waiting request at each path makes the sum 2. Cancelling earlier could hit a download
    // that has not started, and the count of failed assets would vary.
    ASSERT_TRUE(pump.until([&] { return server.waitingAt("/a.txt") + server.waitingAt("/d.zip") == 2; }));
    manager->cancelUpdate();
    ASSERT_TRUE(runUntilUpdateEnds());
    EXPECT_EQ(events.back().code, Code::UpdateFailed);
    EXPECT_EQ(countOf(Code::AssetFailed), 2u);
    EXPECT_EQ(manager->getState(), HotUpdateState::FailedToUpdate);
    EXPECT_TRUE(filesBelow(storage).empty());
    events.clear();
    manager->downloadFailedAssets();
    // Counted without pumping: the retry reports UpdateFailed before downloadFailedAssets()
    // returns.
    EXPECT_EQ(countOf(Code::UpdateFailed), 1u);
    server.openGate("/a.txt");
    server.openGate("/d.zip");
}

TEST_F(HotUpdateTest, UpdateCancelledBeforeEveryFileStartedIsNotInstalled) {
    AssetsManagerEx* manager = makeManager();
    // With one task at a time, the second file cannot start before the first has been verified.
    manager->setMaxConcurrentTask(1);
    // The first file arrives intact, but the player cancels before the second one starts.
    manager->setVerifyCallback([manager](const std::string&, ManifestAsset) {
        // Cancels from inside the callback and still accepts the file. The first file therefore
        // counts as updated, and the update must fail because of the one that never started.
        manager->cancelUpdate();
        return true;
    });
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    EXPECT_EQ(events.back().code, Code::UpdateFailed);
    // No download has to fail here, so an update that looked at failed assets alone would take
    // this one for complete.
    EXPECT_EQ(countOf(Code::AssetUpdated), 1u);
    EXPECT_EQ(manager->getState(), HotUpdateState::FailedToUpdate);
    EXPECT_TRUE(filesBelow(storage).empty());
}

TEST_F(HotUpdateTest, DeletedAssetsLeavingTheStorageFolderAreKept) {
    // An earlier update (as new as the bundle, so it stays the local manifest) lists two
    // files the new version drops; one of them points outside the storage folder.
    kite::test::writeFile(storage + "project.manifest",
                          manifestJson("1.0.0", R"("a.txt": {"md5": "a-v1"}, "b.txt": {"md5": "b-v1"},
                                                   "old.txt": {"md5": "o"}, "victim": {"path": "../victim.txt"})"));
    kite::test::writeFile(storage + "old.txt", "old");
    kite::test::writeFile(documents + "victim.txt", "precious");
    AssetsManagerEx* manager = makeManager();
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    ASSERT_EQ(events.back().code, Code::UpdateFinished);
    // old.txt is inside the storage folder and absent from the new manifest, so it goes.
    EXPECT_FALSE(exists(storage + "old.txt"));
    // "../victim.txt" resolves to the documents folder. The update still finishes, but it skips
    // this deletion.
    EXPECT_EQ(kite::test::readFile(documents + "victim.txt"), "precious");
}

TEST_F(HotUpdateTest, EventKeptAfterItsManagerIsGoneAnswersNothing) {
    AssetsManagerEx* manager = makeManager();
    EventAssetsManagerEx* kept = nullptr;
    manager->setEventCallback([&](EventAssetsManagerEx* event) {
        // Takes the first NewVersionFound only. Keeping a second event would lose the first
        // pointer without a release.
        if (kept == nullptr && event->getEventCode() == static_cast<int>(Code::NewVersionFound)) {
            // The reference taken here keeps the event alive after the callback returns, and the
            // release() at the end of the test gives it back.
            event->retain();
            kept = event;
        }
    });
    manager->checkUpdate();
    ASSERT_TRUE(pump.until([&] { return kept != nullptr; }));
    EXPECT_EQ(kept->getAssetsManagerEx(), manager);
    EXPECT_EQ(kept->getTotalFiles(), 2);
    releaseManager(manager);
    // With its manager gone the event answers null, zero or false instead of reading through a
    // dead pointer. The event code survives because it belongs to the event itself.
    EXPECT_EQ(kept->getAssetsManagerEx(), nullptr);
    EXPECT_EQ(kept->getTotalFiles(), 0);
    EXPECT_EQ(kept->getDownloadedFiles(), 0);
    EXPECT_EQ(kept->getTotalBytes(), 0.0);
    EXPECT_EQ(kept->getDownloadedBytes(), 0.0);
    EXPECT_EQ(kept->getPercent(), 0.0f);
    EXPECT_EQ(kept->getPercentByFile(), 0.0f);
    EXPECT_FALSE(kept->isResuming());
    EXPECT_EQ(kept->getEventCode(), static_cast<int>(Code::NewVersionFound));
    kept->release();
}

TEST_F(HotUpdateTest, ExtractionFinishingAfterItsManagerIsGoneIsDropped) {
    // Holds the extraction worker so the package waits in its queue.
    std::promise<void> release;
    // A shared future can be copied into the task, which then holds the state it waits on by
    // itself.
    std::shared_future<void> released = release.get_future().share();
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_OTHER, [](void*) {}, nullptr,
                                          [released] { released.wait(); });
    AssetsManagerEx* manager = makeManager();
    bool zipVerified = false;
    manager->setVerifyCallback([&](const std::string&, ManifestAsset asset) {
        // Verification comes before extraction, so this flag tells that the package is about to be
        // queued behind the blocked worker.
        if (asset.compressed) zipVerified = true;
        return true;
    });
    manager->update();
    ASSERT_TRUE(pump.until([&] { return zipVerified; }));
    bool drained = false;
    // Queued after the package, this task works as a marker: once its completion has run, the
    // package's completion has had its turn too.
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_OTHER, [&](void*) { drained = true; },
                                          nullptr, [] {});
    size_t eventsBefore = events.size();
    // The manager has to go before the worker is let loose, otherwise the extraction could finish
    // while it is still alive.
    releaseManager(manager);
    release.set_value();
    // Completions run in queue order: the package's came before this one.
    ASSERT_TRUE(pump.until([&] { return drained; }));
    // The extraction did run, but its completion found no manager and recorded no event.
    EXPECT_EQ(events.size(), eventsBefore);
    EXPECT_TRUE(filesBelow(storage).empty());
}

// A server that sends the version file or the manifest without end, or announces one far
// too large: the download stops at the bound of an answer kept in memory, long before the
// server would stop by itself.
struct EndlessFileCase {
    const char* name;
    // The file whose answer is replaced by the endless one.
    const char* path;
    // The length header names the whole endless size, instead of none.
    bool announced;
    // The version step falls through to the manifest, which then arrives whole.
    Code outcome;
};

class EndlessManifestTest : public HotUpdateTest, public ::testing::WithParamInterface<EndlessFileCase> {
protected:
    // 256 * 1024 is 262144 bytes, small enough to be reached quickly.
    static constexpr uint64_t kBound = 256 * 1024;

    void SetUp() override {
        HotUpdateTest::SetUp();
        // The settings object is shared by the whole process, so TearDown() has to restore the
        // default or later tests would run with the small bound.
        host::TransportSettings::getShared().setMaxResponseBytes(kBound);
    }

    void TearDown() override {
        host::TransportSettings::getShared().setMaxResponseBytes(host::TransportSettings::kDefaultMaxResponseBytes);
        HotUpdateTest::TearDown();
    }
};

TEST_P(EndlessManifestTest, StopsAtTheBoundAndFailsTheStep) {
    const EndlessFileCase& c = GetParam();
    // The text opens like a real manifest and never closes, so it cannot be accepted early as
    // complete.
    serve(c.path, "{\"version\": \"1.0.1\", \"assets\": {", c.announced ? Mode::EndlessAnnounced : Mode::Endless);
    AssetsManagerEx* manager = makeManager();
    manager->checkUpdate();
    ASSERT_TRUE(runUntil(c.outcome));
    // The server counts on its own side. Waiting for a first byte keeps the upper limit below from
    // passing with nothing sent.
    EXPECT_TRUE(pump.until([&] { return endlessBytesSent > 0; }));
    EXPECT_LT(endlessBytesSent.load(), kMostEndlessBytes);
    const std::string staging = documents + "hotfix_temp/";
    for (const std::string& file : filesBelow(staging)) {
        // Whatever part of the answer was written to staging must stay within the bound as well.
        EXPECT_LE(std::filesystem::file_size(staging + file), kBound) << file;
    }
    // The VersionFile row ends in NewVersionFound and skips this block, as it has no failure to
    // inspect.
    if (c.outcome == Code::ManifestDownloadFailed) {
        const EventRecord* failed = firstOf(Code::ManifestDownloadFailed);
        EXPECT_EQ(failed->assetId, "@manifest");
        EXPECT_EQ(failed->message, "resource exceeds maximum size");
        EXPECT_EQ(failed->curleCode, -3);
        EXPECT_EQ(manager->getState(), HotUpdateState::FailedToUpdate);
        // The cut-off text must not reach the parser, which would report a second and misleading
        // failure.
        EXPECT_EQ(countOf(Code::ManifestParseFailed), 0u);
    }
    EXPECT_TRUE(filesBelow(storage).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, EndlessManifestTest,
    ::testing::Values(EndlessFileCase{"Manifest", "/project.manifest", false, Code::ManifestDownloadFailed},
                      EndlessFileCase{"AnnouncedManifest", "/project.manifest", true,
                                      Code::ManifestDownloadFailed},
                      EndlessFileCase{"VersionFile", "/version.manifest", false, Code::NewVersionFound}),
    [](const ::testing::TestParamInfo<EndlessFileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kite::extension
