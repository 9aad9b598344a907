/*
 * Supplies cache-mode tests with skeleton data stored under a uuid, by which players find it, and
 * with animations to bake. Data is recorded before a player is made, and teardown takes things
 * apart in the opposite order.
 */
#include "CacheScene.h"

#include "spine/integration/SkeletonCacheMgr.h"
#include "spine/integration/SkeletonDataMgr.h"

#include <gtest/gtest.h>

namespace kite {
namespace spinetest {

// Members of a JSON object without the outer braces. "walk" moves b0 by 100 units a second, so x
// is 10 after 0.1 seconds.
const char* const kCacheAnimations =
    "\"walk\":{\"bones\":{\"b0\":{\"translate\":[{\"time\":0,\"x\":0},{\"time\":0.46,\"x\":46}]}}},"
    "\"wave\":{\"bones\":{\"b0\":{\"rotate\":[{\"time\":0,\"angle\":0},{\"time\":0.3,\"angle\":90}]}}},"
    "\"still\":{}";

void CacheScene::TearDown() {
    // Caches hold data records; they go before the data does.
    spine::SkeletonCacheMgr::destroyInstance();
    SpineScene::TearDown();
}

void CacheScene::recordData(const std::string& uuid, const std::string& json) {
    LoadedSkeleton made(json, page->texture(), page2->texture());
    ASSERT_NE(made.data, nullptr) << made.error;
    spine::SkeletonData* data = nullptr;
    spine::Atlas* atlas = nullptr;
    spine::AttachmentLoader* loader = nullptr;
    // Ownership passes through these three pointers to the data manager, so the records outlive
    // the local loader.
    made.release(&data, &atlas, &loader);
    spine::SkeletonDataMgr::getInstance()->setSkeletonData(uuid, data, atlas, loader, {});
}

}  // namespace spinetest
}  // namespace kite
