/*
 * Supplies the scene on which the armature tests run: skeleton JSON is generated from small specs
 * or read from fixtures, an atlas is painted as a texture of flat colours, and both are registered
 * with the engine factory under one name. A test first loads a name, then builds armatures from
 * it, and can look up the colour recorded for a region. The scene owns the textures and one
 * reference to each built display; teardown gives up displays, factory and textures in that order.
 */
#include "DragonBonesScene.h"

#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/KiteTextureAtlasData.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/core/BaseObject.h"
#include "foundation/AutoreleasePool.h"
#include "middleware/Texture2D.h"
#include "renderer/gfx/Texture2D.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kite {
namespace dbtest {

const char* const kFlatAtlas = R"({"name": "flat", "imagePath": "flat.png", "width": 64, "height": 32,
 "SubTexture": [
  {"name": "red", "x": 0, "y": 0, "width": 16, "height": 16},
  {"name": "green", "x": 16, "y": 0, "width": 16, "height": 16},
  {"name": "turned", "x": 32, "y": 0, "width": 16, "height": 8, "rotated": true},
  {"name": "blue", "x": 48, "y": 0, "width": 16, "height": 16}]})";

namespace {
// Distinct opaque colours; later regions cycle through mixes of them.
Rgba paletteColour(size_t index) {
    static const Rgba kBase[] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                 {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};
    const size_t base = sizeof(kBase) / sizeof(kBase[0]);
    Rgba colour = kBase[index % base];
    // Each full pass over the six base colours darkens them by 40, so index 7 gives green at 255 -
    // 40 = 215. The darkest shade is 55, so a lit channel never falls to zero; colours repeat from
    // index 36.
    const auto shade = static_cast<uint8_t>(255 - 40 * ((index / base) % 6));
    for (size_t i = 0; i < 3; ++i) colour[i] = colour[i] != 0 ? shade : 0;
    return colour;
}
}  // namespace

// The root is KITE_SOURCE_DIR or, when that is unset, three folders above the working directory. A
// stream that failed to open yields no characters, hence the empty string.
std::string readTestFile(const std::string& relativePath) {
    const char* root = std::getenv("KITE_SOURCE_DIR");
    std::ifstream file(std::string(root != nullptr ? root : "../../..") + "/tests/dragonbones/" + relativePath,
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

FlatAtlasTexture::FlatAtlasTexture(renderer::DeviceGraphics* device, const std::string& atlasJson, int realIndex) {
    rapidjson::Document atlas;
    atlas.Parse(atlasJson.c_str());
    const int width = atlas["width"].GetInt();
    const int height = atlas["height"].GetInt();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    const auto& regions = atlas["SubTexture"];
    for (rapidjson::SizeType i = 0; i < regions.Size(); ++i) {
        const auto& region = regions[i];
        // Colours follow the order of the regions, not their names: in kFlatAtlas "blue" is the
        // fourth entry, index 3, and is painted yellow. Expected colours therefore have to come
        // from colourOf.
        const Rgba colour = paletteColour(i);
        _colours[region["name"].GetString()] = colour;
        const int x0 = region["x"].GetInt();
        const int y0 = region["y"].GetInt();
        // Width and height are used as packed, also for rotated regions, so "turned" fills x 32 to
        // 47 and y 0 to 7. The clamp keeps a region that crosses the right edge from spilling into
        // the next row.
        const int x1 = std::min(width, x0 + region["width"].GetInt());
        const int y1 = std::min(height, y0 + region["height"].GetInt());
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) std::memcpy(pixels.data() + 4 * (y * width + x), colour.data(), 4);
        }
    }
    _pixels = std::make_unique<middleware::test::PixelTexture>(device, pixels, width, height, realIndex);
}

FlatAtlasTexture::~FlatAtlasTexture() = default;

Rgba FlatAtlasTexture::colourOf(const std::string& region) const { return _colours.at(region); }

