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

namespace spine {

// What one draw range of a skeleton is drawn with.
struct BatchLook {
    kite::renderer::Texture2D* texture = nullptr;
    uint32_t textureName = 0;
    int blendMode = 0;
    bool useTint = false;
    bool enableBatch = false;
    bool premultipliedAlpha = false;
};

// The effects of a node's custom assembler, one per draw range, each a copy of the node's
// effect with the range's texture and blending. A range's effect is set up again only when
// what it is drawn with changed; the stored hash is a sum of those fields, and different
// fields can give the same sum, so the comparison is by every field.
class BatchEffects {
public:
    void prepare(kite::renderer::CustomAssembler* assembler, size_t index, kite::renderer::EffectVariant* source,
                 const BatchLook& look);
    // The next node's assembler holds effects these keys never described.
    void clear() { _keys.clear(); }

private:
    struct Key {
        const void* batchEffect = nullptr;
        const void* sourceEffect = nullptr;
        uint32_t textureName = 0;
        int blendMode = -1;
        bool useTint = false;
        bool enableBatch = false;
        bool premultipliedAlpha = false;
        double effectHash = 0;
        bool operator==(const Key& other) const;
    };
    std::vector<Key> _keys;
};

}  // namespace spine
