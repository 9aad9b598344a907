// Sharing skeleton data by uuid: counts from script and from renderers, the order of the
// texture reports, replacement of a uuid, and the manager's teardown at engine cleanup.
#include "SpineTestData.h"

#include "spine/integration/SkeletonDataInfo.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/integration/SkeletonRenderer.h"
#include "spine/runtime/AtlasAttachmentLoader.h"
#include "spine/runtime/SkeletonData.h"
#include "tests/renderer/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kite {
namespace {

using spine::SkeletonDataMgr;

// A loader that tells when its record freed it (the record frees it last).
class WatchedLoader final : public spine::AtlasAttachmentLoader {
public:
    // The base class gets no atlas. The counter is the fixture's and must outlive the loader.
    explicit WatchedLoader(int* freed) : spine::AtlasAttachmentLoader(nullptr), _freed(freed) {}
    ~WatchedLoader() override { ++*_freed; }

private:
    int* _freed;
};

// A single bone and no attachments, so loading never needs a texture or an atlas.
const char* const kEmptySkeleton = "{\"bones\":[{\"name\":\"root\"}]}";

// Watches a record from outside: `reported` collects the texture indexes the manager hands to its
// callback, and `freed` counts the records that are gone.
class SkeletonDataMgrTest : public ::testing::Test {
protected:
    // The manager is shared by the whole process, so each test starts with a new one. The callback
    // is set after that because it belongs to the instance and goes with it.
    void SetUp() override {
        SkeletonDataMgr::destroyInstance();
        manager()->setDestroyCallback([this](int index) { reported.push_back(index); });
    }
    // The callback points into this fixture, so the manager has to go before the members do.
    void TearDown() override { SkeletonDataMgr::destroyInstance(); }

    static SkeletonDataMgr* manager() { return SkeletonDataMgr::getInstance(); }
    // Registers a record and leaves the script with one count on it. The default indexes are out
    // of order on purpose: a sorted report would fail.
    void load(const std::string& uuid, std::vector<int> indexes = {3, 1, 2}) {
        spinetest::LoadedSkeleton loaded(kEmptySkeleton, nullptr);
        ASSERT_NE(loaded.data, nullptr) << loaded.error;
        manager()->setSkeletonData(uuid, loaded.data, nullptr, new WatchedLoader(&freed), indexes);
        // The record has taken over the data, so the local holder must let go of it or the data
        // would be freed twice.
        loaded.data = nullptr;
    }
    // A renderer bound to the uuid, as script binds one.
    spine::SkeletonRenderer* bind(const std::string& uuid) {
        // The caller owns the returned reference, and releasing it is what ends the renderer's
        // hold on the record.
        auto* renderer = new spine::SkeletonRenderer();
        renderer->initWithUUID(uuid);
        return renderer;
    }

