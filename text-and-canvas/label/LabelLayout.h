#pragma once

#include "foundation/math/Rect.h"
#include "text-and-canvas/label/LabelLayoutInfo.h"
#include "text-and-canvas/label/LabelLayoutSettings.h"
#include "text-and-canvas/label/TTFLabelAtlas.h"
#include "text-and-canvas/label/TextLine.h"
#include "text-and-canvas/label/TextRenderGroup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace renderer {
class CustomAssembler;
class EffectVariant;
}  // namespace renderer

// Places the characters of one label: lines broken at line feeds (and at the box width
// when wrapping), aligned in the label box by the overflow mode, optionally underlined.
// Geometry is in the node's local space, y up, anchor at the origin. Main thread only.
class LabelLayout {
public:
    // Told (width, height) after each layout of an auto-sized label (overflow 0 and 3).
    using ContentSizeReporter = std::function<void(float width, float height)>;

    // The most characters a label lays out; a longer text is cut, with a log line. Each
    // character costs about 150 bytes and a little time in every layout, and a text this
    // long is already no label anyone reads.
    static constexpr size_t kLongestText = 65536;

    LabelLayout() = default;
    virtual ~LabelLayout() = default;

    // False when the font cannot be opened; the layout then draws nothing.
    bool init(const std::string& fontPath, const std::string& text, const LabelLayoutInfo* layoutInfo,
              float fontSize, float fontSizeRetina);
    void setString(const std::string& text, bool forceLayout);
    // False when there is no atlas.
    bool updateContent();

    // Writes the visible quads (shadow first) into per-page render groups and gives the
    // assembler one entry per page, each with a copy of effect.
    void fillAssembler(renderer::CustomAssembler* assembler, renderer::EffectVariant* effect);

    void setContentSizeReporter(ContentSizeReporter reporter) { _contentSizeReporter = std::move(reporter); }

    bool isInited() const { return _inited; }
    const std::string& getText() const { return _text; }
    const std::vector<TextLine>& getLines() const { return _lines; }
    std::vector<TextLine>& getLines() { return _lines; }
    float getScale() const { return _scale; }
    float getShrinkScale() const { return _shrinkScale; }
    const std::shared_ptr<TTFLabelAtlas>& getAtlas() const { return _atlas; }
    const LabelLayoutInfo* getLayoutInfo() const { return _layoutInfo; }
    const std::shared_ptr<TextRenderGroup>& getGroup() const { return _group; }
    const std::shared_ptr<TextRenderGroup>& getShadowGroup() const { return _shadowGroup; }

private:
    struct Pass;

    void setText(const std::string& text);
    static void cutToLongestText(std::string& validUtf8);
    void breakLines(Pass& pass);
    void placeCharacter(Pass& pass, size_t index, const AtlasLetter& letter);
    void finishLine(Pass& pass);
    void addUnderlines(Pass& pass);
    Rect alignLines(Pass& pass);
    void placeBlock(Pass& pass, const Rect& block);
    void shrinkBlock(Pass& pass, const Rect& block);
    static void clipLine(TextLine& line, const Rect& box);
    static bool clipQuad(LetterQuad& quad, const Vec2& offset, const Rect& box);
    void reportContentSize(const Pass& pass);
    void addVisibleQuads(TextRenderGroup& group, const Vec2& shift, const Color4B& colour, bool italic);

    std::string _text;
    std::u32string _text32;
    std::string _fontPath;
    float _fontSize = 0.0f;
    float _atlasFontSize = 0.0f;
    float _scale = 1.0f;
    float _shrinkScale = 1.0f;
    const LabelLayoutInfo* _layoutInfo = nullptr;
    std::shared_ptr<TTFLabelAtlas> _atlas;
    bool _enableKerning = true;
    bool _inited = false;
    std::vector<TextLine> _lines;
    std::shared_ptr<TextRenderGroup> _group;
    std::shared_ptr<TextRenderGroup> _shadowGroup;
    ContentSizeReporter _contentSizeReporter;
};

}  // namespace kite
