/*
 * Loads font files for script and remembers which family each game name was registered under.
 * loadFont looks the name up first and only for a new one reads the file, registers it with
 * FontLoader and records the family. The same map answers the canvas's font lookups and
 * getFontFamilyNameMap, and the cleanup hook empties it together with the loader.
 */
#include "bindings/jsb/manual/PlatformBindings.h"

#include <cstdio>

#include "foundation/Data.h"
#include "foundation/files/FileUtils.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/jsb/manual/FontLoader.h"
#include "bindings/jsb/manual/FontSourceUrl.h"
#include "bindings/core/GlobalFunctions.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "text-and-canvas/canvas/CanvasFontLocator.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

namespace {

// Made on first use and never freed, so references to it stay valid up to the end of the process.
std::unordered_map<std::string, std::string>& familyNameMap() {
    static auto* map = new std::unordered_map<std::string, std::string>();
    return *map;
}

// Uses find, since operator[] would add an empty entry for each unknown name. An empty result
// means the name is unknown.
std::string mappedFamily(const std::string& name) {
    auto found = familyNameMap().find(name);
    return found != familyNameMap().end() ? found->second : std::string();
}

// The family the font file at `path` registered under; empty after a failure, which
// has been reported.
std::string registerFontFile(const std::string& path, const std::string& source) {
    // The three steps each end in an empty family: no such file, a file without bytes, or a font
    // the loader refuses.
    const std::string fullPath = kite::FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        fprintf(stderr, "Font (%s) doesn't exist!", path.c_str());
        return std::string();
    }
    const kite::Data data = kite::FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.getSize() <= 0) {
        fprintf(stderr, "load font (%s) failed!", source.c_str());
        return std::string();
    }
    std::string error;
    const std::string family = kite::FontLoader::getInstance().registerFont(
        fullPath, data.getBytes(), static_cast<size_t>(data.getSize()), &error);
    if (family.empty()) fprintf(stderr, "Failed to load font: %s", error.c_str());
    return family;
}

bool JSB_loadFont(se::State& s) {
    const auto& args = s.args();
    if (args.empty()) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    // Set before any work, so a font that fails to load gives script null from a call that still
    // succeeds.
    s.rval().setNull();
    std::string name;
    seval_to_std_string(args[0], &name);
    const std::string known = mappedFamily(name);
    // A known name wins over the source: a second call with "title" and another file returns the
    // family of the first file and loads nothing.
    if (!known.empty()) {
        s.rval().setString(known);
        return true;
    }
    // Without a source there is no url form, so no file is named.
    std::string source;
    if (args.size() > 1) seval_to_std_string(args[1], &source);
    const std::string family = registerFontFile(kite::FontSourceUrl::path(source), source);
    // The name is not recorded after a failure, so a later call with it tries the file again.
    if (family.empty()) return true;
    familyNameMap().emplace(name, family);
    s.rval().setString(family);
    return true;
}
SE_BIND_FUNC(JSB_loadFont)

void forgetLoadedFonts() {
    // Both must go together. A name left in the map would make the next loadFont return a family
    // that is no longer registered.
    kite::FontLoader::getInstance().unregisterAll();
    familyNameMap().clear();
}

}  // namespace

// This is the live map, not a copy: it grows with each newly loaded font and is emptied at
// cleanup.
const std::unordered_map<std::string, std::string>& getFontFamilyNameMap() { return familyNameMap(); }

std::vector<std::string> availableFontFamilyNames() { return kite::FontLoader::getInstance().availableFamilyNames(); }

bool register_platform_bindings(se::Object* global) {
    // Only the script function needs the object; the canvas lookup and the cleanup hook are set up
    // either way.
    if (jsbObject != nullptr) jsbObject->defineFunction("loadFont", _SE(JSB_loadFont));
    kite::CanvasFontLocator::setScriptFamilyLookup(mappedFamily);
    se::ScriptEngine::getInstance()->addBeforeCleanupHook(forgetLoadedFonts);
    return true;
}
