#include "text-and-canvas/label/TextRenderGroup.h"

namespace kite {

TextRenderGroup::TextRenderGroup() { _itemIndex.max_load_factor(1.0f); }

TextRenderGroupItem& TextRenderGroup::itemFor(renderer::Texture2D* texture) {
    auto found = _itemIndex.find(texture);
    if (found != _itemIndex.end()) return *_items[found->second];
    _itemIndex.emplace(texture, _items.size());
    _items.push_back(std::make_shared<TextRenderGroupItem>(texture));
    return *_items.back();
}

void TextRenderGroup::addQuad(renderer::Texture2D* texture, const Rect& rect, const Rect& uv, const Color4B& colour,
                              bool italic) {
    itemFor(texture).addQuad(rect, uv, colour, italic);
}

void TextRenderGroup::reset() {
    for (const auto& item : _items) item->reset();
    _items.clear();
    _itemIndex.clear();
}

}  // namespace kite
