#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kite {

// Finds canvas fonts through fontconfig's current configuration at the moment of use, so
// families that script loads later (added to that configuration as application fonts)
// are found without restarting anything.
class CanvasFontLocator {
public:
    // Maps the family name a game gave when loading a font to the family the font
    // registered under; empty when the name is unknown.
    using ScriptFamilyLookup = std::function<std::string(const std::string&)>;

    // Installed by the font-loading module; an empty function removes the lookup.
    static void setScriptFamilyLookup(ScriptFamilyLookup lookup);

    // The font for a family, tried as named, then as mapped by the script lookup, then
    // the system's sans-serif font. The result is ready for rendering (hinting off) and
    // owned by the caller (FcPatternDestroy); null only when fontconfig has no fonts.
    static FcPattern* locate(const std::string& family, bool bold);

    // The fonts that may stand in for characters the family lacks, closest first, and the
    // request they were sorted for; both owned by the caller (FcFontSetDestroy,
    // FcPatternDestroy). The set is null when fontconfig has no fonts.
    static FcFontSet* sortFallbacks(const std::string& family, bool bold, FcPattern*& request);

    // The first of the sorted fonts that has a glyph for the code point, ready for
    // rendering and owned by the caller; null when none has one.
    static FcPattern* pickFallback(FcFontSet* candidates, FcPattern* request, uint32_t codepoint);

    // The family as fontconfig should see it: surrounding quotes and blanks removed.
    static std::string unquote(const std::string& family);

private:
    static FcPattern* createRequest(const std::string& family, bool bold);
    static FcPattern* matchFamily(const std::string& family, bool bold);
    static bool hasFamily(FcPattern* font, const std::string& family);
    static bool isGenericFamily(const std::string& family);
    static void disableHinting(FcPattern* font);
    static ScriptFamilyLookup& scriptFamilyLookup();
};

}  // namespace kite
