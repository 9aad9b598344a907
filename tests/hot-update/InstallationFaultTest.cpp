#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/foundation/files/FileSizeLimit.h"
#include "tests/hot-update/HotUpdateFixture.h"

namespace kite::extension {
namespace {

using kite::test::exists;
using kite::test::readFile;
using kite::test::writeFile;
using Code = HotUpdateEventCode;
using Snapshot = std::map<std::string, std::string>;

std::string versionIn(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (!document.IsObject() || !document.HasMember("version") || !document["version"].IsString()) return "?";
    return std::string("version ") + document["version"].GetString();
}

// The storage folder already holds an installed 1.0.0 (as new as the bundle, so it is the
// local manifest) with its own a.txt and an old.txt that 1.0.1 no longer has. Every case
// must leave exactly that folder or exactly 1.0.1, and a later run must install 1.0.1.
class InstallationFaultTest : public HotUpdateTest {
protected:
    void SetUp() override {
        HotUpdateTest::SetUp();
        installTheOldVersion();
    }

    void installTheOldVersion() {
        writeFile(storage + "project.manifest",
                  manifestJson("1.0.0", R"("a.txt": {"md5": "a-v1"}, "b.txt": {"md5": "b-v1"},
                                           "old.txt": {"md5": "o"})"));
        writeFile(storage + "a.txt", "installed a");
        writeFile(storage + "old.txt", "installed old");
    }

    void TearDown() override {
        fullDisk.reset();
        HotUpdateTest::TearDown();
    }

    // Every entry of the storage folder with its contents; the manifests by their version,
    // since their recorded download states differ from run to run.
    Snapshot snapshot() const {
        Snapshot found;
        for (const std::string& relative : filesBelow(storage)) {
            if (relative.back() == '/') {
                found[relative] = "";
            } else if (relative == "project.manifest" || relative == "version.manifest") {
                found[relative] = versionIn(readFile(storage + relative));
            } else {
                found[relative] = readFile(storage + relative);
            }
        }
        return found;
    }

    static Snapshot newVersion(const std::string& version = "1.0.1") {
        return {{"a.txt", kNewA}, {"d/", ""}, {"d/c.txt", "inside"}, {"project.manifest", "version " + version}};
    }

    // A resumed update also installs the version file it checked with.
    void expectTheNewVersion(const Snapshot& found, const std::string& version = "1.0.1") const {
        Snapshot rest = found;
        auto versionFile = rest.find("version.manifest");
        if (versionFile != rest.end()) {
            EXPECT_EQ(versionFile->second, "version " + version);
            rest.erase(versionFile);
        }
        EXPECT_EQ(rest, newVersion(version));
    }

    // A new manager, as at the next start, installs `version` (the update resumes or starts
    // over, whatever the last run left).
    void expectALaterRunInstalls(const std::string& version = "1.0.1") {
        for (AssetsManagerEx* manager : std::vector<AssetsManagerEx*>(managers)) releaseManager(manager);
        events.clear();
        AssetsManagerEx* manager = makeManager();
        manager->update();
        ASSERT_TRUE(pump.until([&] {
            return countOf(Code::UpdateFinished) + countOf(Code::UpdateFailed) + countOf(Code::AlreadyUpToDate) > 0;
        }));
        EXPECT_EQ(countOf(Code::UpdateFailed), 0u);
        EXPECT_EQ(manager->getLocalManifest()->getVersion(), version);
        expectTheNewVersion(snapshot(), version);
        EXPECT_FALSE(exists(documents + "hotfix_temp"));
    }

    // A disk that is full from now on, for this process.
    std::optional<kite::test::FileSizeLimit> fullDisk;
    Snapshot oldVersion{{"a.txt", "installed a"}, {"old.txt", "installed old"}, {"project.manifest", "version 1.0.0"}};
};

enum class Fault { Dropped, CorruptZip, WrongMd5, UnsafePath, DiskFullDownloading, DiskFullUnzipping,
                   DiskFullJournal, MoveRefused };

struct FaultCase {
    const char* name;
    Fault fault;
};

class InstallationFaultTableTest : public InstallationFaultTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Returns what repairs the fault for the later run, and the version it then installs.
    std::string inject(AssetsManagerEx* manager, Fault fault) {
        switch (fault) {
            case Fault::Dropped:
                serve("/a.txt", kNewA, Mode::DropMidBody);
                break;
            case Fault::CorruptZip:
                serve("/d.zip", "this is not a zip archive");
                break;
            case Fault::WrongMd5:
                serve("/a.txt", "tampered");
                break;
            case Fault::UnsafePath:
                serve("/project.manifest", remoteManifestJson("1.0.1", aEntry(), R"("evil": {"path": "../evil.txt"})"));
                break;
            case Fault::DiskFullDownloading:
                manager->setEventCallback([this](EventAssetsManagerEx* event) {
                    if (!event->getMessage().empty() && event->getEventCode() == static_cast<int>(Code::Progress)) {
                        fullDisk.emplace(0);
                    }
                    record(event);
                });
                break;
            case Fault::DiskFullUnzipping:
                manager->setMaxConcurrentTask(1);
                manager->setVerifyCallback([this](const std::string&, ManifestAsset asset) {
                    if (asset.compressed) fullDisk.emplace(0);
                    return true;
                });
                break;
            case Fault::DiskFullJournal:
                // Everything has arrived; the staging manifest and the journal cannot be written.
                manager->setEventCallback([this, manager](EventAssetsManagerEx* event) {
                    if (event->getEventCode() == static_cast<int>(Code::AssetUpdated) &&
                        manager->getDownloadedFiles() == manager->getTotalFiles()) {
                        fullDisk.emplace(0);
                    }
                    record(event);
                });
                break;
            case Fault::MoveRefused:
                // A folder where the new d/c.txt goes: that move fails after others succeeded.
                writeFile(storage + "d/c.txt/stray", "x");
                oldVersion["d/"] = "";
                oldVersion["d/c.txt/"] = "";
                oldVersion["d/c.txt/stray"] = "x";
                break;
        }
        return fault == Fault::UnsafePath ? "1.0.2" : "1.0.1";
    }

