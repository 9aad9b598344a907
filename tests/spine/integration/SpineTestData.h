#pragma once

#include "foundation/math/Color4B.h"
#include "tests/middleware/PixelTexture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace middleware {
class Texture2D;
}
namespace renderer {
class DeviceGraphics;
class Texture2D;
}  // namespace renderer
}  // namespace kite

namespace spine {
class Atlas;
class AttachmentLoader;
class SkeletonData;
}  // namespace spine

namespace kite {
namespace spinetest {

using Rgba = std::array<uint8_t, 4>;

// The colours of every packed image's quadrants, as seen upright.
constexpr Rgba kTopLeft = {255, 0, 0, 255};
constexpr Rgba kTopRight = {0, 255, 0, 255};
constexpr Rgba kBottomLeft = {0, 0, 255, 255};
constexpr Rgba kBottomRight = {255, 255, 255, 255};

// Two pages. "page.png" (64 x 32) packs "quad" (16 x 16) upright at 0, 0, "turned" (an
// image of 16 x 8) turned by 90 degrees at 16, 0, and "grid" (16 x 16, drawn by a mesh)
// at 32, 0; "page2.png" (16 x 16) packs "other" at 0, 0. Nearest filtering.
extern const char* const kAtlas;

// The pixels of a page: every region of the atlas filled with its quadrant colours in the
// packed orientation, the rest transparent.
std::vector<uint8_t> pagePixels(const std::string& page, int* width, int* height);

// A middleware texture over a real GL texture of a page (device given) or over nothing.
class PageTexture {
public:
    PageTexture(renderer::DeviceGraphics* device, const std::string& page, int realIndex);
    ~PageTexture();
    middleware::Texture2D* texture() const { return _pixels->texture(); }

private:
    std::unique_ptr<middleware::test::PixelTexture> _pixels;
};

// Skeleton data read from JSON text with the test atlas, the atlas pages resolved to the
// given textures by page name (pages without one get none).
class LoadedSkeleton {
public:
    LoadedSkeleton(const std::string& json, middleware::Texture2D* page, middleware::Texture2D* page2 = nullptr,
                   const char* atlasText = kAtlas);
    // Every page of the atlas text gets the one texture.
    static std::unique_ptr<LoadedSkeleton> withEveryPage(const std::string& json, const std::string& atlasText,
                                                         middleware::Texture2D* texture);
    ~LoadedSkeleton();
    // Hands the data, atlas and loader over (to a data manager record).
    void release(spine::SkeletonData** data, spine::Atlas** atlas, spine::AttachmentLoader** loader);

    spine::SkeletonData* data = nullptr;
    spine::Atlas* atlas = nullptr;
    spine::AttachmentLoader* loader = nullptr;
    std::string error;
};

// A file below the source tree's tests/spine folder, whole; empty when missing.
std::string readTestFile(const std::string& relativePath);

// JSON of a skeleton: bones under "root" at the given places, one slot per entry showing
// its attachment ("quad", "turned", "grid" as a 16 x 16 mesh, "other", or a clipping
// polygon named "clip"), in this draw order.
struct SlotSpec {
    std::string attachment;
    float x = 0;
    float y = 0;
    int blend = 0;  // 0 normal, 1 additive, 2 multiply, 3 screen
    std::string color = "ffffffff";
    std::string dark{};  // "rrggbb" for a slot with a dark colour
    std::vector<float> clipPolygon{};
};
std::string skeletonJson(const std::vector<SlotSpec>& slots, const std::string& animations = "");

}  // namespace spinetest
}  // namespace kite
