/*
 * Checks how a Manifest is parsed, compared, changed and written back. Most tests parse short JSON
 * texts and look at the asset table, the versions or the differences between two manifests; others
 * go through files in a temporary folder. Two large generated manifests check order and lookup
 * where there are thousands of assets. The last part runs every way of reading a manifest against
 * texts of several lengths and compares the kept document with what was read. Manifests are
 * reference counted, so each one made with `new` is given up with release().
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/resource.h>

#include <csignal>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/JsonNesting.h"
#include "foundation/files/FileUtils.h"
#include "hot-update/Manifest.h"
#include "tests/foundation/NestedJson.h"
#include "tests/foundation/files/FileUtilsFixture.h"

namespace kite::extension {
namespace {

using kite::test::nestedArrays;
using kite::test::readFile;
using kite::test::writeFile;

class ManifestTest : public kite::test::FileUtilsTest {
protected:
    // A manifest parsed from text, owned by the test.
    struct Parsed {
        // Takes over the one reference that `new` gives, so a Parsed is not to be copied. As a
        // temporary it lives to the end of the full expression, which is enough for a call such as
        // Parsed(text)->getVersion() whose result is used at once.
        explicit Parsed(const std::string& json, const std::string& root = "/root/")
            : manifest(new Manifest(json, root)) {}
        ~Parsed() { manifest->release(); }
        Manifest* operator->() const { return manifest; }
        Manifest& operator*() const { return *manifest; }
        Manifest* manifest;
    };

    const ManifestAsset& assetOf(const Manifest& manifest, const std::string& key) {
        // An unknown key fails the test but still returns a valid, empty asset, so the checks
        // after it can run on instead of reading past the table. The static object outlives the
        // reference handed out.
        static const ManifestAsset missing;
        auto found = manifest.assetTable().find(key);
        EXPECT_NE(found, manifest.assetTable().end()) << key;
        return found == manifest.assetTable().end() ? missing : found->second;
    }
};

TEST_F(ManifestTest, PackageUrlGetsOneTrailingSlash) {
    EXPECT_EQ(Parsed(R"({"packageUrl": "http://h/p"})")->getPackageUrl(), "http://h/p/");
    EXPECT_EQ(Parsed(R"({"packageUrl": "http://h/p/"})")->getPackageUrl(), "http://h/p/");
    // An empty URL stays empty; a slash alone would turn it into a path.
    EXPECT_EQ(Parsed(R"({"packageUrl": ""})")->getPackageUrl(), "");
}

TEST_F(ManifestTest, ValuesOfAnotherTypeReadAsMissing) {
    // A value counts only when it has the expected JSON type. The size 12.5 is a number but no
    // integer and still reads as 0, and "2" as a text is no download state.
    Parsed manifest(R"({"version": 3, "assets": {
        "half": {"size": 12.5, "downloadState": "2", "md5": 7, "compressed": "yes"},
        "typed": {"size": 40, "downloadState": 1, "md5": "ab", "compressed": true, "path": "sub/t.bin"},
        "bare": 5}})");
    EXPECT_EQ(manifest->getVersion(), "");
    const ManifestAsset& half = assetOf(*manifest, "half");
    EXPECT_EQ(half.size, 0.0f);
    EXPECT_EQ(half.downloadState, static_cast<int>(AssetDownloadState::NotRecorded));
    EXPECT_EQ(half.md5, "");
    EXPECT_FALSE(half.compressed);
    // Without a "path" member the key serves as the path.
    EXPECT_EQ(half.path, "half");
    const ManifestAsset& typed = assetOf(*manifest, "typed");
    EXPECT_EQ(typed.size, 40.0f);
    EXPECT_EQ(typed.downloadState, static_cast<int>(AssetDownloadState::Downloading));
    EXPECT_TRUE(typed.compressed);
    EXPECT_EQ(typed.path, "sub/t.bin");
    // Even an entry that is no object becomes an asset, with its key as the path.
    EXPECT_EQ(assetOf(*manifest, "bare").path, "bare");
}

// Of two members of one name the first is read, even when it has the wrong type.
TEST_F(ManifestTest, TheFirstMemberOfANameIsRead) {
    Parsed manifest(R"({"assets": {"twice": {"md5": 7, "md5": "late", "path": "first/p", "path": "second/p",
                                             "size": 3, "size": 4, "downloadState": "1", "downloadState": 2}}})");
    const ManifestAsset& twice = assetOf(*manifest, "twice");
    // The 7 is found first and has the wrong type, so the result is empty and the later "late" is
    // not tried.
    EXPECT_EQ(twice.md5, "");
    EXPECT_EQ(twice.path, "first/p");
    EXPECT_EQ(twice.size, 3.0f);
    EXPECT_EQ(twice.downloadState, static_cast<int>(AssetDownloadState::NotRecorded));
}

TEST_F(ManifestTest, GroupVersionsKeepFileOrderAndNonStringsReadAsZero) {
    Parsed manifest(R"({"groupVersions": {"a": 1, "b": "2"}})");
    EXPECT_EQ(manifest->getGroupOrder(), (std::vector<std::string>{"a", "b"}));
    // The group stays in the order list although its number 1 is no string; only its version falls
    // back to "0".
    EXPECT_EQ(manifest->getGroupVersion("a"), "0");
    EXPECT_EQ(manifest->getGroupVersion("b"), "2");
}

TEST_F(ManifestTest, SameVersionsNeedsEqualGroupsInTheSameOrder) {
    Parsed base(R"({"version": "1.0", "groupVersions": {"a": "1", "b": "2"}})");
    EXPECT_TRUE(base->sameVersionsAs(*Parsed(R"({"version": "1.0", "groupVersions": {"a": "1", "b": "2"}})")));
    // The same pairs in another order already count as different.
    EXPECT_FALSE(base->sameVersionsAs(*Parsed(R"({"version": "1.0", "groupVersions": {"b": "2", "a": "1"}})")));
    EXPECT_FALSE(base->sameVersionsAs(*Parsed(R"({"version": "1.0", "groupVersions": {"a": "1", "b": "3"}})")));
    EXPECT_FALSE(base->sameVersionsAs(*Parsed(R"({"version": "1.1", "groupVersions": {"a": "1", "b": "2"}})")));
}

TEST_F(ManifestTest, VersionHandleReplacesTheDefaultOrder) {
    Parsed older(R"({"version": "1.9"})");
    Parsed newer(R"({"version": "1.10"})");
    // Without a handle the parts are compared as numbers, so 10 is above 9 and "1.10" is the newer
    // version.
    EXPECT_TRUE(newer->isNewerThan(*older, nullptr));
    EXPECT_TRUE(older->isAtLeast(*older, nullptr));
    // A handle that orders texts by their bytes says the opposite.
    VersionCompareHandle byBytes = [](const std::string& a, const std::string& b) { return a.compare(b); };
    // Byte by byte the texts first differ at the third character, where "1" sorts before "9"; this
    // makes "1.10" the older one.
    EXPECT_FALSE(newer->isNewerThan(*older, byBytes));
    EXPECT_TRUE(older->isAtLeast(*newer, byBytes));
}

TEST_F(ManifestTest, DiffComparesOnlyTheMd5) {
    Parsed local(R"({"assets": {"same": {"md5": "1", "path": "old/p"}, "changed": {"md5": "1"},
                                  "gone": {"md5": "1"}}})");
    Parsed remote(R"({"assets": {"same": {"md5": "1", "path": "new/p", "size": 9, "compressed": true},
                                   "changed": {"md5": "2"}, "new": {"md5": "3"}}})");
    // "same" differs in path, size and compression, but its md5 is equal and so it does not
    // appear. The other three keys give one change of each kind.
    auto diff = local->diffAgainst(*remote);
    ASSERT_EQ(diff.size(), 3u);
    EXPECT_EQ(diff.at("changed").kind, AssetChangeKind::Modified);
    // A changed asset carries the remote record, which is the one to download.
    EXPECT_EQ(diff.at("changed").asset.md5, "2");
    EXPECT_EQ(diff.at("gone").kind, AssetChangeKind::Deleted);
    EXPECT_EQ(diff.at("new").kind, AssetChangeKind::Added);
    EXPECT_EQ(diff.count("same"), 0u);
}

TEST_F(ManifestTest, DeletionsAreTheDiffsDeletedEntriesAlone) {
    Parsed local(R"({"assets": {"same": {"md5": "1"}, "changed": {"md5": "1"}, "gone": {"md5": "1", "path": "g/p"},
                                  "also-gone": {"md5": "4"}}})");
    Parsed remote(R"({"assets": {"same": {"md5": "1"}, "changed": {"md5": "2"}, "new": {"md5": "3"}}})");
    std::map<std::string, std::string> deleted;
    // The entries refer to assets by pointer, so the paths are copied out. The map sorts them,
    // which means that this test says nothing about their order.
    for (const auto& [key, asset] : local->deletedOn(*remote)) deleted.emplace(key, asset->path);
    // The deleted assets come from the local manifest: "gone" has its own path there, and
    // "also-gone" falls back to its key.
    EXPECT_EQ(deleted, (std::map<std::string, std::string>{{"also-gone", "also-gone"}, {"gone", "g/p"}}));
}

// The files of an update are fetched in the order of its comparison, whichever thread made
// it: the changes without copies are the diff's, in the local manifest's order and then, for
// the added assets, the remote's.
TEST_F(ManifestTest, ChangesWithoutCopiesAreTheDiffsInTheManifestsOrder) {
    std::string localText = R"({"assets": {)";
    std::string remoteText = R"({"assets": {)";
    // 7919 shares no factor with 3000, so every i gets a key of its own: 1, 2 and 3 give 1919, 838
    // and 2757.
    for (int i = 0; i < 3000; ++i) {
        // Keys that sort in another order than the files list them.
        const std::string key = "\"res/a" + std::to_string((i * 7919) % 3000) + ".png\"";
        // Entry 0 goes into both texts, so neither of them starts with a comma.
        const char* separator = i == 0 ? "" : ", ";
        // Some kept, some changed, a third only in the local and a third only in the remote.
        if (i % 3 != 2) localText += separator + key + R"(: {"md5": "1"})";
        // Where i divides by 3 the asset is in both texts, kept for an even i and changed for an
        // odd one. This makes 500 changed, 1000 deleted and 1000 added assets, 2500 differences in
        // all.
        if (i % 3 != 1) remoteText += separator + key + (i % 2 == 0 ? R"(: {"md5": "1"})" : R"(: {"md5": "2"})");
    }
    Parsed local(localText + "}}");
    Parsed remote(remoteText + "}}");
    const auto diff = local->diffAgainst(*remote);
    const auto changes = local->changesOn(*remote);
    // The sizes must agree before the loop below may index both lists.
    ASSERT_EQ(changes.size(), diff.size());
    // Views into the keys of the two manifests, which therefore have to stay alive and unchanged
    // while the list is used.
    std::vector<std::string_view> expectedOrder;
    // Relies on the table being walked in the order of the file. Changed and deleted assets are
    // both in the local table, so one pass finds them together.
    for (const auto& [key, asset] : local->assetTable()) {
        if (diff.count(key) != 0) expectedOrder.push_back(key);
    }
    for (const auto& [key, asset] : remote->assetTable()) {
        // Changed assets are in the remote table too; asking for the kind keeps them from being
        // listed twice.
        if (diff.count(key) != 0 && diff.at(key).kind == AssetChangeKind::Added) expectedOrder.push_back(key);
    }
    ASSERT_EQ(expectedOrder.size(), changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        const auto& [key, change] = changes[i];
        EXPECT_EQ(key, expectedOrder[i]);
        // The diff holds copies of the assets and the change list pointers to them, hence the dot
        // here and the arrow in the checks below.
        const AssetChange& copied = diff.at(std::string(key));
        EXPECT_EQ(change.kind, copied.kind) << key;
        EXPECT_EQ(change.asset->md5, copied.asset.md5) << key;
    }
}

// Recording the states of all changed assets at once writes what recording them one by
// one writes: states set or added, other assets, a second entry of a key and entries that
// are no objects left as they were.
TEST_F(ManifestTest, ChangedAssetStatesAtOnceWriteWhatOneByOneWrites) {
    const std::string older = R"({"assets": {"kept": {"md5": "1"}, "changed": {"md5": "1"},
        "keptAtZero": {"md5": "1", "downloadState": 0}, "gone": {"md5": "1"}}})";
    // Each entry stands for one case: "changed" has a state to overwrite, "added" has none yet and
    // appears twice, "typed" has a state of the wrong type, and "bare" has no object to write a
    // state into.
    const std::string newer = R"({"version": "2", "assets": {"kept": {"md5": "1"},
        "changed": {"md5": "2", "downloadState": 2}, "keptAtZero": {"md5": "1", "downloadState": 0},
        "added": {"md5": "3"}, "typed": {"md5": "4", "downloadState": "2"}, "bare": 5,
        "added": {"md5": "second of its key"}}})";
    Parsed local(older);
    Parsed oneByOne(newer);
    Parsed atOnce(newer);
    for (const auto& [key, change] : local->diffAgainst(*oneByOne)) {
        // Deleted keys are left out because the newer manifest has no entry for them. Changing the
        // manifest inside the loop is fine, as the diff holds copies.
        if (change.kind != AssetChangeKind::Deleted) oneByOne->setAssetState(key, AssetDownloadState::Pending);
    }
    // The changes must come from a comparison with this same manifest, since they refer to its
    // assets instead of copying them.
    atOnce->setChangedAssetStates(local->changesOn(*atOnce), AssetDownloadState::Pending);
    const auto text = [](const Manifest& manifest) {
        const rapidjson::StringBuffer buffer = manifest.toJsonText();
        return std::string(buffer.GetString(), buffer.GetSize());
    };
    EXPECT_EQ(text(*atOnce), text(*oneByOne));
    // Without this check the test would also pass if neither way wrote anything.
    EXPECT_NE(text(*atOnce), text(*Parsed(newer)));
    for (const char* key : {"changed", "added", "typed", "bare"}) {
        // "bare" has its state in the table although the written text cannot hold it.
        EXPECT_EQ(assetOf(*atOnce, key).downloadState, static_cast<int>(AssetDownloadState::Pending)) << key;
    }
    EXPECT_EQ(assetOf(*atOnce, "kept").downloadState, static_cast<int>(AssetDownloadState::NotRecorded));
}

// A manifest of thousands of assets is read in parts at once: each asset still gets its own
// record, the first entry of a key repeated far apart is the one read, and states land on it.
TEST_F(ManifestTest, ManyAssetsReadAtOnceKeepTheirOwnRecordsAndTheFirstOfAKey) {
    constexpr int kAssets = 5000;
    // The repeated key stands first and last, with 5000 entries in between, so that its two
    // entries fall far apart.
    std::string text = R"({"assets": {"repeated": {"md5": "first"}, )";
    for (int i = 0; i < kAssets; ++i) {
        const std::string index = std::to_string(i);
        text += "\"res/a" + index + "\": {\"md5\": \"m" + index + "\", \"size\": " + index + "}, ";
    }
    text += R"("repeated": {"md5": "second"}}})";
    Parsed manifest(text);
    // The 5000 numbered assets and the repeated key, which is counted once.
    ASSERT_EQ(manifest->assetTable().size(), static_cast<size_t>(kAssets + 1));
    for (int i = 0; i < kAssets; ++i) {
        const std::string key = "res/a" + std::to_string(i);
        const ManifestAsset& asset = assetOf(*manifest, key);
        EXPECT_EQ(asset.md5, "m" + std::to_string(i)) << key;
        EXPECT_EQ(asset.path, key);
        EXPECT_EQ(asset.size, static_cast<float>(i)) << key;
    }
    EXPECT_EQ(assetOf(*manifest, "repeated").md5, "first");
    manifest->setAssetState("repeated", AssetDownloadState::Downloaded);
    manifest->setAssetState("res/a4999", AssetDownloadState::Downloading);
    const rapidjson::StringBuffer saved = manifest->toJsonText();
    rapidjson::Document document;
    document.Parse(saved.GetString(), saved.GetSize());
    const rapidjson::Value& assets = document["assets"];
    // The written document still has both entries of the repeated key. The first member carries
    // Downloaded, which is 2.
    EXPECT_EQ(assets.MemberBegin()->value["downloadState"].GetInt(), 2);
    // The last member is the second entry of the repeated key, which must not receive the state.
    EXPECT_FALSE((assets.MemberEnd() - 1)->value.HasMember("downloadState"));
    // The member before it is res/a4999, set to Downloading, which is 1.
    EXPECT_EQ((assets.MemberEnd() - 2)->value["downloadState"].GetInt(), 1);
}

TEST_F(ManifestTest, SetUpdatingOnAnUnloadedManifestChangesNothing) {
    Manifest* manifest = new Manifest();
    manifest->setUpdating(true);
    // With nothing parsed there is no document to record the flag in.
    EXPECT_FALSE(manifest->isUpdating());
    manifest->release();
}

TEST_F(ManifestTest, SavedManifestReadsBackWithItsStatesAndUnknownKeys) {
    Parsed manifest(R"({"version": "1.0", "custom": {"keep": [1, 2]},
        "assets": {"a": {"md5": "x", "extra": "y"}, "b": {"md5": "z", "downloadState": 0},
                   "c": {"downloadState": "2"}}})");
    // The three known assets cover a state that is added, one that is overwritten and one that
    // replaces a text.
    manifest->setAssetState("a", AssetDownloadState::Downloaded);
    manifest->setAssetState("b", AssetDownloadState::Downloading);
    // A state of the wrong type is replaced, not shadowed by a second member of the same name.
    manifest->setAssetState("c", AssetDownloadState::Downloaded);
    // A key without an asset is ignored; the count of 3 after reading back shows that no entry was
    // made for it.
    manifest->setAssetState("unknown", AssetDownloadState::Downloaded);
    manifest->setUpdating(true);
    const std::string path = temp / "saved/project.manifest";
    // saveJson() does not create missing folders.
    kite::test::makeDirectories(temp / "saved/");
    ASSERT_TRUE(manifest->saveJson(path));

    // With one argument the constructor reads a file; with two it takes the JSON text itself and
    // the root.
    Manifest* back = new Manifest(path);
    EXPECT_TRUE(back->isUpdating());
    EXPECT_EQ(back->getManifestRoot(), temp / "saved/");
    EXPECT_EQ(assetOf(*back, "a").downloadState, static_cast<int>(AssetDownloadState::Downloaded));
    EXPECT_EQ(assetOf(*back, "b").downloadState, static_cast<int>(AssetDownloadState::Downloading));
    EXPECT_EQ(assetOf(*back, "c").downloadState, static_cast<int>(AssetDownloadState::Downloaded));
    EXPECT_EQ(back->assetTable().size(), 3u);
    back->release();

    rapidjson::Document written;
    written.Parse(readFile(path).c_str());
    ASSERT_TRUE(written.IsObject());
    // Keys the manifest has no use for, at the top and inside an asset, must survive saving.
    EXPECT_EQ(written["custom"]["keep"].Size(), 2u);
    EXPECT_STREQ(written["assets"]["a"]["extra"].GetString(), "y");
    // A second "downloadState" next to the text would make this 2, and the first one would win on
    // reading.
    EXPECT_EQ(written["assets"]["c"].MemberCount(), 1u);
}

TEST_F(ManifestTest, SaveThatCannotCompleteKeepsThePreviousFile) {
    const std::string path = temp / "project.manifest";
    const std::string previous = R"({"version": "0.9"})";
    // Written before the limit is lowered, because its 18 bytes would not fit into 16.
    writeFile(path, previous);
    Parsed manifest(R"({"version": "1.0", "assets": {"a": {"md5": "0123456789abcdef0123456789abcdef"}}})");
    // A disk that fills up after a few bytes: writes past the limit fail instead of signalling.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool stored = manifest->saveJson(path);
    // The limit and the signal handling belong to the whole process, so both are put back before
    // anything is checked.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(stored);
    // The old file must be whole, so a save may not cut it short before the new text has been
    // written completely.
    EXPECT_EQ(readFile(path), previous);
}

TEST_F(ManifestTest, SaveIntoAMissingFolderFails) {
    Parsed manifest(R"({"version": "1.0"})");
    EXPECT_FALSE(manifest->saveJson(temp / "missing/project.manifest"));
}

TEST_F(ManifestTest, ParsingAMissingFileEmptiesALoadedManifest) {
    writeFile(temp / "m/project.manifest", R"({"version": "1.0", "assets": {"a": {}}, "searchPaths": ["s"]})");
    Manifest* manifest = new Manifest(temp / "m/project.manifest");
    ASSERT_TRUE(manifest->isLoaded());
    // Reading a missing file is no quiet failure: what the manifest held from the first file is
    // dropped.
    manifest->parseFile(temp / "m/absent.manifest");
    EXPECT_FALSE(manifest->isLoaded());
    EXPECT_FALSE(manifest->isVersionLoaded());
    EXPECT_TRUE(manifest->assetTable().empty());
    EXPECT_EQ(manifest->getVersion(), "");
    // Only the root is left, which always leads this list; with "s" still held there would be two
    // entries.
    EXPECT_EQ(manifest->getSearchPaths().size(), 1u);
    manifest->release();
}

TEST_F(ManifestTest, BrokenJsonLeavesTheManifestUnloaded) {
    writeFile(temp / "broken.manifest", R"({"version": "1.0", )");
    Manifest* manifest = new Manifest(temp / "broken.manifest");
    EXPECT_FALSE(manifest->isLoaded());
    EXPECT_FALSE(manifest->isVersionLoaded());
    manifest->release();
    // This is valid JSON, but a manifest has to be an object.
    EXPECT_FALSE(Parsed("[1, 2]")->isLoaded());
}

// Under a key the manifest does not know: saveJson would still write it back.
std::string manifestNesting(size_t depth) { return R"({"version": "1.0", "custom": )" + nestedArrays(depth) + "}"; }

TEST_F(ManifestTest, JsonNestedTooDeepIsRefusedLikeBrokenJson) {
    EXPECT_FALSE(Parsed(manifestNesting(kite::test::kStackOverflowingDepth))->isLoaded());
    // The version file goes through a separate reading call, so the depth is checked there as
    // well.
    writeFile(temp / "version.manifest", manifestNesting(kite::test::kStackOverflowingDepth));
    Manifest* version = new Manifest();
    version->readVersionFile(temp / "version.manifest");
    EXPECT_FALSE(version->isVersionLoaded());
    version->release();
}

TEST_F(ManifestTest, JsonNestedUpToTheLimitLoadsAndSaves) {
    // The object around the unknown key is one level of its own.
    Parsed manifest(manifestNesting(kJsonNestingLimit - 1));
    ASSERT_TRUE(manifest->isLoaded());
    EXPECT_EQ(manifest->getVersion(), "1.0");
    // Writing has to manage the same depth as reading, or a manifest that loads could not be
    // saved.
    ASSERT_TRUE(manifest->saveJson(temp / "project.manifest"));
    Manifest* back = new Manifest(temp / "project.manifest");
    EXPECT_TRUE(back->isLoaded());
    back->release();
}

TEST_F(ManifestTest, VersionFileReadsOnlyTheVersionPart) {
    writeFile(temp / "version.manifest", R"({"version": "1.2", "packageUrl": "http://p", "assets": {"a": {}}})");
    Manifest* manifest = new Manifest();
    manifest->readVersionFile(temp / "version.manifest");
    EXPECT_TRUE(manifest->isVersionLoaded());
    // The two flags are separate: a version file sets only the one for the version.
    EXPECT_FALSE(manifest->isLoaded());
    EXPECT_EQ(manifest->getVersion(), "1.2");
    // The package URL stands in the file but is not taken over, and neither are the assets.
    EXPECT_EQ(manifest->getPackageUrl(), "");
    EXPECT_TRUE(manifest->assetTable().empty());
    manifest->release();
}

TEST_F(ManifestTest, SecondJsonStringAddsToTheFirst) {
    Parsed manifest(R"({"groupVersions": {"g": "1"}, "assets": {"a": {"md5": "1"}}, "searchPaths": ["s1"]})");
    manifest->parseJSONString(R"({"groupVersions": {"g": "2", "h": "3"}, "assets": {"a": {"md5": "2"},
                                   "b": {"md5": "3"}}, "searchPaths": ["s2"]})",
                              "/root/");
    // An asset already known keeps its first record, and only new keys are added.
    EXPECT_EQ(assetOf(*manifest, "a").md5, "1");
    EXPECT_EQ(assetOf(*manifest, "b").md5, "3");
    // The group order is appended to without a check for repeats, so "g" is listed twice while its
    // version stays "1".
    EXPECT_EQ(manifest->getGroupOrder(), (std::vector<std::string>{"g", "g", "h"}));
    EXPECT_EQ(manifest->getGroupVersion("g"), "1");
    // After the root the entries come in reverse, so the one added last stands before the older
    // ones.
    EXPECT_EQ(manifest->getSearchPaths(), (std::vector<std::string>{"/root/", "/root/s2/", "/root/s1/"}));
}

TEST_F(ManifestTest, ResumeUnitsAreTheUnfinishedAssetsWithoutMd5Query) {
    Parsed manifest(R"({"packageUrl": "http://h/p", "assets": {
        "done": {"downloadState": 2}, "unknown": {}, "pending": {"downloadState": 0, "path": "x/p.txt", "size": 7},
        "running": {"downloadState": 1, "md5": "m"}}})",
                    "/stage/");
    std::unordered_map<std::string, PendingDownload> units;
    // This unit is already there when the manifest adds its own, to see which of the two is kept.
    units.emplace("running", PendingDownload{"kept", "kept", "running", 1});
    manifest->collectResumeUnits(units);
    // "done" is finished and "unknown" has no recorded state, so neither is resumed. "pending" is
    // added and "running" was there already, which makes two.
    ASSERT_EQ(units.size(), 2u);
    // The package URL gets its missing slash, and the asset's path is used in place of its key.
    EXPECT_EQ(units.at("pending").url, "http://h/p/x/p.txt");
    EXPECT_EQ(units.at("pending").localPath, "/stage/x/p.txt");
    EXPECT_EQ(units.at("pending").size, 7.0f);
    // A unit already in the map is not replaced by the one the manifest would make.
    EXPECT_EQ(units.at("running").url, "kept");
}

TEST_F(ManifestTest, SearchPathsListRootFirstButApplyEntriesFirst) {
    Parsed manifest(R"({"searchPaths": ["one", "two/"]})", "/store/");
    EXPECT_EQ(manifest->getSearchPaths(), (std::vector<std::string>{"/store/", "/store/two/", "/store/one/"}));
    utils->setSearchPaths({"/earlier/"});
    manifest->applySearchPaths();
    // The listed paths end up as if each were put in front in turn: the root, then two/, then
    // one/. The first entry of the manifest is thus searched first and the root after all entries,
    // but still before the earlier paths.
    std::vector<std::string> expected{"/store/one/", "/store/two/", "/store/", "/earlier/", bundle};
    EXPECT_EQ(utils->getSearchPaths(), expected);
    // A second call adds the entries again, but not the root.
    manifest->applySearchPaths();
    // The result starts with one/, two/, one/, two/ and then has the root once.
    expected.insert(expected.begin(), {"/store/one/", "/store/two/"});
    EXPECT_EQ(utils->getSearchPaths(), expected);
}

TEST_F(ManifestTest, SearchPathsThatLeaveTheStorageFolderAreDropped) {
    // The first entry climbs out at once, the third goes down one folder and up three, and the
    // last is absolute. Only "safe/" remains below the root.
    Parsed manifest(R"({"searchPaths": ["../../../sdcard/Download/x/", "safe/", "a/../../..", "/abs/"]})",
                    "/store/");
    EXPECT_EQ(manifest->getSearchPaths(), (std::vector<std::string>{"/store/", "/store/safe/"}));
    utils->setSearchPaths({"/earlier/"});
    // The dropped entries must not reach the search paths of FileUtils either.
    manifest->applySearchPaths();
    EXPECT_EQ(utils->getSearchPaths(), (std::vector<std::string>{"/store/safe/", "/store/", "/earlier/", bundle}));
}


// ---- texts of every length, through every way a manifest is read ----

// A text of 15 bytes or fewer lives inside the string object that carries it, which a move
// or a swap copies instead of handing over, while a longer one lives on the heap: the kept
// document's strings must stay valid either way.
struct ManifestText {
    const char* name;
    const char* text;
    // What getVersion() must return after reading the text.
    const char* version;
};

// The first two lie on either side of the limit: {"version":"9"} has 1 + 9 + 1 + 3 + 1 = 15 bytes,
// and "10" adds one more. The last has every part a manifest knows and an unknown key.
const ManifestText kManifestTexts[] = {
    {"FifteenBytes", R"({"version":"9"})", "9"},
    {"SixteenBytes", R"({"version":"10"})", "10"},
    {"WholeManifest",
     R"({"version":"1.0.3","packageUrl":"http://h/p/","groupVersions":{"g":"2"},)"
     R"("assets":{"a.txt":{"md5":"m1","size":3}},"searchPaths":["s/"],"custom":[1,"two"]})",
     "1.0.3"},
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace; a failing
// case then shows its name instead of raw bytes.
void PrintTo(const ManifestText& text, std::ostream* out) { *out << text.name; }

// What another manifest held before it took the one read over: its bytes differ from every
// text above, at each of their lengths.
const char* const kEarlierText = R"({"version":"7"})";

std::string manifestFile(const kite::test::TempDirectory& temp, const std::string& text) {
    const std::string path = temp / "read/project.manifest";
    // The folder has to exist before the file can be written into it.
    kite::test::makeDirectories(temp / "read/");
    writeFile(path, text);
    return path;
}

// The kept document, as saveJson writes it, holds what `text` does.
void expectWritesBack(const Manifest& manifest, const char* text) {
    const rapidjson::StringBuffer buffer = manifest.toJsonText();
    rapidjson::Document written;
    written.Parse(buffer.GetString(), buffer.GetSize());
    // Compares values, not bytes: spacing and the order of members in an object do not matter.
    rapidjson::Document expected;
    expected.Parse(text);
    EXPECT_TRUE(written == expected) << buffer.GetString();
}

// Each way a manifest comes to hold a text; the manifest returned is the caller's.
struct ManifestReading {
    const char* name;
    // A plain function pointer, so the lambdas in the table below must not capture anything.
    Manifest* (*read)(const kite::test::TempDirectory& temp, const std::string& text);
};

const ManifestReading kManifestReadings[] = {
    // The local manifest, and script's `new jsb.Manifest(url)`.
    {"FromFile", [](const kite::test::TempDirectory& temp, const std::string& text) {
         return new Manifest(manifestFile(temp, text));
     }},
    {"FileOverAnEarlierOne", [](const kite::test::TempDirectory& temp, const std::string& text) {
         // Holds version "7" first, so a string left over from the earlier text would be noticed.
         auto* manifest = new Manifest(kEarlierText, "/root/");
         manifest->parseFile(manifestFile(temp, text));
         return manifest;
     }},
    // Script's `new jsb.Manifest(content, root)`.
    {"FromText", [](const kite::test::TempDirectory&, const std::string& text) {
         return new Manifest(text, "/root/");
     }},
    {"VersionFile", [](const kite::test::TempDirectory& temp, const std::string& text) {
         auto* manifest = new Manifest();
         // Only the version is read from the file, yet the case still expects the whole document
         // to be written back.
         manifest->readVersionFile(manifestFile(temp, text));
         return manifest;
     }},
    // The remote manifest: read on a worker into a manifest of its own, then taken over by
    // the one the update manager holds, and the worker's given up.
    {"RemoteTakenOver", [](const kite::test::TempDirectory&, const std::string& text) {
         auto* remote = new Manifest(kEarlierText, "/root/");
         Manifest* parsed = remote->newParseTarget();
         // The test writes no file at this path; the contents come from the text passed in.
         parsed->parseFileText(text, "/stage/project.manifest");
         remote->takeContentsOf(*parsed);
         // Released before the result is looked at, so the strings taken over must not depend on
         // the worker's manifest.
         parsed->release();
         return remote;
     }},
    // Both ways at once: each manifest keeps what the other read.
    {"Exchanged", [](const kite::test::TempDirectory&, const std::string& text) {
         auto* first = new Manifest(kEarlierText, "/root/");
         auto* second = new Manifest(text, "/root/");
         // Swaps the contents, so the checks below find the earlier text in the second manifest.
         first->takeContentsOf(*second);
         EXPECT_EQ(second->getVersion(), "7");
         expectWritesBack(*second, kEarlierText);
         second->release();
         return first;
     }},
};

void PrintTo(const ManifestReading& reading, std::ostream* out) { *out << reading.name; }

// Pairs the 6 ways of reading with the 3 texts, which gives 18 cases.
class ManifestReadingTest : public kite::test::FileUtilsTest,
                            public ::testing::WithParamInterface<std::tuple<ManifestReading, ManifestText>> {};

TEST_P(ManifestReadingTest, KeepsTheVersionAndWritesBackTheTextRead) {
    const auto& [reading, text] = GetParam();
    Manifest* manifest = reading.read(temp, text.text);
    // Asks for the version alone, because a manifest read from a version file never counts as
    // fully loaded.
    EXPECT_TRUE(manifest->isVersionLoaded());
    EXPECT_EQ(manifest->getVersion(), text.version);
    expectWritesBack(*manifest, text.text);
    manifest->release();
}

INSTANTIATE_TEST_SUITE_P(Cases, ManifestReadingTest,
                         ::testing::Combine(::testing::ValuesIn(kManifestReadings), ::testing::ValuesIn(kManifestTexts)),
                         [](const ::testing::TestParamInfo<std::tuple<ManifestReading, ManifestText>>& info) {
                             // Gives names such as FromFile_SixteenBytes. GoogleTest accepts only
                             // letters, digits and underscores here and needs each name to be
                             // unique, which also binds the names in both tables.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace kite::extension
