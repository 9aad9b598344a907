#pragma once

#include "SpineTestData.h"

#include "middleware/IMiddleware.h"
#include "tests/middleware/MiddlewareScene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace spine {
class SkeletonAnimation;
}

namespace kite {
namespace middleware {
class IOBuffer;
}  // namespace middleware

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

// Renders first and leaves only `vertexRoom` vertices or `indexRoom` indices in the
// current page of the format-5 buffer, as a busy frame of other skeletons would.
class Filler final : public middleware::IMiddleware {
public:
    Filler(size_t vertexRoom, size_t indexRoom) : _vertexRoom(vertexRoom), _indexRoom(indexRoom) {}
    void update(float) override {}
    void render(float) override;
    uint32_t getRenderOrder() const override { return 0; }

private:
    static void fill(middleware::IOBuffer* stream, size_t room, size_t unit);
    size_t _vertexRoom;
    size_t _indexRoom;
};

using middleware::test::near;

}  // namespace spinetest
}  // namespace kite
