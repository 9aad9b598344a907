/*
 * Follows a hot update from creating the manager to the installed files, and checks the order of
 * events, the states and what ends up on disk. The fixture records events while the main loop is
 * pumped, and trail() gives them as short texts made by name(). Reading manifests runs on a pool
 * worker whose results return to the main loop, so some tests hold that worker to fix the order of
 * things. The resume tests stop an update halfway, by destroying the manager or killing a child
 * process, and let a second manager finish from the staging folder.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/files/FileUtils.h"
#include "tests/hot-update/HotUpdateFixture.h"

namespace kite::extension {
namespace {

using kite::test::exists;
using kite::test::readFile;
using kite::test::writeFile;
using Code = HotUpdateEventCode;

// Gives the form that trail() uses: the number of the code, then a colon and the asset id if there
// is one. AssetFailed for a.txt becomes "7:a.txt".
std::string name(Code code, const std::string& assetId = "") {
    std::string text = std::to_string(static_cast<int>(code));
    return assetId.empty() ? text : text + ":" + assetId;
}

TEST_F(HotUpdateTest, StorageFolderAndItsStagingFolderAreCreated) {
    AssetsManagerEx* manager = makeManagerAt("project.manifest", documents + "hotfix");
    // The path was given without a final slash and comes back with one. The staging folder takes
    // the same name with _temp added.
    EXPECT_EQ(manager->getStoragePath(), documents + "hotfix/");
    EXPECT_TRUE(std::filesystem::is_directory(documents + "hotfix/"));
    EXPECT_TRUE(std::filesystem::is_directory(documents + "hotfix_temp/"));
    EXPECT_EQ(manager->getState(), HotUpdateState::Unchecked);
    // The manifest was already loaded when the manager was made, so loading again is refused.
    EXPECT_FALSE(manager->loadLocalManifest("project.manifest"));
}

TEST_F(HotUpdateTest, RelativeStorageFolderLivesInTheWritableArea) {
    AssetsManagerEx* manager = makeManagerAt("project.manifest", "relative");
    // A path that is not absolute is placed below the writable path, and its staging folder
    // follows it there.
    EXPECT_EQ(manager->getStoragePath(), utils->getWritablePath() + "relative/");
    EXPECT_TRUE(std::filesystem::is_directory(utils->getWritablePath() + "relative_temp/"));
}

TEST_F(HotUpdateTest, EmptyStoragePathIsRefused) {
    AssetsManagerEx* refused = makeManagerAt("project.manifest", "");
    // Without a storage path the manager stays Uninitialised, and each request is answered with
    // NoLocalManifest instead of being started.
    EXPECT_EQ(refused->getState(), HotUpdateState::Uninitialised);
    refused->checkUpdate();
    refused->update();
    // Two events but one entry: trail() folds repeats, so the number of events is checked
    // separately below.
    EXPECT_EQ(trail(), (std::vector<std::string>{name(Code::NoLocalManifest)}));
    EXPECT_EQ(countOf(Code::NoLocalManifest), 2u);
    EXPECT_EQ(refused->getState(), HotUpdateState::Uninitialised);
    EXPECT_FALSE(refused->loadLocalManifest("project.manifest"));
}

TEST_F(HotUpdateTest, MissingLocalManifestIsReported) {
    AssetsManagerEx* manager = makeManager("absent.manifest");
    EXPECT_EQ(manager->getState(), HotUpdateState::Uninitialised);
    manager->checkUpdate();
    EXPECT_EQ(countOf(Code::NoLocalManifest), 1u);
}

// The cached manifest is fixed at 1.0.1. A bundle at 1.0.2 beats it, one at 1.0.0 loses to it.
struct CachedCase {
    const char* bundleVersion;
    bool cacheWins;
};

class CachedManifestTest : public HotUpdateTest, public ::testing::WithParamInterface<CachedCase> {};

TEST_P(CachedManifestTest, NewerOfBundleAndCacheIsTheLocalManifest) {
    std::string cached = manifestJson("1.0.1", R"("a.txt": {"md5": "cached"})");
    // Drops the closing brace so that searchPaths can be appended as one more member, and the next
    // line closes the object again.
    cached.pop_back();
    writeFile(storage + "project.manifest", cached + R"(, "searchPaths": ["res"]})");
    // The marker belongs to no manifest, so its fate shows whether the whole storage folder was
    // emptied.
    writeFile(storage + "marker.txt", "x");
    // Cache and bundle must both be in place before makeManager(), because the choice between them
    // is made while the manager is created.
    bundleFile("project.manifest", localManifestJson(GetParam().bundleVersion));
    AssetsManagerEx* manager = makeManager();
    ASSERT_EQ(manager->getState(), HotUpdateState::Unchecked);
    const std::vector<std::string>& searchPaths = utils->getSearchPaths();
    if (GetParam().cacheWins) {
        EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.0.1");
        EXPECT_TRUE(exists(storage + "marker.txt"));
        ASSERT_GE(searchPaths.size(), 2u);
        // The manifest's own search path comes before the storage folder, and both come before the
        // paths that were there already.
        EXPECT_EQ(searchPaths[0], storage + "res/");
        EXPECT_EQ(searchPaths[1], storage);
    } else {
        EXPECT_EQ(manager->getLocalManifest()->getVersion(), GetParam().bundleVersion);
        // An outdated cache is thrown away with everything beside it, so old files cannot shadow
        // those of the newer bundle.
        EXPECT_FALSE(exists(storage + "marker.txt"));
        EXPECT_FALSE(exists(storage + "project.manifest"));
        // The folder itself must exist again, ready for the next update.
        EXPECT_TRUE(std::filesystem::is_directory(storage));
        EXPECT_EQ(std::find(searchPaths.begin(), searchPaths.end(), storage + "res/"), searchPaths.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, CachedManifestTest,
                         ::testing::Values(CachedCase{"1.0.2", false}, CachedCase{"1.0.0", true}));

TEST_F(HotUpdateTest, CheckThenUpdateInstallsTheNewVersion) {
    AssetsManagerEx* manager = makeManager();
    manager->checkUpdate();
    // A second request while the first runs is ignored.
    manager->checkUpdate();
    ASSERT_TRUE(runUntil(Code::NewVersionFound));
    // One request after two calls proves that the second call did not start a check of its own.
    EXPECT_EQ(server.requestCount("/version.manifest"), 1u);
    // The state is the one recorded when the event came in. By now the manager has moved on, so
    // asking it would give ReadyToUpdate.
    EXPECT_EQ(firstOf(Code::Progress, "@version")->state, HotUpdateState::DownloadingVersion);
    EXPECT_EQ(firstOf(Code::Progress, "@manifest")->state, HotUpdateState::DownloadingManifest);
    EXPECT_EQ(firstOf(Code::NewVersionFound)->state, HotUpdateState::ReadyToUpdate);
    EXPECT_EQ(trail(), (std::vector<std::string>{name(Code::Progress, "@version"), name(Code::Progress, "@manifest"),
                                                 name(Code::NewVersionFound)}));
    EXPECT_EQ(manager->getState(), HotUpdateState::ReadyToUpdate);
    // Two files differ from the local manifest, a.txt and d.zip. The unchanged b.txt is not
    // counted.
    EXPECT_EQ(manager->getTotalFiles(), 2);
    // Sizes are unknown until the first reports: 0 over 0.
    EXPECT_TRUE(std::isnan(firstOf(Code::Progress, "@version")->percent));

    // Separates the events of the update from those of the check, so front() below is the update's
    // first event.
    events.clear();
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events.front().code, Code::Progress);
    EXPECT_EQ(events.front().message, "Start to update 2 files from remote package.");
    EXPECT_EQ(events.front().state, HotUpdateState::Updating);
    EXPECT_EQ(events.back().code, Code::UpdateFinished);
    EXPECT_EQ(countOf(Code::AssetUpdated), 2u);
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].code != Code::AssetUpdated) continue;
        // Guards the index below: i is unsigned, and i - 1 at 0 would wrap around to a huge
        // number.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(events[i - 1].code, Code::Progress);
        // An empty asset id marks progress of the update as a whole. It is reported just before
        // the AssetUpdated of the file that caused it.
        EXPECT_EQ(events[i - 1].assetId, "");
    }
    EXPECT_EQ(countOf(Code::AssetUpdated, "a.txt") + countOf(Code::AssetUpdated, "d.zip"), 2u);
    EXPECT_EQ(manager->getState(), HotUpdateState::UpToDate);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.0.1");

    // The md5 from the manifest travels in the query, so a changed file has a different URL and a
    // cache on the way cannot answer with the old one.
    EXPECT_EQ(targetsOf("/a.txt"), (std::vector<std::string>{"/a.txt?md5=" + std::string(kNewAMd5)}));
    EXPECT_EQ(targetsOf("/d.zip"), (std::vector<std::string>{"/d.zip?md5=zip-v2"}));
    EXPECT_TRUE(targetsOf("/b.txt").empty());
    EXPECT_EQ(readFile(storage + "a.txt"), kNewA);
    EXPECT_EQ(readFile(storage + "d/c.txt"), "inside");
    EXPECT_TRUE(exists(storage + "project.manifest"));
    // Only the content of the package is installed. The archive itself is gone, and so is the
    // staging folder once the update is complete.
    EXPECT_FALSE(exists(storage + "d.zip"));
    EXPECT_FALSE(exists(documents + "hotfix_temp"));
    EXPECT_EQ(utils->getSearchPaths().front(), storage);
}

// A version file and a remote manifest of 15 bytes, short enough to live inside the string
// that carries them: both are read as written, and the installed manifest is saved from them.
TEST_F(HotUpdateTest, ShortVersionFileAndManifestAreReadAndSavedAsWritten) {
    const std::string shortText = R"({"version":"9"})";
    // Guards the premise of the test: an edit that lengthened the text would move it out of the
    // string's inner buffer and leave the case untested.
    ASSERT_EQ(shortText.size(), 15u);
    serve("/version.manifest", shortText);
    serve("/project.manifest", shortText);
    AssetsManagerEx* manager = makeManager();
    manager->checkUpdate();
    ASSERT_TRUE(runUntil(Code::NewVersionFound));
    EXPECT_EQ(manager->getRemoteManifest()->getVersion(), "9");
    // The manifest lists no assets, so the update has nothing to download and must still finish
    // and install the manifest.
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    EXPECT_EQ(events.back().code, Code::UpdateFinished);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "9");
    // The saved file is parsed rather than compared as text, so its layout and further members do
    // not matter.
    rapidjson::Document saved;
    saved.Parse(readFile(storage + "project.manifest").c_str());
    ASSERT_TRUE(saved.IsObject());
    // Checked first because rapidjson asserts when a missing member is read with the index
    // operator.
    ASSERT_TRUE(saved.HasMember("version") && saved["version"].IsString());
    EXPECT_STREQ(saved["version"].GetString(), "9");
}

TEST_F(HotUpdateTest, ExtractionSharesNoLookupStateWithTheMainThread) {
    // A relative storage folder, while the main thread keeps filling and clearing the
    // file utilities' lookup cache: the extraction worker must not touch it.
    AssetsManagerEx* manager = makeManagerAt("project.manifest", "hotfix");
    manager->update();
    // The condition does the disturbing: each time the loop asks it, lookups fill the cache and
    // the purge empties it while the worker may be extracting.
    ASSERT_TRUE(pump.until([&] {
        utils->fullPathForFilename("project.manifest");
        utils->isDirectoryExist("d");
        utils->purgeCachedEntries();
        // Either outcome ends the loop, so a failed update shows at the next line instead of as a
        // timeout.
        return countOf(Code::UpdateFinished) + countOf(Code::UpdateFailed) > 0;
    }));
    EXPECT_EQ(events.back().code, Code::UpdateFinished);
    EXPECT_EQ(readFile(storage + "d/c.txt"), "inside");
}

// Holds the worker that reads manifests until the gate opens (or ten seconds pass).
std::promise<void> holdManifestWorker() {
    std::promise<void> gate;
    // The task is stored as a copyable callable, and a plain future cannot be copied, so it is
    // turned into a shared one.
    std::shared_future<void> opened = gate.get_future().share();
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, [](void*) {}, nullptr,
                                          [opened] { opened.wait_for(std::chrono::seconds(10)); });
    // The caller has to keep the promise for as long as the worker should wait. Destroying it
    // unset also makes the future ready and would open the gate early.
    return gate;
}

// A large manifest takes long to read and compare: the frames go on meanwhile, and the
// events follow in their usual order once the worker is done.
TEST_F(HotUpdateTest, RemoteManifestIsReadAndComparedOffTheMainThread) {
    std::promise<void> gate = holdManifestWorker();
    AssetsManagerEx* manager = makeManager();
    manager->checkUpdate();
    ASSERT_TRUE(pump.until([&] {
        // The second half ends the wait if the result came in despite the gate. The checks after
        // settle() then fail at once.
        return manager->getState() == HotUpdateState::ManifestLoaded || countOf(Code::NewVersionFound) > 0;
    }));
    // Lets the loop run on with the worker still held. The state must not move, which shows that
    // the main thread neither reads the manifest itself nor waits for it.
    pump.settle();
    EXPECT_EQ(manager->getState(), HotUpdateState::ManifestLoaded);
    EXPECT_EQ(countOf(Code::NewVersionFound), 0u);
    gate.set_value();
    ASSERT_TRUE(runUntil(Code::NewVersionFound));
    EXPECT_EQ(trail(), (std::vector<std::string>{name(Code::Progress, "@version"), name(Code::Progress, "@manifest"),
                                                 name(Code::NewVersionFound)}));
    EXPECT_EQ(manager->getState(), HotUpdateState::ReadyToUpdate);
    EXPECT_EQ(manager->getTotalFiles(), 2);
}

TEST_F(HotUpdateTest, ManagerReleasedWhileItsManifestIsReadHearsNothing) {
    std::promise<void> gate = holdManifestWorker();
    AssetsManagerEx* manager = makeManager();
    manager->checkUpdate();
    ASSERT_TRUE(pump.until([&] { return manager->getState() == HotUpdateState::ManifestLoaded; }));
    // Released while the reading task is still held, so its report is certain to come back to a
    // manager that no longer exists.
    releaseManager(manager);
    gate.set_value();
    // Reports come back in the order of their tasks: once this one is in, the manager's is too.
    bool markerBack = false;
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, [&markerBack](void*) { markerBack = true; },
                                          nullptr, [] {});
    ASSERT_TRUE(pump.until([&] { return markerBack; }));
    EXPECT_EQ(countOf(Code::NewVersionFound), 0u);
}

// Describes one failing manifest step: the event expected, the state recorded when it arrived, and
// the state the manager settles in afterwards.
struct ManifestFailureCase {
    const char* name;
    bool notFound;
    Code code;
    const char* assetId;
    HotUpdateState stateDuring;
    HotUpdateState stateAfter;
};

class ManifestStepFailureTest : public HotUpdateTest, public ::testing::WithParamInterface<ManifestFailureCase> {};

TEST_P(ManifestStepFailureTest, IsReportedBeforeTheStateChanges) {
    const ManifestFailureCase& c = GetParam();
    // Either no file at all, or a text that breaks off after "version": and so cannot be parsed.
    serve("/project.manifest", c.notFound ? "" : "{\"version\": ", c.notFound ? Mode::NotFound : Mode::Serve);
    AssetsManagerEx* manager = makeManager();
    manager->checkUpdate();
    ASSERT_TRUE(runUntil(c.code));
    const EventRecord* failed = firstOf(c.code);
    EXPECT_EQ(failed->assetId, c.assetId);
    // The event is sent while the failed step is still the current state. Moving the state change
    // before the event would break listeners that look at the state to see what failed.
    EXPECT_EQ(failed->state, c.stateDuring);
    // A parse failure follows a download that worked, so it carries no transfer error.
    EXPECT_EQ(failed->curleCode, c.notFound ? -3 : 0);
    EXPECT_EQ(manager->getState(), c.stateAfter);
    EXPECT_TRUE(filesBelow(storage).empty());
}

// The rows differ in where they end: a failed download leads to FailedToUpdate, while a manifest
// that does not parse puts the manager back to Unchecked.
INSTANTIATE_TEST_SUITE_P(
    Steps, ManifestStepFailureTest,
    ::testing::Values(ManifestFailureCase{"DownloadFails", true, Code::ManifestDownloadFailed, "@manifest",
                                          HotUpdateState::DownloadingManifest, HotUpdateState::FailedToUpdate},
                      ManifestFailureCase{"ParseFails", false, Code::ManifestParseFailed, "",
                                          HotUpdateState::ManifestLoaded, HotUpdateState::Unchecked}),
    [](const ::testing::TestParamInfo<ManifestFailureCase>& info) { return std::string(info.param.name); });

TEST_F(HotUpdateTest, SecondManagerAfterAnUpdateIsUpToDateWithoutTheManifest) {
    makeManager()->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    ASSERT_EQ(countOf(Code::UpdateFinished), 1u);
    // Taken before the second manager starts. The comparison at the end then shows that it asked
    // for no manifest.
    size_t manifestRequests = server.requestCount("/project.manifest");
    events.clear();
    AssetsManagerEx* second = makeManager();
    // The second manager picks up the manifest that the first one installed in the storage folder.
    EXPECT_EQ(second->getLocalManifest()->getVersion(), "1.0.1");
    second->checkUpdate();
    ASSERT_TRUE(runUntil(Code::AlreadyUpToDate));
    // The version file alone settles the matter: with equal versions there is no @manifest
    // progress.
    EXPECT_EQ(trail(), (std::vector<std::string>{name(Code::Progress, "@version"), name(Code::AlreadyUpToDate)}));
    EXPECT_EQ(server.requestCount("/project.manifest"), manifestRequests);
    EXPECT_EQ(second->getState(), HotUpdateState::UpToDate);
    // A request in UpToDate sends nothing.
    events.clear();
    second->update();
    EXPECT_TRUE(events.empty());
}

// Staging manifest of the interrupted update records a.txt as arrived.
bool aTxtRecordedAsDownloaded(const std::string& stagingManifest) {
    rapidjson::Document document;
    document.Parse(readFile(stagingManifest).c_str());
    // The manifest may not exist yet or be half written when it is read. Parsing then fails, the
    // document is no object, and the answer is simply "not yet".
    if (!document.IsObject() || !document.HasMember("assets")) return false;
    const rapidjson::Value& assets = document["assets"];
    if (!assets.IsObject() || !assets.HasMember("a.txt") || !assets["a.txt"].IsObject()) return false;
    const rapidjson::Value& a = assets["a.txt"];
    // The value 2 is the one that marks a finished download. Type and presence are tested first
    // because the file may hold a state without it.
    return a.HasMember("downloadState") && a["downloadState"].IsInt() && a["downloadState"].GetInt() == 2;
}

class ResumeTest : public HotUpdateTest {
protected:
    void SetUp() override {
        HotUpdateTest::SetUp();
        // d.zip is held back, which leaves a.txt as the one file that can finish before the
        // interruption.
        serve("/d.zip", zip, Mode::Serve, true);
    }

    void TearDown() override {
        // Opens the gate while the fixture's server still exists, so a held request is not left
        // waiting during its teardown.
        server.openGate("/d.zip");
        HotUpdateTest::TearDown();
    }

    // A new manager finishes what the stopped one left: d.zip only, as a plain URL.
    void expectOnlyTheRestIsDownloaded() {
        events.clear();
        makeManager()->update();
        ASSERT_TRUE(runUntilUpdateEnds());
        ASSERT_EQ(countOf(Code::UpdateFinished), 1u);
        // The empty asset id selects the progress event of the whole update, which carries the
        // start message.
        const EventRecord* start = firstOf(Code::Progress, "");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->message, "Resuming from previous unfinished update, 1 files remains to be finished.");
        EXPECT_TRUE(start->resuming);
        EXPECT_EQ(countOf(Code::AssetUpdated), 1u);
        EXPECT_EQ(countOf(Code::AssetUpdated, "d.zip"), 1u);
        // One request over both managers: the second took a.txt from staging.
        EXPECT_EQ(server.requestCount("/a.txt"), 1u);
        std::vector<std::string> zipTargets = targetsOf("/d.zip");
        // The first target belongs to the interrupted manager, the second to the one that resumed.
        // The resumed request comes without the md5 query.
        ASSERT_EQ(zipTargets.size(), 2u);
        EXPECT_EQ(zipTargets[0], "/d.zip?md5=zip-v2");
        EXPECT_EQ(zipTargets[1], "/d.zip");
        EXPECT_EQ(readFile(storage + "a.txt"), kNewA);
        EXPECT_EQ(readFile(storage + "d/c.txt"), "inside");
    }
};

TEST_F(ResumeTest, ManagerDestroyedAfterOneFile) {
    AssetsManagerEx* first = makeManager();
    first->update();
    ASSERT_TRUE(runUntil(Code::AssetUpdated));
    ASSERT_EQ(firstOf(Code::AssetUpdated)->assetId, "a.txt");
    // The request for d.zip must have reached the server before the manager goes, or the two
    // targets expected later would be only one.
    ASSERT_TRUE(pump.until([&] { return server.waitingAt("/d.zip") == 1; }));
    releaseManager(first);
    pump.settle();
    // a.txt did arrive, but it waits in staging because the update never finished.
    EXPECT_FALSE(exists(storage + "a.txt"));
    expectOnlyTheRestIsDownloaded();
}

TEST_F(ResumeTest, ProcessKilledAfterOneFile) {
    const std::string stagingManifest = documents + "hotfix_temp/project.manifest.temp";
    pid_t child = spawnChild({KITE_INTERRUPTED_UPDATE_CHILD, bundle, documents, storage});
    // Must stop the test on failure: kill() with -1 further down would signal all processes it is
    // allowed to reach.
    ASSERT_GT(child, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool recorded = false;
    // Polls the child's staging manifest every 5 ms for up to 20 seconds. The child is killed as
    // soon as a.txt is on record, with d.zip still held by the server.
    while (!(recorded = aTxtRecordedAsDownloaded(stagingManifest)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL cannot be caught, so the child gets no chance to save or clean up. This and
    // waitpid() come before the assertions, so a failed check leaves no child behind.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(recorded);
    // Tells a child that was killed from one that ended by itself, which would not have been
    // interrupted at all.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(server.waitingAt("/d.zip"), 1u);
    EXPECT_FALSE(exists(storage + "a.txt"));
    expectOnlyTheRestIsDownloaded();
}

}  // namespace
}  // namespace kite::extension
