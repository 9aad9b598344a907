/*
 * Builds and tears down the scene that the skeleton tests draw in, and fills buffers ahead of time
 * for tests of full pages. Two page textures are made first, then addSkeleton loads JSON over them
 * and keeps the data for as long as the skeleton uses it. Teardown runs the other way round, from
 * the skeleton to its data, the pages and the base scene.
 */
#include "SpineScene.h"

#include "middleware/IOBuffer.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/runtime/Skeleton.h"

namespace kite {
namespace spinetest {

void SpineScene::SetUp() {
    MiddlewareScene::SetUp();
    page = std::make_unique<PageTexture>(device, "page.png", 11);
    page2 = std::make_unique<PageTexture>(device, "page2.png", 12);
}

void SpineScene::TearDown() {
    if (skeleton != nullptr) skeleton->release();
    skeleton = nullptr;
    loaded.reset();
    page.reset();
    page2.reset();
    spine::SkeletonDataMgr::destroyInstance();
    MiddlewareScene::TearDown();
}

spine::SkeletonAnimation* SpineScene::addSkeleton(const std::string& json, bool tint) {
    loaded = std::make_unique<LoadedSkeleton>(json, page->texture(), page2->texture());
    EXPECT_NE(loaded->data, nullptr) << loaded->error;
    if (loaded->data == nullptr) return nullptr;
    skeleton = new spine::SkeletonAnimation();
    // The skeleton refers to data owned by loaded, so loaded must outlive it.
    skeleton->initWithSkeleton(new spine::Skeleton(loaded->data), true);
    skeleton->setUseTint(tint);
    skeleton->bindNodeProxy(node);
    skeleton->setEffect(tint ? tintEffect : effect);
    return skeleton;
}

void Filler::render(float) {
    middleware::MeshBuffer* buffer = middleware::MiddlewareManager::getInstance()->getMeshBuffer(5);
    fill(&buffer->getVB(), _vertexRoom, sizeof(spine::ColorVertex));
    fill(&buffer->getIB(), _indexRoom, sizeof(uint16_t));
}

void Filler::fill(middleware::IOBuffer* stream, size_t room, size_t unit) {
    // SIZE_MAX means this stream is left untouched, so a test can crowd vertices or indices alone.
    if (room == SIZE_MAX) return;
    // Room for 4 two-byte indices moves the stream to 8 bytes before its end. The room must fit
    // within the maximum size, or the unsigned subtraction wraps.
    const size_t bytes = stream->getMaxSize() - room * unit;
    stream->checkSpace(bytes, true);
    stream->move(bytes);
}

}  // namespace spinetest
}  // namespace kite
