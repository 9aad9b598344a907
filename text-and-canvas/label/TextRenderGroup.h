#pragma once

#include "text-and-canvas/label/TextRenderGroupItem.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace kite {
namespace renderer {
class CustomAssembler;
class EffectVariant;
class Texture2D;
}  // namespace renderer

// The quads of one label grouped by atlas page texture. Items keep the order in which
// their pages were first used, so the draws come out in the same order every run.
class TextRenderGroup {
public:
    TextRenderGroup();

    void addQuad(renderer::Texture2D* texture, const Rect& rect, const Rect& uv, const Color4B& colour, bool italic);
    // Destroys every item with its mesh buffer.
    void reset();
    // One assembler entry per page range of every item with quads, from startIndex, each
    // with a copy of effect sampling the item's texture. Returns the next free index.
    int32_t fillAssembler(renderer::CustomAssembler* assembler, int32_t startIndex, renderer::EffectVariant* effect);

    const std::vector<std::shared_ptr<TextRenderGroupItem>>& getItems() const { return _items; }

private:
    TextRenderGroupItem& itemFor(renderer::Texture2D* texture);
    static renderer::EffectVariant* effectAt(renderer::CustomAssembler* assembler, int32_t index,
                                             renderer::EffectVariant* effect);

    std::vector<std::shared_ptr<TextRenderGroupItem>> _items;
    std::unordered_map<renderer::Texture2D*, size_t> _itemIndex;
};

}  // namespace kite
