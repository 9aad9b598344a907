#include "text-and-canvas/label/FontFreeType.h"

#include "foundation/Log.h"
#include "foundation/files/FileUtils.h"
#include "text-and-canvas/label/DistanceFieldTransform.h"
#include "text-and-canvas/label/GlyphRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kite {

namespace {

constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
// No atlas page takes a wider or taller field, so none is computed: at this size one
// already costs some tens of megabytes of work arrays.
constexpr int32_t kMaxDistanceFieldSide = 1024;

// Work arrays up to this many pixels are kept for the next distance-field glyph.
constexpr size_t kKeptFieldPixels = 256 * 256;

// Each coverage byte as a level in [0, 1], that level taken from 1, and 1 for grey
// levels (neither blank nor full), once for all.
struct CoverageLevels {
    double covered[256], uncovered[256], grey[256];
};

const CoverageLevels& coverageLevels() {
    static const CoverageLevels levels = [] {
        CoverageLevels made;
        for (int32_t c = 0; c < 256; ++c) {
            made.covered[c] = c / 255.0;
            made.uncovered[c] = 1.0 - made.covered[c];
            made.grey[c] = c > 0 && c < 255 ? 1.0 : 0.0;
        }
        return made;
    }();
    return levels;
}

// The field's byte for a signed distance: 128 on the edge, 16 levels a pixel, clamped.
uint8_t fieldLevel(double distance) {
    const double level = 128.0 - 16.0 * distance;
    return static_cast<uint8_t>(level < 0.0 ? 0.0 : (level > 255.0 ? 255.0 : level));
}

// max(0, distance) without a branch: doubling and halving are exact, so this is the
// very value.
double positivePart(double distance) { return 0.5 * (distance + std::fabs(distance)); }

int32_t toPixels(FT_Pos value) { return static_cast<int32_t>(value >> 6); }

// FreeType takes the size in 26.6 fixed point within a 32-bit range.
bool isUsableSize(float fontSize) {
    return std::isfinite(fontSize) && fontSize > 0.0f && fontSize * 64.0f < static_cast<float>(1 << 30);
}

}  // namespace

FontFreeType::FontFreeType(const std::string& fontPath, float fontSize)
    : _library(FontFreeTypeLibrary::getInstance()), _fontPath(fontPath), _fontSize(fontSize) {}

FontFreeType::~FontFreeType() {
    if (_face != nullptr) FT_Done_Face(_face);
    _fontData.reset();
}

std::shared_ptr<Data> FontFreeType::fontBytes(bool* freshlyRead) const {
    std::shared_ptr<Data> cached = _library->findFontData(_fontPath);
    *freshlyRead = cached == nullptr;
    if (cached != nullptr) return cached;
    _library->countFileRead();
    FileUtils* files = FileUtils::getInstance();
    return std::make_shared<Data>(files != nullptr ? files->getDataFromFile(_fontPath) : Data());
}

bool FontFreeType::loadFace() {
    if (_face != nullptr || _library->getLibrary() == nullptr) return _face != nullptr;
    bool freshlyRead = false;
    std::shared_ptr<Data> bytes = fontBytes(&freshlyRead);
    if (bytes->isEmpty() || FT_New_Memory_Face(_library->getLibrary(), bytes->getBytes(),
                                               static_cast<FT_Long>(bytes->getSize()), 0, &_face) != 0) {
        _face = nullptr;
        log("[error] failed to parse font %s", _fontPath.c_str());
        // Only bytes that opened are kept: a file that is missing or broken now may be
        // put in place later, by a hot update for instance.
        return false;
    }
    if (freshlyRead) _library->storeFontData(_fontPath, bytes);
    _fontData = bytes;
    if (!selectCharmap()) return false;
    if (!isUsableSize(_fontSize)) return false;
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(_fontSize * 64.0f);
    if (FT_Set_Char_Size(_face, size, size, static_cast<FT_UInt>(_dpi), static_cast<FT_UInt>(_dpi)) != 0) {
        return false;
    }
    _lineHeight = toPixels(_face->size->metrics.ascender - _face->size->metrics.descender);
    return true;
}

bool FontFreeType::selectCharmap() {
    if (FT_Select_Charmap(_face, _encoding) == 0) return true;
    for (FT_Int i = 0; i < _face->num_charmaps; ++i) {
        const FT_Encoding candidate = _face->charmaps[i]->encoding;
        if (candidate == FT_ENCODING_NONE) continue;
        _encoding = candidate;
        return FT_Select_Charmap(_face, _encoding) == 0;
    }
    return false;
}

int FontFreeType::getKerning(char32_t left, char32_t right) const {
    if (_face == nullptr) return 0;
    const FT_UInt leftIndex = FT_Get_Char_Index(_face, left);
    const FT_UInt rightIndex = FT_Get_Char_Index(_face, right);
    if (leftIndex == 0 || rightIndex == 0) return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_face, leftIndex, rightIndex, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    return toPixels(kerning.x);
}

std::unique_ptr<std::vector<int>> FontFreeType::getHorizontalKerning(const std::u32string& text) const {
    if (_face == nullptr || (_face->face_flags & FT_FACE_FLAG_KERNING) == 0) return nullptr;
    auto kerning = std::make_unique<std::vector<int>>(text.size(), 0);
    for (size_t i = 0; i + 1 < text.size(); ++i) (*kerning)[i + 1] = getKerning(text[i], text[i + 1]);
    return kerning;
}

std::shared_ptr<GlyphBitmap> FontFreeType::getGlyphBitmap(char32_t code, bool distanceField) const {
    return distanceField ? renderDistanceFieldGlyph(code) : renderGlyph(code);
}

