#pragma once

#include "tests/middleware/MiddlewareScene.h"
#include "tests/middleware/PixelTexture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dragonBones {
class KiteArmatureDisplay;
class KiteFactory;
}  // namespace dragonBones

namespace kite {
namespace middleware {
class Texture2D;
}
namespace renderer {
class Texture2D;
}

namespace dbtest {

using middleware::test::Rgba;
using middleware::test::near;

// A file below the source tree's tests/dragonbones folder, whole; empty when missing.
std::string readTestFile(const std::string& relativePath);

// A middleware texture over a GL texture (nearest filtering) of an atlas's size in which
// every region of the atlas JSON is one flat colour, the rest transparent.
class FlatAtlasTexture {
public:
    FlatAtlasTexture(renderer::DeviceGraphics* device, const std::string& atlasJson, int realIndex);
    ~FlatAtlasTexture();
    FlatAtlasTexture(const FlatAtlasTexture&) = delete;
    FlatAtlasTexture& operator=(const FlatAtlasTexture&) = delete;

    middleware::Texture2D* texture() const { return _pixels->texture(); }
    Rgba colourOf(const std::string& region) const;

private:
    std::unique_ptr<middleware::test::PixelTexture> _pixels;
    std::map<std::string, Rgba> _colours;
};

// The test atlas "flat" (64 x 32): "red", "green" and "blue" (16 x 16) upright at x 0, 16
// and 48, "turned" (an image of 8 x 16 packed turned, 16 x 8 in the atlas) at 32, 0.
extern const char* const kFlatAtlas;

// A slot of a hand-made armature: an image of the flat atlas (or a child armature) on a
// bone under "root" at (x, y).
struct SlotSpec {
    std::string image;
    float x = 0;
    float y = 0;
    std::string blend = "normal";
    int alphaPercent = 100;
    std::string childArmature{};
};
struct ArmatureSpec {
    std::string name;
    std::vector<SlotSpec> slots;
    std::string animations = "[]";
};
std::string skeletonJson(const std::string& name, const std::vector<ArmatureSpec>& armatures);

// DragonBones data drawn through the middleware scene by the engine factory.
class DragonBonesScene : public middleware::test::MiddlewareScene {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parses the skeleton (unless empty) and the atlas under name, the atlas textured flat.
    void load(const std::string& name, const std::string& skeleton, const std::string& atlas);
    // A real export of the runtime's fixtures (tests/dragonbones/runtime/fixtures/real).
    void loadReal(const std::string& name);
    // The armature built, its display bound to the node with the scene's effect and added
    // to the clock; the scene keeps one reference.
    dragonBones::KiteArmatureDisplay* build(const std::string& armature, const std::string& name,
                                            renderer::NodeProxy* target = nullptr);
    // The texture of the first atlas loaded under name.
    FlatAtlasTexture& atlasTexture(const std::string& name) { return *_firstTextures.at(name); }

    dragonBones::KiteFactory* factory = nullptr;

private:
    std::vector<std::unique_ptr<FlatAtlasTexture>> _textures;
    std::map<std::string, FlatAtlasTexture*> _firstTextures;
    std::vector<dragonBones::KiteArmatureDisplay*> _displays;
    int _nextTextureIndex = 1;
};

}  // namespace dbtest
}  // namespace kite
