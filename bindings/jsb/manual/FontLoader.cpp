/*
 * Registers font files with fontconfig at run time and lists the families it knows. A registration
 * takes the canonical path, looks it up among earlier ones, has FreeType read the bytes in memory,
 * and only then gives fontconfig the file's path, not the bytes. The configuration is built at the
 * first registration that gets that far. The map and the configuration's application fonts are
 * emptied together, so a path found in the map is still known to fontconfig.
 */
#include "bindings/jsb/manual/FontLoader.h"

#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace kite {

namespace {

constexpr size_t kFamilyNameBufferSize = 256;

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeTypeLibrary() {
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

struct PatternCloser {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

void appendFamilies(FcFontSet* fonts, std::unordered_set<std::string>* seen, std::vector<std::string>* names) {
    if (fonts == nullptr) return;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // One font can declare several family names; the index runs until fontconfig reports no
        // further match.
        for (int index = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, index, &family) == FcResultMatch; ++index) {
            const std::string name(reinterpret_cast<const char*>(family));
            if (name.size() >= kFamilyNameBufferSize) continue;
            if (seen->insert(name).second) names->push_back(name);
        }
    }
}

}  // namespace

FontLoader& FontLoader::getInstance() {
    // Lives for the whole process: fonts may be looked up during static destruction.
    static FontLoader* loader = new FontLoader();
    return *loader;
}

FcConfig* FontLoader::configuration() {
    if (_config != nullptr) return _config;
    // A failed load leaves null, so the next registration tries again.
    _config = FcInitLoadConfigAndFonts();
    if (_config != nullptr) FcConfigSetCurrent(_config);
    return _config;
}

std::string FontLoader::canonicalPath(const std::string& path) {
    // realpath allocates its result with malloc when given no buffer, hence free as the deleter.
    // It fails for a path that does not exist, and the path as given is then the key.
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved != nullptr ? std::string(resolved.get()) : path;
}

std::string FontLoader::familyOfData(const std::string& path, const unsigned char* data, size_t size,
                                     std::string* error) {
    // Made at the first font and kept; if initialisation fails, later calls fail here too without
    // another try.
    static FreeTypeLibrary freeType;
    if (freeType.library == nullptr) {
        *error = "FreeType is not available";
        return std::string();
    }
    FT_Face rawFace = nullptr;
    const FT_Error failure = FT_New_Memory_Face(freeType.library, data, static_cast<FT_Long>(size), 0, &rawFace);
    if (failure != 0) {
        *error = "not a font file FreeType can read (error " + std::to_string(failure) + ")";
        return std::string();
    }
    // FreeType reads from `data` without copying it, so the face must not outlive the buffer; it
    // is closed on return.
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
    // The family fontconfig will index the face under, which is what the canvas matches.
    std::unique_ptr<FcPattern, PatternCloser> pattern(
        FcFreeTypeQueryFace(face.get(), reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr));
    FcChar8* family = nullptr;
    if (pattern == nullptr || FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
        *error = "the font declares no family name";
        return std::string();
    }
    // `family` points into the pattern; the returned string copies it before the pattern is
    // destroyed.
    return reinterpret_cast<const char*>(family);
}

std::string FontLoader::registerFont(const std::string& path, const unsigned char* data, size_t size,
                                     std::string* error) {
    const std::string key = canonicalPath(path);
    auto registered = _registeredFonts.find(key);
    // A repeated path ends here: the data is not looked at and `error` stays untouched.
    if (registered != _registeredFonts.end()) return registered->second;
    const std::string family = familyOfData(path, data, size, error);
    if (family.empty()) return family;
    FcConfig* config = configuration();
    if (config == nullptr || !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(key.c_str()))) {
        *error = "fontconfig did not accept " + path;
        return std::string();
    }
    _registeredFonts.emplace(key, family);
    return family;
}

bool FontLoader::isRegistered(const std::string& path) const {
    return _registeredFonts.count(canonicalPath(path)) != 0;
}

void FontLoader::unregisterAll() {
    // Given a null configuration, fontconfig would clear the application fonts of the current one,
    // hence the check.
    if (_config != nullptr) FcConfigAppFontClear(_config);
    _registeredFonts.clear();
}

void FontLoader::releaseConfiguration() {
    unregisterAll();
    if (_config != nullptr) FcConfigDestroy(_config);
    _config = nullptr;
}

std::vector<std::string> FontLoader::availableFamilyNames() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    FcConfig* current = FcConfigGetCurrent();
    appendFamilies(FcConfigGetFonts(current, FcSetSystem), &seen, &names);
    // The same `seen` set goes through both calls, so an application font whose family a system
    // font already has adds no second entry.
    appendFamilies(FcConfigGetFonts(current, FcSetApplication), &seen, &names);
    return names;
}

}  // namespace kite