// A code point the font has no glyph for would come out as the font's missing-glyph box;
// it is left out instead, so that text in other scripts and emoji are simply skipped.
bool FontFreeType::loadGlyph(char32_t code) const {
    return _face != nullptr && FT_Get_Char_Index(_face, code) != 0 && FT_Load_Char(_face, code, kLoadFlags) == 0;
}

std::shared_ptr<GlyphBitmap> FontFreeType::renderGlyph(char32_t code) const {
    if (!loadGlyph(code)) return nullptr;
    const FT_GlyphSlot slot = _face->glyph;
    GlyphRows rows(slot->bitmap);
    const FT_Glyph_Metrics& metrics = slot->metrics;
    const Rect rect(static_cast<float>(toPixels(metrics.horiBearingX)), static_cast<float>(-toPixels(metrics.horiBearingY)),
                    static_cast<float>(toPixels(metrics.width)), static_cast<float>(toPixels(metrics.height)));
    return std::make_shared<GlyphBitmap>(rows.takePixels(), rows.getWidth(), rows.getHeight(), rect,
                                         toPixels(metrics.horiAdvance), rows.getPixelMode(), 0);
}

std::shared_ptr<GlyphBitmap> FontFreeType::renderDistanceFieldGlyph(char32_t code) const {
    std::shared_ptr<GlyphBitmap> glyph = renderGlyph(code);
    if (glyph == nullptr) return nullptr;
    const int32_t w = glyph->getWidth();
    const int32_t h = glyph->getHeight();
    // The field is built from coverage, one byte per pixel, whatever FreeType delivered.
    std::vector<uint8_t> converted;
    if (glyph->getPixelMode() != GlyphPixelMode::Gray8) converted = glyph->pixelsAs(GlyphPixelMode::Gray8);
    const std::vector<uint8_t>& coverage = glyph->getPixelMode() == GlyphPixelMode::Gray8 ? glyph->getData() : converted;
    if (coverage.size() < static_cast<size_t>(w) * h && w > 0 && h > 0) return nullptr;
    const int32_t pad = std::max(3, static_cast<int32_t>(0.2 * std::max(w, h)));
    const int32_t W = w + 2 * pad;
    const int32_t H = h + 2 * pad;
    if (W > kMaxDistanceFieldSide || H > kMaxDistanceFieldSide) return nullptr;

    FieldScratch& scratch = _fieldScratch;
    const CoverageLevels& levels = coverageLevels();
    std::vector<double>& image = scratch.image;
    image.resize(static_cast<size_t>(W) * H);
    memset(image.data(), 0, sizeof(double) * image.size());  // 0.0 is all zero bytes
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* from = &coverage[static_cast<size_t>(y) * w];
        double* to = &image[static_cast<size_t>(y + pad) * W + pad];
        for (int32_t x = 0; x < w; ++x) to[x] = levels.covered[from[x]];
    }
    scratch.transform.run(image, W, H, scratch.outside);
    const double* outside = scratch.outside.data();
    // Seen from inside the shape, the blank ring round the glyph's own box is nearer
    // than anything beyond it, and the padding is all blank: the inside distances are
    // measured over the box and that ring alone, and are 0 in the rest of the padding.
    // A grey pixel's edge is the same line from either side, so its distance from
    // inside is the outside one negated and is not measured again.
    const int32_t boxW = w + 2;
    std::vector<double>& uncovered = scratch.uncovered;
    uncovered.resize(static_cast<size_t>(boxW) * (h + 2));
    std::fill(uncovered.begin(), uncovered.begin() + boxW, 1.0);
    std::fill(uncovered.end() - boxW, uncovered.end(), 1.0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* from = &coverage[static_cast<size_t>(y) * w];
        double* to = &uncovered[static_cast<size_t>(y + 1) * boxW];
        to[0] = to[w + 1] = 1.0;
        for (int32_t x = 0; x < w; ++x) to[x + 1] = levels.uncovered[from[x]];
    }
    scratch.transform.run(uncovered, boxW, h + 2, scratch.inside, DistanceFieldTransform::GreyPixels::Skipped);
    const double* inside = scratch.inside.data();

    std::vector<uint8_t> field(image.size());
    for (int32_t y = 0; y < H; ++y) {
        const double* out = &outside[static_cast<size_t>(y) * W];
        uint8_t* to = &field[static_cast<size_t>(y) * W];
        const bool boxRow = y >= pad && y < pad + h;
        const int32_t boxFrom = boxRow ? pad : W;
        for (int32_t x = 0; x < boxFrom; ++x) to[x] = fieldLevel(positivePart(out[x]));
        if (!boxRow) continue;
        const uint8_t* from = &coverage[static_cast<size_t>(y - pad) * w];
        const double* in = &inside[static_cast<size_t>(y - pad + 1) * boxW + 1];
        for (int32_t x = 0; x < w; ++x) {
            // A grey pixel's own distance is signed; where the inside pass skipped it
            // (0 there), adding the negative part of the outside one gives just that.
            const double d = out[pad + x];
            to[pad + x] = fieldLevel(positivePart(d) - positivePart(in[x]) + levels.grey[from[x]] * std::min(d, 0.0));
        }
        for (int32_t x = pad + w; x < W; ++x) to[x] = fieldLevel(positivePart(out[x]));
    }
    // A rare huge glyph does not keep its tens of megabytes of work arrays for good.
    if (image.size() > kKeptFieldPixels) _fieldScratch = FieldScratch();
    Rect rect = glyph->getRect();
    rect.width += 2 * pad;
    rect.height += 2 * pad;
    return std::make_shared<GlyphBitmap>(std::move(field), W, H, rect, glyph->getXAdvance(), GlyphPixelMode::Gray8,
                                         pad);
}

}  // namespace kite