// Slot 0 becomes bone "b0" under "root", slot "s0" on that bone and a skin entry "s0" with a
// single display; the shared index ties the three together. Strings go in unescaped, and
// animations must be a complete JSON array because it is spliced in as it stands.
std::string skeletonJson(const std::string& name, const std::vector<ArmatureSpec>& armatures) {
    std::ostringstream json;
    json << R"({"name": ")" << name << R"(", "version": "5.5", "frameRate": 60, "armature": [)";
    for (size_t a = 0; a < armatures.size(); ++a) {
        const ArmatureSpec& armature = armatures[a];
        std::ostringstream bones;
        std::ostringstream slots;
        std::ostringstream skin;
        bones << R"({"name": "root"})";
        for (size_t i = 0; i < armature.slots.size(); ++i) {
            const SlotSpec& slot = armature.slots[i];
            const std::string index = std::to_string(i);
            bones << R"(, {"name": "b)" << index << R"(", "parent": "root", "transform": {"x": )" << slot.x
                  << R"(, "y": )" << slot.y << "}}";
            slots << (i > 0 ? ", " : "") << R"({"name": "s)" << index << R"(", "parent": "b)" << index
                  << R"(", "blendMode": ")" << slot.blend << R"(", "color": {"aM": )" << slot.alphaPercent << "}}";
            skin << (i > 0 ? ", " : "") << R"({"name": "s)" << index << R"(", "display": [)";
            if (slot.childArmature.empty()) {
                skin << R"({"name": ")" << slot.image << R"("})";
            } else {
                skin << R"({"type": "armature", "name": ")" << slot.childArmature << R"("})";
            }
            skin << "]}";
        }
        json << (a > 0 ? ", " : "") << R"({"type": "Armature", "name": ")" << armature.name
             << R"(", "frameRate": 60, "bone": [)" << bones.str() << R"(], "slot": [)" << slots.str()
             << R"(], "skin": [{"name": "", "slot": [)" << skin.str() << R"(]}], "animation": )"
             << armature.animations << "}";
    }
    json << "]}";
    return json.str();
}

void DragonBonesScene::SetUp() {
    MiddlewareScene::SetUp();
    factory = dragonBones::KiteFactory::getFactory();
}

void DragonBonesScene::TearDown() {
    // Balances the retain in build, while the factory and its clock still exist.
    for (dragonBones::KiteArmatureDisplay* display : _displays) {
        display->dispose(true);
        display->release();
    }
    _displays.clear();
    dragonBones::ArmatureCacheMgr::destroyInstance();
    pool->clear();
    // Disposed armatures go back to their pools at the clock's next advance.
    if (factory->getDragonBones() != nullptr) factory->update(0);
    factory->stopSchedule();
    dragonBones::KiteFactory::destroyFactory();
    pool->clear();
    // The map holds plain pointers into _textures, so it is emptied first.
    _firstTextures.clear();
    _textures.clear();
    dragonBones::BaseObject::clearPool();
    MiddlewareScene::TearDown();
}

// Repeated calls with one name add further atlases to it, and an empty skeleton adds the atlas
// alone. A failed ASSERT leaves this function but not the calling test.
void DragonBonesScene::load(const std::string& name, const std::string& skeleton, const std::string& atlas) {
    if (!skeleton.empty()) {
        ASSERT_NE(factory->parseDragonBonesData(skeleton.c_str(), name), nullptr) << name;
    }
    auto* atlasData = static_cast<dragonBones::KiteTextureAtlasData*>(
        factory->parseTextureAtlasData(atlas.c_str(), nullptr, name));
    ASSERT_NE(atlasData, nullptr) << name;
    auto texture = std::make_unique<FlatAtlasTexture>(device, atlas, _nextTextureIndex++);
    atlasData->setRenderTexture(texture->texture());
    // emplace keeps an existing entry, so the first atlas of a name stays the one returned by
    // atlasTexture. The pointer survives the move below, which transfers ownership without
    // relocating the texture.
    _firstTextures.emplace(name, texture.get());
    _textures.push_back(std::move(texture));
}

void DragonBonesScene::loadReal(const std::string& name) {
    load(name, readTestFile("runtime/fixtures/real/" + name + "_ske.json"),
         readTestFile("runtime/fixtures/real/" + name + "_tex.json"));
}

dragonBones::KiteArmatureDisplay* DragonBonesScene::build(const std::string& armature, const std::string& name,
                                                          renderer::NodeProxy* target) {
    dragonBones::KiteArmatureDisplay* display = factory->buildArmatureDisplay(armature, name, "", name);
    EXPECT_NE(display, nullptr) << armature;
    // ASSERT cannot be used in a function that returns a value, hence EXPECT with an explicit
    // return.
    if (display == nullptr) return nullptr;
    display->retain();
    _displays.push_back(display);
    display->bindNodeProxy(target != nullptr ? target : node);
    display->setEffect(effect);
    factory->add(display->getArmature());
    return display;
}

}  // namespace dbtest
}  // namespace kite
