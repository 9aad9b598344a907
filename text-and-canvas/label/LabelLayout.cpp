/*
 * Turns a label's text into positioned, textured quads and hands them to the renderer on request.
 * setText produces valid code points; updateContent then runs one Pass over them, which breaks
 * lines, underlines, aligns the lines to each other, places the block in the label box and reports
 * the size. After line breaking, placement moves line offsets rather than quads, until clipping
 * folds the offset into the quads. fillAssembler reads the stored lines and applies offset and
 * shrink scale while copying, so a layout must have succeeded before it can draw.
 */
#include "text-and-canvas/label/LabelLayout.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/math/Color4F.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/TechniqueParameter.h"
#include "renderer/scene/CustomAssembler.h"
#include "text-and-canvas/label/BoxMath.h"
#include "text-and-canvas/label/TTFLabelAtlasCache.h"

#include <algorithm>
#include <cmath>

namespace kite {

namespace {

// Starting value for the widest line: a text without quads then has a width that is practically
// zero yet still positive.
constexpr float kSmallestNormalFloat = 1.17549435e-38f;
constexpr char32_t kCarriageReturn = 13;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kUnderscore = 0x5F;

using Align = LabelLayoutSettings::Align;
using Overflow = LabelLayoutSettings::Overflow;

}  // namespace

// The working state of one layout.
struct LabelLayout::Pass {
    LabelLayoutSettings settings;
    FontAtlas* atlas = nullptr;
    const FontFreeType* font = nullptr;
    // Null when kerning is off or the face has none; otherwise indexed by position in the whole
    // text, not in the line.
    std::unique_ptr<std::vector<int>> kerning;
    float maxLineWidth = kSmallestNormalFloat;
    std::vector<TextLine> lines;
    TextLine current;
    // Where the next character starts, in label units from the start of the current line.
    float pen = 0.0f;
    bool wrapping = false;
};

bool LabelLayout::init(const std::string& fontPath, const std::string& text, const LabelLayoutInfo* layoutInfo,
                       float fontSize, float fontSizeRetina) {
    // Records that init was called, not that it worked: it stays true when the font fails to load.
    _inited = true;
    // Kept as a plain pointer and read again by each layout and each fill, so the info must
    // outlive its use here.
    _layoutInfo = layoutInfo;
    _atlasFontSize = std::max(LabelLayoutSettings::finiteOr(fontSize, 0.0f),
                              LabelLayoutSettings::finiteOr(fontSizeRetina, 0.0f));
    _atlas = TTFLabelAtlasCache::getInstance()->load(fontPath, layoutInfo, _atlasFontSize);
    if (_atlas == nullptr) return false;
    // Converts atlas pixels to label units. An atlas of size 40 serving a label of size 20 gives
    // 0.5, so a glyph 30 pixels wide takes up 15.
    _scale = LabelLayoutSettings::finiteOr(fontSize, 0.0f) / _atlas->getFontSize();
    _group = std::make_shared<TextRenderGroup>();
    if (LabelLayoutSettings(layoutInfo).hasShadow) _shadowGroup = std::make_shared<TextRenderGroup>();
    _fontPath = fontPath;
    _fontSize = fontSize;
    setText(text);
    _lines.clear();
    updateContent();
    return true;
}

void LabelLayout::setText(const std::string& text) {
    // The text is kept as given, before cleaning and cutting, because setString compares new input
    // with it.
    _text = text;
    // Malformed bytes are dropped rather than losing the whole text.
    std::string valid;
    appendValidUtf8(text, valid);
    cutToLongestText(valid);
    _text32.clear();
    utf8ToUtf32(valid, _text32);
}

void LabelLayout::cutToLongestText(std::string& validUtf8) {
    size_t characters = 0;
    size_t cut = std::string::npos;
    for (size_t at = 0; at < validUtf8.size(); ++at) {
        // UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character.
        const bool startsCharacter = (static_cast<unsigned char>(validUtf8[at]) & 0xC0) != 0x80;
        // The count is compared before it is raised, so the cut falls on the first byte of
        // character 65537 and never inside a character. A text of exactly 65536 is left whole. The
        // loop runs on past the cut so that the log can give the full count.
        if (startsCharacter && characters++ == kLongestText) cut = at;
    }
    if (cut == std::string::npos) return;
    log("Label: a text of %zu characters is cut to its first %zu", characters, kLongestText);
    validUtf8.resize(cut);
}

void LabelLayout::setString(const std::string& text, bool forceLayout) {
    if (text == _text) {
        // Settings can change while the text stays the same; forcing a layout is how such a change
        // takes effect.
        if (forceLayout) updateContent();
        return;
    }
    setText(text);
    updateContent();
}

bool LabelLayout::updateContent() {
    if (_atlas == nullptr) return false;
    Pass pass;
    pass.settings = LabelLayoutSettings(_layoutInfo);
    pass.atlas = _atlas->getFontAtlas().get();
    pass.font = _atlas->getFont().get();
    if (_enableKerning) pass.kerning = pass.font->getHorizontalKerning(_text32);
    pass.atlas->prepareLetters(_text32, pass.font);
    // ResizeHeight always wraps and Clamp only on request; the other modes break lines at line
    // feeds alone.
    pass.wrapping = pass.settings.overflow == Overflow::ResizeHeight ||
                    (pass.settings.overflow == Overflow::Clamp && pass.settings.wrap);
    // Only shrinkBlock changes this, so without the reset a label that has left Shrink mode would
    // keep its old scale.
    _shrinkScale = 1.0f;
    breakLines(pass);
    // Underlines go in before alignment because their quads count toward the line bounds that
    // alignment centres.
    if (pass.settings.underline) addUnderlines(pass);
    const Rect block = alignLines(pass);
    placeBlock(pass, block);
    // Must come before the move below, since the reported height counts pass.lines.
    reportContentSize(pass);
    _lines = std::move(pass.lines);
    return true;
}

void LabelLayout::breakLines(Pass& pass) {
    for (size_t i = 0; i < _text32.size(); ++i) {
        const char32_t c = _text32[i];
        // Returns the pen without ending the line, so a CR LF pair gives one break, and text after
        // a lone CR is drawn from the line start again.
        if (c == kCarriageReturn) {
            pass.pen = 0.0f;
        } else if (c == kLineFeed) {
            finishLine(pass);
            pass.pen = 0.0f;
        } else if (const AtlasLetter* letter = pass.atlas->getOrLoadLetter(c, pass.font)) {
            // A character without a letter never gets here: it leaves no quad and does not move
            // the pen.
            placeCharacter(pass, i, *letter);
        }
    }
    finishLine(pass);  // n line feeds give n + 1 lines
}

void LabelLayout::placeCharacter(Pass& pass, size_t index, const AtlasLetter& letter) {
    const Rect r(letter.rect.x * _scale, letter.rect.y * _scale, letter.rect.width * _scale,
                 letter.rect.height * _scale);
    const float border = _scale * static_cast<float>(letter.border);
    // Entry k belongs before character k, so the pen moves before the quad is placed.
    if (pass.kerning != nullptr && index < pass.kerning->size()) pass.pen += _scale * (*pass.kerning)[index];
    float x = r.x + pass.pen - border;
    // Letter rects grow downward from the baseline and quads upward. Without a border and at scale
    // 1, a rect at y = -12 with height 16 gives y = -4, so the quad spans -4 to 12.
    const float y = border - (r.y + r.height);
    if (pass.wrapping) {
        const TextLine& line = pass.current;
        // The width the line would have with this quad included. A line from 0 to 90 and a quad 20
        // wide at x = 92 give 112, which breaks the line in a box of 100. The break falls before
        // this character, whether or not a word is split.
        const float candidate = line.hasQuads() ? std::max(line.maxX, x + r.width) - std::min(line.minX, x) : r.width;
        if (candidate > pass.settings.width) {
            finishLine(pass);
            pass.pen = 0.0f;
            // Placed again from the line start; the kerning against the character now on the line
            // above is dropped with the old pen.
            x = r.x - border;
        }
    }
    LetterQuad quad;
    quad.rect = Rect(x, y, r.width, r.height);
    quad.uv = letter.uv;
    quad.textureIndex = letter.textureIndex;
    pass.current.addQuad(quad);
    // The extra spacing is already in label units, while the advance is in atlas pixels and needs
    // the scale.
    pass.pen += pass.settings.spaceX + letter.xAdvance * _scale;
}

void LabelLayout::finishLine(Pass& pass) {
    // Measured before underlining, so underline pieces do not widen this value.
    if (pass.current.hasQuads()) pass.maxLineWidth = std::max(pass.maxLineWidth, pass.current.width());
    // Lines without quads are stored too: they keep their height in the block and in the reported
    // size.
    pass.lines.push_back(std::move(pass.current));
    pass.current = TextLine();
}

// Three pieces of the underscore glyph: its two rounded ends kept at their size and its
// middle stretched over the line.
void LabelLayout::addUnderlines(Pass& pass) {
    const AtlasLetter* u = pass.atlas->getOrLoadLetter(kUnderscore, pass.font);
    if (u == nullptr) return;
    const float g = u->rect.width * _scale;
    const float uh = u->rect.height * _scale;
    const float border = _scale * static_cast<float>(u->border);
    const Rect& uv = u->uv;
    for (TextLine& line : pass.lines) {
        if (!line.hasQuads()) continue;  // nothing to underline, and no bounds to start from
        // Taken before the pieces are added, so that all three are placed against the width of the
        // text itself.
        const float lw = line.width();
        const float x = line.minX - border;
        const float y = border - (u->rect.y * _scale + uh);
        const LetterQuad pieces[3] = {
            {Rect(x, y, 0.3f * g, uh), Rect(uv.x, uv.y, 0.3f * uv.width, uv.height), u->textureIndex, false},
            {Rect(x + 0.3f * g, y, lw - 0.6f * g, uh), Rect(uv.x + 0.3f * uv.width, uv.y, 0.4f * uv.width, uv.height),
             u->textureIndex, false},
            {Rect(x + lw - 0.3f * g, y, 0.3f * g, uh),
             Rect(uv.x + 0.70000005f * uv.width, uv.y, 0.3f * uv.width, uv.height), u->textureIndex, false},
        };
        for (const LetterQuad& piece : pieces) line.addQuad(piece);
    }
}

// Centres every line on its target and returns the box of the lines with quads, or the
// empty box at the origin when there are none. The origin itself is not part of the box:
// with an anchor off the centre it would pull centred text toward it.
Rect LabelLayout::alignLines(Pass& pass) {
    const LabelLayoutSettings& s = pass.settings;
    const float L = s.lineHeight;
    const float T = L * static_cast<float>(pass.lines.size());
    Rect block(0.0f, 0.0f, 0.0f, 0.0f);
    bool blockStarted = false;
    for (size_t j = 0; j < pass.lines.size(); ++j) {
        TextLine& line = pass.lines[j];
        // A blank line has no bounds to centre, yet its index still pushes the lines after it down
        // by one line height.
        if (!line.hasQuads()) continue;
        const float lw = line.width();
        float targetX = (0.5f - s.anchorX) * s.width;
        // Targets are line centres. With a widest line of 100 and anchorX 0.5, a line of 40 gets
        // -30 and spans -50 to -10; End alignment gives 30, spanning 10 to 50.
        if (s.halign == Align::Start) targetX = lw / 2 - s.anchorX * pass.maxLineWidth;
        if (s.halign == Align::End) targetX = (1 - s.anchorX) * pass.maxLineWidth - lw / 2;
        // With anchorY 0, a line height of 20 and three lines, the centres fall at 40, 20 and 0.
        const float targetY = (1 - s.anchorY) * (T - L) - L * static_cast<float>(j);
        line.offset.x += targetX - (line.minX + line.maxX) / 2;
        line.offset.y += targetY - (line.minY + line.maxY) / 2;
        block = blockStarted ? BoxMath::unite(block, line.movedBounds()) : line.movedBounds();
        blockStarted = true;
    }
    return block;
}

void LabelLayout::placeBlock(Pass& pass, const Rect& block) {
    const LabelLayoutSettings& s = pass.settings;
    if (s.overflow == Overflow::Shrink) {
        shrinkBlock(pass, block);
        return;
    }
    const float bw = block.width;
    const float bh = block.height;
    // Without an overflow mode the label has no box of its own, so the text block takes that role.
    const bool ownBox = s.overflow == Overflow::None;
    const float Wb = ownBox ? bw : s.width;
    const float Hb = ownBox ? bh : s.height;
    float tx = (0.5f - s.anchorX) * Wb;
    // The target is the block's centre. In a box 200 wide with anchorX 0.5, a block of 80 gets
    // -60, which puts its left edge on the box edge at -100.
    if (s.halign == Align::Start) tx = bw / 2 - s.anchorX * Wb;
    if (s.halign == Align::End) tx = (1 - s.anchorX) * Wb - bw / 2;
    float ty = (0.5f - s.anchorY) * s.height;
    if (s.valign == Align::Start) ty = (1 - s.anchorY) * Hb - bh / 2;
    if (s.valign == Align::End) ty = bh / 2 - s.anchorY * Hb;
    // One shift for the whole block keeps the alignment of the lines to each other.
    const float dx = static_cast<float>(tx - (static_cast<double>(bw) * 0.5 + block.x));
    const float dy = static_cast<float>(ty - (static_cast<double>(bh) * 0.5 + block.y));
    for (TextLine& line : pass.lines) {
        line.offset.x += dx;
        line.offset.y += dy;
    }
    if (s.overflow != Overflow::Clamp) return;
    // The anchor is the origin, so the box's lower left corner lies at minus anchor times size.
    const Rect box(-s.anchorX * s.width, -s.anchorY * s.height, s.width, s.height);
    for (TextLine& line : pass.lines) clipLine(line, box);
}

void LabelLayout::shrinkBlock(Pass& pass, const Rect& block) {
    const LabelLayoutSettings& s = pass.settings;
    const float bw = block.width;
    const float bh = block.height;
    // A side the text does not extend along needs no shrinking; an empty block none.
    float scale = 1.0f;
    // Starting from 1 means text is never enlarged. A block of 200 by 60 in a box of 100 by 50
    // gives ratios of 0.5 and about 0.83, and the smaller one makes both sides fit.
    if (bw > 0) scale = std::min(scale, s.width / bw);
    if (bh > 0) scale = std::min(scale, s.height / bh);
    _shrinkScale = scale;
    // Leaving here also avoids dividing by zero below.
    if (!(scale > 0)) return;  // a box without room: every quad collapses to the origin
    float tx = (0.5f - s.anchorX) * s.width;
    if (s.halign == Align::Start) tx = scale * bw / 2 - s.anchorX * s.width;
    if (s.halign == Align::End) tx = (1 - s.anchorX) * s.width - scale * bw / 2;
    float ty = (0.5f - s.anchorY) * s.height;
    if (s.valign == Align::Start) ty = (1 - s.anchorY) * s.height - scale * bh / 2;
    if (s.valign == Align::End) ty = scale * bh / 2 - s.anchorY * s.height;
    for (TextLine& line : pass.lines) {
        // addVisibleQuads multiplies offsets by the shrink scale, so the target is divided by it
        // first: at 0.5 a target of 20 is stored as 40 and drawn at 20.
        line.offset.x += tx / scale - (bw / 2 + block.x);
        line.offset.y += ty / scale - (bh / 2 + block.y);
    }
}

void LabelLayout::clipLine(TextLine& line, const Rect& box) {
    if (!BoxMath::intersects(line.movedBounds(), box)) {
        line.hidden = true;
        return;
    }
    for (LetterQuad& quad : line.letters) quad.hidden = !clipQuad(quad, line.offset, box);
    // clipQuad has already added the offset to the quads it kept; leaving it set would move them
    // twice. Hidden quads may still hold unmoved rects.
    line.offset = Vec2(0.0f, 0.0f);
}

// Moves the quad by offset and cuts it to the box, texture coordinates alike (texture v
// grows downward while y grows upward). False when nothing of it is left to draw.
bool LabelLayout::clipQuad(LetterQuad& quad, const Vec2& offset, const Rect& box) {
    const Rect moved(quad.rect.x + offset.x, quad.rect.y + offset.y, quad.rect.width, quad.rect.height);
    if (!BoxMath::intersects(moved, box)) return false;
    const bool whole = BoxMath::contains(box, moved.x, moved.y) &&
                       BoxMath::contains(box, moved.x + moved.width, moved.y + moved.height);
    if (whole) {
        quad.rect = moved;
        return true;
    }
    // Only quads that are partly outside get this far, and the cut divides by both sides.
    if (moved.width <= 0 || moved.height <= 0) return false;
    const Rect cut = BoxMath::intersection(moved, box);
    Rect& uv = quad.uv;
    const float cutHeight = cut.height / moved.height * uv.height;
    // Uses the full texture width, so it must run before the next line shortens it.
    uv.x += (cut.x - moved.x) / moved.width * uv.width;
    uv.width = cut.width / moved.width * uv.width;
    // Skips the texture rows cut off at the top. A quad 10 high, cut to 5 starting 2 above its
    // bottom, loses 3 at the top, so v moves down by 0.3 of the texture height.
    uv.y += uv.height - cutHeight - (cut.y - moved.y) / moved.height * uv.height;
    uv.height = cutHeight;
    quad.rect = cut;
    return true;
}

void LabelLayout::reportContentSize(const Pass& pass) {
    const LabelLayoutSettings& s = pass.settings;
    if (!_contentSizeReporter) return;
    if (s.overflow != Overflow::None && s.overflow != Overflow::ResizeHeight) return;
    // A wrapping label keeps its box width and only its height follows the text: three lines of 20
    // report 60, blank ones included.
    const float width = s.overflow == Overflow::ResizeHeight ? s.width : pass.maxLineWidth;
    _contentSizeReporter(width, s.lineHeight * static_cast<float>(pass.lines.size()));
}

}  // namespace kite

