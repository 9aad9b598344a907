#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {
class CustomAssembler;
class EffectVariant;
class Texture2D;
}  // namespace renderer
}  // namespace kite

namespace dragonBones {

// The effect copy of each draw batch of one display, kept in the node's assembler from
// frame to frame and set up again only when what it draws with changes.
class BatchEffects {
public:
    struct Batch {
        kite::renderer::Texture2D* texture = nullptr;
        uint32_t textureName = 0;
        int blendMode = 0;
        bool batchEnabled = false;
        bool premultipliedAlpha = false;
    };

    // GL blend factors of a DragonBones blend mode.
    static void blendFactors(int blendMode, bool premultipliedAlpha, int32_t* source, int32_t* destination);
    // The hash script and the batcher see on a batch's effect.
    static double batchHash(const Batch& batch, double templateHash);

    // Makes the assembler's effect at index draw the batch, copying the template into a new
    // effect when the index has none.
    void apply(kite::renderer::CustomAssembler* assembler, size_t index, kite::renderer::EffectVariant* templateEffect,
               const Batch& batch);

private:
    // Everything the copy's set-up depends on. The hash alone is not enough: it is a sum
    // in which a large texture name reaches the blend bits, and the template hash loses
    // all but its low bits.
    struct Key {
        const kite::renderer::EffectVariant* copy = nullptr;
        const kite::renderer::EffectVariant* templateEffect = nullptr;
        double templateHash = 0;
        const kite::renderer::Texture2D* texture = nullptr;
        uint32_t textureName = 0;
        int32_t source = 0;
        int32_t destination = 0;
        bool batchEnabled = false;
        bool operator==(const Key& other) const;
    };

    std::vector<Key> _keys;
};

}  // namespace dragonBones
