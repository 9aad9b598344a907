/*
 * Resolves a family name and weight to fontconfig patterns, for the main font and for fallbacks.
 * Both routes strip the name and build the same kind of request; the main route then takes a
 * single match and checks its name, while the fallback route sorts the fonts and picks by
 * character coverage. Patterns handed out for rendering have hinting switched off last. The one
 * piece of shared state is the script lookup, consulted when a name does not match directly.
 */
#include "text-and-canvas/canvas/CanvasFontLocator.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kite {

namespace {

// CSS generic families have no font of that name; fontconfig's aliases answer for them.
const char* const kGenericFamilies[] = {"serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui"};

// Also listed among the generic families, so matchFamily accepts whatever font answers for it.
const char* const kSystemFamily = "sans-serif";

bool equalsIgnoringCase(const std::string& a, const char* b) {
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a.c_str()), reinterpret_cast<const FcChar8*>(b)) == 0;
}

}  // namespace

CanvasFontLocator::ScriptFamilyLookup& CanvasFontLocator::scriptFamilyLookup() {
    // A function-local static is built on first use, so the lookup can be installed during static
    // initialization of another module.
    static ScriptFamilyLookup lookup;
    return lookup;
}

void CanvasFontLocator::setScriptFamilyLookup(ScriptFamilyLookup lookup) {
    scriptFamilyLookup() = std::move(lookup);
}

std::string CanvasFontLocator::unquote(const std::string& family) {
    auto isBlankOrQuote = [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'';
    };
    const auto first = std::find_if_not(family.begin(), family.end(), isBlankOrQuote);
    // base() of the reverse search points just past the last kept character. " 'My Font' " gives
    // "My Font" with its inner blank intact; a name of only blanks and quotes makes first pass
    // last and gives an empty string.
    const auto last = std::find_if_not(family.rbegin(), family.rend(), isBlankOrQuote).base();
    return first < last ? std::string(first, last) : std::string();
}

FcPattern* CanvasFontLocator::locate(const std::string& family, bool bold) {
    const std::string name = unquote(family);
    if (FcPattern* font = matchFamily(name, bold)) {
        return font;
    }
    // Tried second, so a font that really bears the requested name wins over a script mapping.
    if (scriptFamilyLookup() && !name.empty()) {
        const std::string registered = scriptFamilyLookup()(name);
        if (FcPattern* font = registered.empty() ? nullptr : matchFamily(registered, bold)) {
            return font;
        }
    }
    return matchFamily(kSystemFamily, bold);
}

FcFontSet* CanvasFontLocator::sortFallbacks(const std::string& family, bool bold, FcPattern*& request) {
    request = createRequest(unquote(family), bold);
    FcResult result = FcResultNoMatch;
    // FcTrue trims fonts that add no characters beyond those sorted before them. The request is
    // already set when this returns null, so the caller must release it either way.
    return FcFontSort(nullptr, request, FcTrue, nullptr, &result);
}

FcPattern* CanvasFontLocator::pickFallback(FcFontSet* candidates, FcPattern* request, uint32_t codepoint) {
    for (int i = 0; candidates != nullptr && i < candidates->nfont; ++i) {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(candidates->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
            FcCharSetHasChar(charset, codepoint)) {
            // Merges the request with the candidate into a new pattern, so the hinting edits below
            // leave the sorted set untouched.
            FcPattern* found = FcFontRenderPrepare(nullptr, request, candidates->fonts[i]);
            if (found != nullptr) {
                disableHinting(found);
            }
            return found;
        }
    }
    return nullptr;
}

FcPattern* CanvasFontLocator::createRequest(const std::string& family, bool bold) {
    FcPattern* request = FcPatternCreate();
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(request, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, FC_SLANT_ROMAN);
    // Substitution needs the family and weight already in place, since the configured rules act on
    // them; the defaults then fill what is still unset.
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    return request;
}

FcPattern* CanvasFontLocator::matchFamily(const std::string& family, bool bold) {
    if (family.empty()) {
        return nullptr;
    }
    FcPattern* request = createRequest(family, bold);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, request, &result);
    FcPatternDestroy(request);
    // FcFontMatch returns the closest font even when the family is unknown, so the name must be
    // checked or the later steps of locate would never run. Generic names are exempt: "serif"
    // properly yields a font with another name.
    if (font != nullptr && !isGenericFamily(family) && !hasFamily(font, family)) {
        FcPatternDestroy(font);
        font = nullptr;
    }
    if (font != nullptr) {
        disableHinting(font);
    }
    return font;
}

bool CanvasFontLocator::hasFamily(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    // A font can list several family names, for instance in different languages, and a match on
    // any of them counts.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (equalsIgnoringCase(family, reinterpret_cast<const char*>(name))) {
            return true;
        }
    }
    return false;
}

bool CanvasFontLocator::isGenericFamily(const std::string& family) {
    return std::any_of(std::begin(kGenericFamilies), std::end(kGenericFamilies),
                       [&](const char* generic) { return equalsIgnoringCase(family, generic); });
}

// Unhinted outlines keep glyph advances and metrics the same as browsers report them.
void CanvasFontLocator::disableHinting(FcPattern* font) {
    // Adding appends to a property's values and readers take the first one, so the old value has
    // to be deleted beforehand.
    FcPatternDel(font, FC_HINTING);
    FcPatternAddBool(font, FC_HINTING, FcFalse);
    FcPatternDel(font, FC_HINT_STYLE);
    FcPatternAddInteger(font, FC_HINT_STYLE, FC_HINT_NONE);
    FcPatternDel(font, FC_ANTIALIAS);
    FcPatternAddBool(font, FC_ANTIALIAS, FcTrue);
    FcPatternDel(font, FC_RGBA);
    FcPatternAddInteger(font, FC_RGBA, FC_RGBA_NONE);
}

}  // namespace kite