namespace kite {

namespace {

// The outline properties of the entries [first, last): the outline colour only matters,
// and is only set, when there is an outline.
void setOutlineProperties(renderer::CustomAssembler* assembler, int32_t first, int32_t last,
                          const LabelLayoutSettings& s, const Color4B& outlineColour) {
    const Color4F colour(outlineColour);
    const float colourValues[4] = {colour.r, colour.g, colour.b, colour.a};
    const float size = s.outlineSize;
    for (int32_t i = first; i < last; ++i) {
        renderer::EffectBase* effect = assembler->getEffect(static_cast<size_t>(i));
        if (effect == nullptr) continue;
        if (s.outlineSize > 0) {
            effect->setProperty("outlineColor", renderer::Technique::Parameter(
                                                    "outlineColor", renderer::Technique::Parameter::Type::COLOR4,
                                                    colourValues, 1));
        }
        // Written even when the size is zero, so the effect does not go on using an earlier
        // outline size.
        effect->setProperty("outlineSize", renderer::Technique::Parameter(
                                               "outlineSize", renderer::Technique::Parameter::Type::FLOAT, &size, 1));
    }
}

}  // namespace

// Quads are placed with their line's offset and the shrink scale on the way into the
// group; the laid-out lines stay as they are, so the label can be submitted again.
void LabelLayout::addVisibleQuads(TextRenderGroup& group, const Vec2& shift, const Color4B& colour, bool italic) {
    FontAtlas& atlas = *_atlas->getFontAtlas();
    const float s = _shrinkScale;
    for (const TextLine& line : _lines) {
        if (line.hidden) continue;
        for (const LetterQuad& quad : line.letters) {
            if (quad.hidden) continue;
            // The shift is scaled along with the text: at a shrink scale of 0.5, a shadow shift of
            // 4 is drawn as 2.
            const Rect rect((line.offset.x + shift.x + quad.rect.x) * s, (line.offset.y + shift.y + quad.rect.y) * s,
                            quad.rect.width * s, quad.rect.height * s);
            group.addQuad(atlas.getFrame(quad.textureIndex).getTexture(), rect, quad.uv, colour, italic);
        }
    }
}

void LabelLayout::fillAssembler(renderer::CustomAssembler* assembler, renderer::EffectVariant* effect) {
    if (assembler == nullptr) return;
    // Cleared ahead of the early returns, so a label with no atlas or no lines leaves no old
    // entries behind.
    assembler->reset();
    if (_group == nullptr || _atlas == nullptr) return;
    // Without this, quads from the previous fill would be submitted again beside the new ones.
    _group->reset();
    if (_lines.empty()) return;
    if (_shadowGroup != nullptr) _shadowGroup->reset();
    assembler->setUseModel(true);
    const LabelLayoutSettings s(_layoutInfo);
    int32_t shadowEntries = 0;
    // The group is made in init, so a shadow turned off later disappears, while one turned on
    // later needs a new init.
    if (_shadowGroup != nullptr && s.hasShadow) {
        addVisibleQuads(*_shadowGroup, Vec2(s.shadowX, s.shadowY), s.shadowColor, s.italic);
        shadowEntries = _shadowGroup->fillAssembler(assembler, 0, effect);
        // The shadow's outline takes the shadow colour, so both read as one silhouette.
        setOutlineProperties(assembler, 0, shadowEntries, s, s.shadowColor);
    }
    addVisibleQuads(*_group, Vec2(), s.color, s.italic);
    // Text entries follow the shadow's. The result is used as the end index of the range, so it
    // counts from entry 0 and not from the first text entry.
    const int32_t textEntries = _group->fillAssembler(assembler, shadowEntries, effect);
    setOutlineProperties(assembler, shadowEntries, textEntries, s, s.outlineColor);
}

}  // namespace kite
