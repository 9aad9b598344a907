/*
 * Keeps one shared FreeType handle and a cache of font bytes by path; nothing here reads a file,
 * so whoever does must store the bytes.
 */
#include "text-and-canvas/label/FontFreeTypeLibrary.h"

namespace kite {

std::shared_ptr<FontFreeTypeLibrary> FontFreeTypeLibrary::getInstance() {
    static std::shared_ptr<FontFreeTypeLibrary> instance = std::make_shared<FontFreeTypeLibrary>();
    return instance;
}

FontFreeTypeLibrary::FontFreeTypeLibrary() {
    _fontDataCache.max_load_factor(1.0f);
    // A failed start leaves a null handle, which the destructor then skips.
    if (FT_Init_FreeType(&_library) != 0) _library = nullptr;
}

FontFreeTypeLibrary::~FontFreeTypeLibrary() {
    // Faces made from these bytes are gone by now: each holds the library alive.
    _fontDataCache.clear();
    if (_library != nullptr) FT_Done_FreeType(_library);
}

std::shared_ptr<Data> FontFreeTypeLibrary::findFontData(const std::string& fontPath) const {
    auto found = _fontDataCache.find(fontPath);
    return found == _fontDataCache.end() ? nullptr : found->second;
}

void FontFreeTypeLibrary::storeFontData(const std::string& fontPath, const std::shared_ptr<Data>& data) {
    // Storing again under a path swaps the block for later lookups; earlier holders keep theirs.
    _fontDataCache[fontPath] = data;
}

}  // namespace kite
