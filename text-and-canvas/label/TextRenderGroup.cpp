/*
 * Sorts a label's quads by atlas texture and turns them into draw entries of a custom assembler.
 * addQuad finds or makes the texture's item through itemFor; fillAssembler later uploads the items
 * and gives each page range an entry, with an effect from effectAt. _itemIndex holds positions in
 * _items, so the two must change together: the map makes the lookup quick, and the vector fixes
 * the drawing order.
 */
#include "text-and-canvas/label/TextRenderGroup.h"

#include "renderer/core/EffectVariant.h"
#include "renderer/core/Pass.h"
#include "renderer/scene/CustomAssembler.h"

namespace kite {

TextRenderGroup::TextRenderGroup() { _itemIndex.max_load_factor(1.0f); }

// The size of _items is taken before the push, so it is the position the new item is about to get.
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

// Items are emptied before they are dropped, because getItems gives out shared pointers and a
// holder of one would otherwise keep the old quads.
void TextRenderGroup::reset() {
    for (const auto& item : _items) item->reset();
    _items.clear();
    _itemIndex.clear();
}

}  // namespace kite

namespace kite {

namespace {

// What decides the program a pass draws with: its program (own or inherited) and the
// defines of its whole chain.
uint64_t programKey(const renderer::EffectBase& effect) {
    const Vector<renderer::Pass>& passes = effect.getPasses();
    // Effects without passes share the key 0, so effectAt treats them as having the same program.
    if (passes.size() == 0) return 0;
    const renderer::Pass* first = passes.at(0);
    uint64_t program = 0;
    // The nearest pass in the chain with a non-zero program hash decides; an inherited program
    // counts only when the passes below it name none.
    for (const renderer::Pass* pass = first; pass != nullptr && program == 0; pass = pass->getParent()) {
        program = pass->getHashName();
    }
    uint64_t defines = 0;
    renderer::ProgramLib::DefineMaps unused;
    first->collectDefines(defines, unused);
    // Mixes the defines in, so the same program with other defines gives another key and effectAt
    // copies the effect again.
    return program ^ (defines + 2654435769u + (program << 6) + (program >> 2));
}

}  // namespace

// Gives each entry its own variant, since entries differ in texture and a shared one would show
// the last texture everywhere. A variant already there is kept while its program key matches, so
// it is not copied at every fill; note that other differences from effect do not cause a copy.
renderer::EffectVariant* TextRenderGroup::effectAt(renderer::CustomAssembler* assembler, int32_t index,
                                                   renderer::EffectVariant* effect) {
    auto* current = dynamic_cast<renderer::EffectVariant*>(assembler->getEffect(static_cast<size_t>(index)));
    if (current == nullptr) {
        auto* variant = new renderer::EffectVariant();
        variant->autorelease();
        variant->copy(*effect);
        assembler->updateEffect(static_cast<size_t>(index), variant);
        // Asks the assembler again instead of returning variant, so the caller sets the texture on
        // what the assembler really holds. The result may be null, which the caller checks.
        return dynamic_cast<renderer::EffectVariant*>(assembler->getEffect(static_cast<size_t>(index)));
    }
    if (programKey(*current) != programKey(*effect)) current->copy(*effect);
    return current;
}

// Entries are numbered without gaps: from startIndex 0, an item on two pages and an item on one
// take entries 0, 1 and 2, and 3 is returned. Skipped items and ranges use no number. A null
// argument gives startIndex back.
int32_t TextRenderGroup::fillAssembler(renderer::CustomAssembler* assembler, int32_t startIndex,
                                       renderer::EffectVariant* effect) {
    int32_t index = startIndex;
    if (assembler == nullptr || effect == nullptr) return index;
    for (const auto& item : _items) {
        if (item->getQuadCount() == 0) continue;
        item->upload();
        middleware::MeshBuffer& mesh = item->getMeshBuffer();
        // One entry per mesh buffer page: a page holds at most 65535 vertices.
        for (const TextRenderGroupItem::PageRange& range : item->getPageRanges()) {
            // A range can be empty, as addQuad opens the page's range before it knows that the
            // quad was written.
            if (range.quads == 0) continue;
            const size_t entry = static_cast<size_t>(index);
            assembler->updateIABuffer(entry, mesh.getGLVB(range.page), mesh.getGLIB(range.page));
            // Six indices a quad, for two triangles: 10 quads draw 60 indices.
            assembler->updateIARange(entry, 0, range.quads * 6);
            renderer::EffectVariant* variant = effectAt(assembler, index, effect);
            // Set at every fill, also on a kept variant, because the entry may have belonged to
            // another texture last time. The -1 means all passes.
            if (variant != nullptr) variant->setProperty("texture", item->getTexture(), -1);
            ++index;
        }
    }
    return index;
}

}  // namespace kite
