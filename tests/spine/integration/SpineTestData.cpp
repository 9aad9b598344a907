/*
 * Builds the inputs the skeleton tests need: an atlas text, page pixels that match it, skeleton
 * JSON made from slot specs, and a loaded skeleton that owns its data, atlas and loader. The atlas
 * gets its textures through a resolver that is a plain function, so the textures reach it through
 * function-level statics, filled just before the atlas is built and emptied right after. Loads
 * must therefore run one at a time. The places and sizes in the atlas text and in the page
 * painting describe one layout and have to change together.
 */
#include "SpineTestData.h"

#include "middleware/Texture2D.h"
#include "renderer/gfx/Texture2D.h"
#include "spine/integration/KiteAtlasAttachmentLoader.h"
#include "spine/integration/KiteTextureLoader.h"
#include "spine/integration/SpineHooks.h"
#include "spine/runtime/Atlas.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace kite {
namespace spinetest {

// The empty line ends the first page. A turned region still states its upright size: "turned" says
// 16, 8 but covers 8 x 16 of the page, x 16 to 23 and y 0 to 15.
const char* const kAtlas =
    "page.png\n"
    "size: 64,32\n"
    "format: RGBA8888\n"
    "filter: Nearest,Nearest\n"
    "repeat: none\n"
    "quad\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "turned\n  rotate: true\n  xy: 16, 0\n  size: 16, 8\n  orig: 16, 8\n  offset: 0, 0\n  index: -1\n"
    "grid\n  rotate: false\n  xy: 32, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "\n"
    "page2.png\n"
    "size: 16,16\n"
    "format: RGBA8888\n"
    "filter: Nearest,Nearest\n"
    "repeat: none\n"
    "other\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";

namespace {
// Width and height are those of the upright image; a turned one covers height x width of the page.
struct PackedImage {
    int x, y, width, height;
    bool turned;
};

const Rgba& quadrantColour(int ix, int iy, int width, int height) {
    const bool left = ix < width / 2;
    const bool top = iy < height / 2;
    if (top) return left ? kTopLeft : kTopRight;
    return left ? kBottomLeft : kBottomRight;
}

// Image pixel (ix, iy), iy from the image's top, sits in the page at (px, py), py from the
// page's top; a turned image has its top edge along the packed area's left side.
void paint(std::vector<uint8_t>* pixels, int pageWidth, const PackedImage& image) {
    for (int iy = 0; iy < image.height; ++iy) {
        for (int ix = 0; ix < image.width; ++ix) {
            // For "turned" (16 x 8 at 16, 0) the image's top left pixel lands at 16, 15 and its
            // top right one at 16, 0, so the top edge runs up the left side.
            const int px = image.x + (image.turned ? iy : ix);
            const int py = image.y + (image.turned ? image.width - 1 - ix : iy);
            const Rgba& colour = quadrantColour(ix, iy, image.width, image.height);
            std::memcpy(pixels->data() + 4 * (py * pageWidth + px), colour.data(), 4);
        }
    }
}

// Holds borrowed textures by page name, for the length of one atlas load.
std::map<std::string, middleware::Texture2D*>& resolvedPages() {
    static std::map<std::string, middleware::Texture2D*> pages;
    return pages;
}

middleware::Texture2D*& everyPage() {
    static middleware::Texture2D* texture = nullptr;
    return texture;
}

middleware::Texture2D* resolvePage(const char* path) {
    // The single texture wins over the names. A page that is unknown, or was given no texture,
    // resolves to null.
    if (everyPage() != nullptr) return everyPage();
    auto found = resolvedPages().find(path);
    return found != resolvedPages().end() ? found->second : nullptr;
}

spine::KiteTextureLoader& textureLoader() {
    // Lives until the program ends, so an atlas handed on by release can outlast its
    // LoadedSkeleton and still have its loader.
    static spine::KiteTextureLoader loader;
    return loader;
}
}  // namespace

std::vector<uint8_t> pagePixels(const std::string& page, int* width, int* height) {
    const bool first = page == "page.png";
    *width = first ? 64 : 16;
    *height = first ? 32 : 16;
    // Four bytes a pixel, zeroed, so whatever no image covers stays transparent.
    std::vector<uint8_t> pixels(static_cast<size_t>(*width * *height * 4), 0);
    if (first) {
        paint(&pixels, *width, {0, 0, 16, 16, false});
        paint(&pixels, *width, {16, 0, 16, 8, true});
        paint(&pixels, *width, {32, 0, 16, 16, false});
    } else {
        paint(&pixels, *width, {0, 0, 16, 16, false});
    }
    return pixels;
}

PageTexture::PageTexture(renderer::DeviceGraphics* device, const std::string& page, int realIndex) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels = pagePixels(page, &width, &height);
    _pixels = std::make_unique<middleware::test::PixelTexture>(device, pixels, width, height, realIndex);
}

PageTexture::~PageTexture() = default;