    std::vector<int> reported;
    int freed = 0;
};

// Loading gives one count and the retain a second, so the first release is silent and the second
// one reports and frees.
TEST_F(SkeletonDataMgrTest, TheLastScriptCountReportsEveryTextureInOrderThenFrees) {
    load("hero");
    EXPECT_NE(manager()->retainByUUID("hero"), nullptr);
    manager()->releaseByUUID("hero");
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(freed, 0);
    manager()->releaseByUUID("hero");
    EXPECT_EQ(reported, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(manager()->hasSkeletonData("hero"));
}

// The uuid can still be found after the script's release, because the record lives until its last
// holder goes, here the second renderer.
TEST_F(SkeletonDataMgrTest, RenderersHoldTheDataPastTheScriptsDispose) {
    load("hero");
    spine::SkeletonRenderer* first = bind("hero");
    spine::SkeletonRenderer* second = bind("hero");
    ASSERT_NE(first->getSkeleton(), nullptr);
    manager()->releaseByUUID("hero");
    EXPECT_TRUE(manager()->hasSkeletonData("hero"));
    first->release();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(freed, 0);
    second->release();
    EXPECT_EQ(reported, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(manager()->hasSkeletonData("hero"));
}

TEST_F(SkeletonDataMgrTest, AReleaseNoScriptCountStandsBehindIsRefused) {
    load("hero");
    spine::SkeletonRenderer* renderer = bind("hero");
    manager()->releaseByUUID("hero");
    renderer::test::CapturedLog log;
    // The script's only count is already spent. Carrying this one out would take the renderer's
    // hold and free data it still draws with, so it is refused and the uuid is logged.
    manager()->releaseByUUID("hero");
    EXPECT_NE(log.text().find("hero"), std::string::npos);
    EXPECT_EQ(freed, 0);
    EXPECT_TRUE(manager()->hasSkeletonData("hero"));
    renderer->release();
    EXPECT_EQ(freed, 1);
}

// Nobody but the script holds the old record, so the second load ends it before the new one takes
// the uuid.
TEST_F(SkeletonDataMgrTest, ReplacingAUuidHeldOnlyByScriptReportsAndFreesTheOldRecordFirst) {
    load("hero", {7});
    load("hero", {8});
    EXPECT_EQ(reported, (std::vector<int>{7}));
    EXPECT_EQ(freed, 1);
    manager()->releaseByUUID("hero");
    EXPECT_EQ(reported, (std::vector<int>{7, 8}));
    EXPECT_EQ(freed, 2);
}

TEST_F(SkeletonDataMgrTest, ARendererGivesBackTheRecordItHoldsNotTheUuidsNewOne) {
    load("hero", {7});
    spine::SkeletonRenderer* renderer = bind("hero");
    load("hero", {8});
    // The renderer still uses the textures of the old record, so replacing it must not report them
    // yet.
    EXPECT_TRUE(reported.empty());
    renderer->release();
    // The old record died with its last holder; the new one still has the script's count.
    EXPECT_EQ(reported, (std::vector<int>{7}));
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(manager()->hasSkeletonData("hero"));
    manager()->releaseByUUID("hero");
    EXPECT_EQ(reported, (std::vector<int>{7, 8}));
}

TEST_F(SkeletonDataMgrTest, WithoutACallbackTheLastReleaseOnlyFrees) {
    manager()->setDestroyCallback(nullptr);
    load("hero");
    manager()->releaseByUUID("hero");
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(reported.empty());
}

// Both ways of retaining give null for a name without a record, and releasing it reports nothing.
TEST_F(SkeletonDataMgrTest, UnknownUuidsAreNeitherRetainedNorReleased) {
    EXPECT_EQ(manager()->retainByUUID("nobody"), nullptr);
    manager()->releaseByUUID("nobody");
    EXPECT_EQ(manager()->retainRecord("nobody"), nullptr);
    EXPECT_TRUE(reported.empty());
}

// "kept" has the script's count and a renderer's; "dropped" has two counts, both from script. The
// teardown gives back script counts only, so "dropped" dies at once and "kept" waits for its
// renderer.
TEST_F(SkeletonDataMgrTest, CleanupGivesBackTheScriptsCountsSilentlyAndRenderersFreeTheRest) {
    load("kept");
    load("dropped");
    EXPECT_NE(manager()->retainByUUID("dropped"), nullptr);
    spine::SkeletonRenderer* renderer = bind("kept");
    SkeletonDataMgr::destroyInstance();
    // The script's counts died with it: "dropped" is gone without a word.
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(manager()->hasSkeletonData("kept"));
    EXPECT_FALSE(manager()->hasSkeletonData("dropped"));
    // This sets the callback on a new manager. The old record must not report to it when the
    // renderer lets go, so `reported` stays empty below.
    manager()->setDestroyCallback([this](int index) { reported.push_back(index); });
    ASSERT_NE(renderer->getSkeleton(), nullptr);
    renderer->release();
    EXPECT_EQ(freed, 2);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace kite
