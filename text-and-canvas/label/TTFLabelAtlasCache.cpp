/*
 * Hands out shared glyph atlases, making one only when no label holds a matching one. load reduces
 * a request to a key through makeKey and looks it up in a map of weak pointers, so the map finds
 * an atlas but does not keep it alive. Entries of dead atlases stay in the map and are filled
 * again on the next request.
 */
#include "text-and-canvas/label/TTFLabelAtlasCache.h"

#include "foundation/files/FileUtils.h"
#include "text-and-canvas/label/LabelLayoutSettings.h"

#include <cmath>

namespace kite {

namespace {

// Sizes beyond this are no text anyone can read, and would not fit an atlas page.
constexpr float kLargestFontSize = 4096.0f;

}  // namespace

// Created at the first call and never destroyed, so labels torn down at exit can still reach it.
TTFLabelAtlasCache* TTFLabelAtlasCache::getInstance() {
    static TTFLabelAtlasCache* instance = new TTFLabelAtlasCache();
    return instance;
}

TTFLabelAtlasCache::TTFLabelAtlasCache() { _cache.max_load_factor(1.0f); }

// Uses the resolved path, so two names that lead to one file share an atlas. Size 20, plain, gives
// "s:20/sdf:0/p:" and the path. The path comes last, so no character in it can be mistaken for
// another part.
std::string TTFLabelAtlasCache::makeKey(const std::string& fontPath, int32_t fontSize,
                                        const LabelLayoutInfo* layoutInfo) const {
    const bool distanceField = LabelLayoutSettings(layoutInfo).usesDistanceField();
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files != nullptr ? files->fullPathForFilename(fontPath) : fontPath;
    return "s:" + std::to_string(fontSize) + "/sdf:" + (distanceField ? "1" : "0") + "/p:" + fullPath;
}

std::shared_ptr<TTFLabelAtlas> TTFLabelAtlasCache::load(const std::string& fontPath,
                                                        const LabelLayoutInfo* layoutInfo, float fontSize) {
    // The finite test also keeps NaN out, which would pass both comparisons and make the cast
    // below undefined.
    if (!std::isfinite(fontSize) || fontSize < 1.0f || fontSize > kLargestFontSize) return nullptr;
    // The fraction is dropped before the key is made, so 20.2 and 20.9 both share the atlas of
    // size 20.
    const int32_t wholeSize = static_cast<int32_t>(fontSize);
    // Indexing adds an empty entry for a new key. If init then fails, the entry stays empty and
    // the next request tries the font again. The reference stays good if the map grows, as
    // unordered_map does not move its elements.
    std::weak_ptr<TTFLabelAtlas>& entry = _cache[makeKey(fontPath, wholeSize, layoutInfo)];
    if (std::shared_ptr<TTFLabelAtlas> live = entry.lock()) return live;
    auto atlas = std::make_shared<TTFLabelAtlas>(fontPath, wholeSize, layoutInfo);
    if (!atlas->init()) return nullptr;
    entry = atlas;
    return atlas;
}

}  // namespace kite