LoadedSkeleton::LoadedSkeleton(const std::string& json, middleware::Texture2D* page, middleware::Texture2D* page2,
                               const char* atlasText) {
    resolvedPages()["page.png"] = page;
    resolvedPages()["page2.png"] = page2;
    // The resolver is in place only while the atlas is built. Resetting it and emptying the map
    // afterwards keeps a later atlas from picking up textures that may be gone by then.
    spine::setAtlasTextureResolver(resolvePage);
    atlas = new spine::Atlas(atlasText, static_cast<int>(std::strlen(atlasText)), "", &textureLoader(), true);
    spine::setAtlasTextureResolver(nullptr);
    resolvedPages().clear();
    loader = new spine::KiteAtlasAttachmentLoader(atlas);
    spine::SkeletonJson reader(loader);
    data = reader.readSkeletonData(json.c_str());
    // The "?" keeps the error from being empty when reading fails and the reader has no text to
    // give.
    if (data == nullptr) error = reader.getError().isNull() ? "?" : reader.getError().buffer();
}

std::unique_ptr<LoadedSkeleton> LoadedSkeleton::withEveryPage(const std::string& json, const std::string& atlasText,
                                                              middleware::Texture2D* texture) {
    // The constructor's own page entries are null here and are not looked at while this is set. It
    // must go back to null, or it would override the page names in later loads. With a null
    // texture the lookup falls through and the pages get none.
    everyPage() = texture;
    auto loaded = std::make_unique<LoadedSkeleton>(json, nullptr, nullptr, atlasText.c_str());
    everyPage() = nullptr;
    return loaded;
}

std::string readTestFile(const std::string& relativePath) {
    std::ifstream file(std::string(KITE_SPINE_TEST_DIR) + "/" + relativePath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

LoadedSkeleton::~LoadedSkeleton() {
    // After release these are null and deleting them does nothing.
    delete data;
    delete atlas;
    delete loader;
}

void LoadedSkeleton::release(spine::SkeletonData** outData, spine::Atlas** outAtlas,
                             spine::AttachmentLoader** outLoader) {
    *outData = data;
    *outAtlas = atlas;
    *outLoader = loader;
    // The caller owns the three objects from here on; clearing the pointers stops the destructor
    // from deleting them too.
    data = nullptr;
    atlas = nullptr;
    loader = nullptr;
}

namespace {
std::string floatList(const std::vector<float>& values) {
    std::ostringstream out;
    for (size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
    return out.str();
}

std::string attachmentJson(const std::string& name, const SlotSpec& slot, const std::string& slotName) {
    if (name == "grid") {
        // Corners run from bottom left through bottom right and top right to top left, y up, while
        // v grows downwards, hence v 1 at the bottom. Two triangles share the diagonal from corner
        // 0 to corner 2.
        return "\"grid\":{\"type\":\"mesh\",\"uvs\":[0,1,1,1,1,0,0,0],\"triangles\":[0,1,2,2,3,0],"
               "\"vertices\":[-8,-8,8,-8,8,8,-8,8],\"hull\":4,\"width\":16,\"height\":16}";
    }
    if (name == "clip") {
        // The polygon is a flat list of x, y pairs: 8 numbers make 4 vertices.
        const size_t count = slot.clipPolygon.size() / 2;
        return "\"clip\":{\"type\":\"clipping\",\"end\":\"" + slotName + "\",\"vertexCount\":" +
               std::to_string(count) + ",\"vertices\":[" + floatList(slot.clipPolygon) + "]}";
    }
    if (name == "turned") return "\"turned\":{\"width\":16,\"height\":8}";
    return "\"" + name + "\":{\"width\":16,\"height\":16}";
}
}  // namespace

std::string skeletonJson(const std::vector<SlotSpec>& slots, const std::string& animations) {
    // Indexed by SlotSpec::blend, which must lie in 0 to 3.
    static const char* const blends[] = {"normal", "additive", "multiply", "screen"};
    std::ostringstream bones, slotList, skin;
    bones << "{\"name\":\"root\"}";
    for (size_t i = 0; i < slots.size(); ++i) {
        const SlotSpec& slot = slots[i];
        const std::string name = "s" + std::to_string(i);
        bones << ",{\"name\":\"b" << i << "\",\"parent\":\"root\",\"x\":" << slot.x << ",\"y\":" << slot.y << "}";
        slotList << (i ? "," : "") << "{\"name\":\"" << name << "\",\"bone\":\"b" << i << "\",\"attachment\":\""
                 << slot.attachment << "\",\"color\":\"" << slot.color << "\",\"blend\":\"" << blends[slot.blend]
                 << "\"" << (slot.dark.empty() ? "" : ",\"dark\":\"" + slot.dark + "\"") << "}";
        // A clipping slot ends at the slot after it, so it clips exactly that one.
        const std::string endSlot = "s" + std::to_string(i + 1 < slots.size() ? i + 1 : i);
        // A clipping polygon in the last slot has no slot after it and names its own as the end.
        skin << (i ? "," : "") << "\"" << name << "\":{" << attachmentJson(slot.attachment, slot, endSlot) << "}";
    }
    // The animations text goes in as it is, so it must be the inside of a JSON object; empty text
    // gives a skeleton without animations.
    return "{\"skeleton\":{\"spine\":\"3.8.99\"},\"bones\":[" + bones.str() + "],\"slots\":[" + slotList.str() +
           "],\"skins\":[{\"name\":\"default\",\"attachments\":{" + skin.str() + "}}],\"animations\":{" + animations +
           "}}";
}

}  // namespace spinetest
}  // namespace kite