    void repair(Fault fault, const std::string& version) {
        fullDisk.reset();
        serve("/a.txt", kNewA);
        serve("/d.zip", zip);
        if (fault == Fault::MoveRefused) std::filesystem::remove_all(storage + "d");
        // An unsafe manifest stays unsafe when resumed: the server publishes a new version.
        serve("/version.manifest", versionJson(version));
        serve("/project.manifest", remoteManifestJson(version, aEntry()));
    }

    static std::string aEntry() { return "\"a.txt\": {\"md5\": \"" + std::string(kNewAMd5) + "\"}"; }

    void record(EventAssetsManagerEx* event) {
        events.push_back(EventRecord{static_cast<Code>(event->getEventCode()), event->getAssetId(), event->getMessage(),
                                     event->getCURLECode(), event->getCURLMCode(), HotUpdateState::Updating,
                                     event->isResuming(), event->getTotalFiles(), event->getPercent()});
    }
};

TEST_P(InstallationFaultTableTest, LeavesTheOldVersionAndALaterRunInstallsTheNewOne) {
    const Fault fault = GetParam().fault;
    AssetsManagerEx* manager = makeManager();
    ASSERT_EQ(manager->getLocalManifest()->getVersion(), "1.0.0");
    const std::string laterVersion = inject(manager, fault);
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    fullDisk.reset();
    EXPECT_EQ(events.back().code, Code::UpdateFailed);
    EXPECT_EQ(manager->getState(), HotUpdateState::FailedToUpdate);
    EXPECT_EQ(manager->getLocalManifest()->getVersion(), "1.0.0");
    if (fault == Fault::DiskFullUnzipping) {
        EXPECT_EQ(countOf(Code::UnzipFailed), 1u);
    }
    if (fault == Fault::DiskFullJournal || fault == Fault::MoveRefused) {
        EXPECT_EQ(countOf(Code::AssetFailed), 0u);
    }
    EXPECT_EQ(snapshot(), oldVersion);
    EXPECT_EQ(readFile(storage + "a.txt"), "installed a");
    repair(fault, laterVersion);
    expectALaterRunInstalls(laterVersion);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InstallationFaultTableTest,
    ::testing::Values(FaultCase{"ConnectionDroppedMidFile", Fault::Dropped}, FaultCase{"CorruptZip", Fault::CorruptZip},
                      FaultCase{"WrongMd5", Fault::WrongMd5}, FaultCase{"UnsafePath", Fault::UnsafePath},
                      FaultCase{"DiskFullWhileDownloading", Fault::DiskFullDownloading},
                      FaultCase{"DiskFullWhileUnzipping", Fault::DiskFullUnzipping},
                      FaultCase{"DiskFullForTheJournal", Fault::DiskFullJournal},
                      FaultCase{"MoveRefused", Fault::MoveRefused}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---- killed during the installation ----

class KilledInstallationTest : public InstallationFaultTest {
protected:
    enum class Outcome { Paused, Installed, Failed, Lost };

    // Runs the update in a child stopped before install step `step`, and kills it there.
    Outcome runChildUntilStep(int step) {
        const std::string marker = documents + "paused";
        std::filesystem::remove(marker);
        pid_t child = spawnChild({KITE_INTERRUPTED_UPDATE_CHILD, bundle, documents, storage, std::to_string(step),
                                  marker});
        if (child <= 0) return Outcome::Lost;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(child, &status, WNOHANG) == child) {
                return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Installed : Outcome::Failed;
            }
            if (exists(marker)) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return Outcome::Paused;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return Outcome::Lost;
    }

    void resetToTheOldVersion() {
        std::filesystem::remove_all(storage);
        std::filesystem::remove_all(documents + "hotfix_temp");
        installTheOldVersion();
    }

    // What a new manager makes of the folder the killed run left.
    Snapshot recovered() {
        AssetsManagerEx* manager = makeManager();
        Snapshot result = snapshot();
        releaseManager(manager);
        return result;
    }
};

TEST_F(KilledInstallationTest, AtEveryStepTheNextStartHasOneWholeVersion) {
    int steps = 0;
    for (;; ++steps) {
        SCOPED_TRACE("killed before install step " + std::to_string(steps));
        Outcome outcome = runChildUntilStep(steps);
        ASSERT_NE(outcome, Outcome::Lost);
        ASSERT_NE(outcome, Outcome::Failed);
        if (outcome == Outcome::Installed) break;
        EXPECT_TRUE(exists(storage + StagedInstallation::kJournalName));
        // Every staged file was verified: the journal is always carried through.
        expectTheNewVersion(recovered());
        EXPECT_FALSE(exists(storage + StagedInstallation::kJournalName));
        EXPECT_FALSE(exists(storage + StagedInstallation::kKeptFolderName));
        expectALaterRunInstalls();
        resetToTheOldVersion();
    }
    // The folder d/, a.txt, d/c.txt, the deletion of old.txt, the manifest and the final
    // step before the journal goes.
    EXPECT_EQ(steps, 6);
    expectTheNewVersion(snapshot());
}

TEST_F(KilledInstallationTest, InstallationThatCannotBeFinishedIsUndone) {
    // Killed with everything moved but the manifest, whose staged file is then lost.
    ASSERT_EQ(runChildUntilStep(4), Outcome::Paused);
    ASSERT_NE(snapshot(), oldVersion);
    std::filesystem::remove(documents + "hotfix_temp/project.manifest.temp");
    EXPECT_EQ(recovered(), oldVersion);
    EXPECT_EQ(readFile(storage + "old.txt"), "installed old");
    expectALaterRunInstalls();
}

TEST_F(KilledInstallationTest, UndoneInstallationResumesFromTheStagingFolder) {
    AssetsManagerEx* manager = makeManager();
    // Moving d/c.txt fails; everything else had gone in already.
    writeFile(storage + "d/c.txt/stray", "x");
    manager->update();
    ASSERT_TRUE(runUntilUpdateEnds());
    ASSERT_EQ(events.back().code, Code::UpdateFailed);
    std::filesystem::remove_all(storage + "d");
    size_t downloads = server.requests().size();
    expectALaterRunInstalls();
    // The staged files were put back, so only the version and manifest files are fetched again.
    EXPECT_EQ(server.requests().size(), downloads + 2);
    EXPECT_TRUE(firstOf(Code::Progress, "")->resuming);
}

}  // namespace
}  // namespace kite::extension
