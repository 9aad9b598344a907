#pragma once

#include "SpineTestData.h"

#include "tests/middleware/MiddlewareScene.h"

#include <memory>
#include <string>

namespace spine {
class SkeletonAnimation;
}

namespace kite {
namespace spinetest {

// Skeletons drawn through the middleware scene, over the test atlas's two pages.
class SpineScene : public middleware::test::MiddlewareScene {
protected:
    void SetUp() override;
    void TearDown() override;

    // A skeleton of the JSON over the test atlas, both pages textured, bound to the node
    // with the scene's effect (or the two-colour one).
    spine::SkeletonAnimation* addSkeleton(const std::string& json, bool tint = false);
    middleware::MeshBuffer* meshBuffer(bool tint = false) const { return MiddlewareScene::meshBuffer(tint ? 6 : 5); }

    std::unique_ptr<PageTexture> page;
    std::unique_ptr<PageTexture> page2;
    std::unique_ptr<LoadedSkeleton> loaded;
    spine::SkeletonAnimation* skeleton = nullptr;
};

using middleware::test::near;

}  // namespace spinetest
}  // namespace kite
