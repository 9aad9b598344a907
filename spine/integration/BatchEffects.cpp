/*
 * Gives each draw range of an assembler its own variant of the node's effect. prepare gathers the
 * inputs into a Key, compares it with the one stored at the range's index, and sets texture and
 * blending only when they differ. The hash is renewed on every call, and the key is stored last,
 * once the variant is known.
 */
#include "spine/integration/BatchEffects.h"

#include "middleware/BlendConstants.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/CustomAssembler.h"
#include "spine/runtime/BlendMode.h"

#include <limits>
#include <typeinfo>

namespace spine {

namespace {
using kite::middleware::BlendConstants;
constexpr int32_t kFuncAdd = BlendConstants::kFuncAdd;
constexpr int32_t kOne = BlendConstants::kOne;
constexpr int32_t kSrcAlpha = BlendConstants::kSrcAlpha;
constexpr int32_t kOneMinusSrcAlpha = BlendConstants::kOneMinusSrcAlpha;
constexpr int32_t kDstColor = BlendConstants::kDstColor;
constexpr int32_t kOneMinusSrcColor = BlendConstants::kOneMinusSrcColor;

// Casting a double outside the int32 range is undefined, so such values stop at the nearest limit.
// NaN, the only value unequal to itself, gives 0.
int32_t saturatedInt32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Premultiplied colours already contain their alpha, so normal and additive then take the source
// with kOne; multiply and screen use the same factors either way. A mode not listed is drawn as
// normal.
void blendFactors(int blendMode, bool premultipliedAlpha, int32_t* source, int32_t* destination) {
    switch (blendMode) {
        case BlendMode_Additive:
            *source = premultipliedAlpha ? kOne : kSrcAlpha;
            *destination = kOne;
            break;
        case BlendMode_Multiply:
            *source = kDstColor;
            *destination = kOneMinusSrcAlpha;
            break;
        case BlendMode_Screen:
            *source = kOne;
            *destination = kOneMinusSrcColor;
            break;
        default:
            *source = premultipliedAlpha ? kOne : kSrcAlpha;
            *destination = kOneMinusSrcAlpha;
            break;
    }
}

// The value script and the batcher know the range's effect by.
double lookHash(const BatchLook& look, double effectHash) {
    // Unsigned arithmetic wraps, so only the low six bits of the effect hash survive, above bit
    // 25. Texture 3, blend mode 1, tint on, batching off and effect hash 0 give 3 + 65536 +
    // 16777216 = 16842755.
    const uint32_t hash = look.textureName + static_cast<uint32_t>(look.blendMode) * 65536u +
                          static_cast<uint32_t>(look.useTint) * 16777216u +
                          static_cast<uint32_t>(look.enableBatch) * 33554432u +
                          static_cast<uint32_t>(saturatedInt32(effectHash)) * 67108864u;
    return static_cast<double>(hash);
}
}  // namespace

bool BatchEffects::Key::operator==(const Key& other) const {
    return batchEffect == other.batchEffect && sourceEffect == other.sourceEffect &&
           textureName == other.textureName && blendMode == other.blendMode && useTint == other.useTint &&
           enableBatch == other.enableBatch && premultipliedAlpha == other.premultipliedAlpha &&
           effectHash == other.effectHash;
}

void BatchEffects::prepare(kite::renderer::CustomAssembler* assembler, size_t index,
                           kite::renderer::EffectVariant* source, const BatchLook& look) {
    if (_keys.size() <= index) _keys.resize(index + 1);
    // Taken after the resize, which may move the entries.
    Key& stored = _keys[index];
    Key key{nullptr,        source,           look.textureName,        look.blendMode,
            look.useTint,   look.enableBatch, look.premultipliedAlpha, source->getHash()};
    // The class is final, so an exact type check is the whole cast, without its search.
    kite::renderer::EffectBase* effect = assembler->getEffect(index);
    auto* variant = effect != nullptr && typeid(*effect) == typeid(kite::renderer::EffectVariant)
                        ? static_cast<kite::renderer::EffectVariant*>(effect)
                        : nullptr;
    bool setUp = true;
    if (variant == nullptr) {
        variant = new kite::renderer::EffectVariant();
        variant->autorelease();
        variant->copy(*source);
        assembler->updateEffect(index, variant);
    } else {
        key.batchEffect = variant;
        // An effect put at this index by other code differs in batchEffect, so it is set up even
        // if all else is equal.
        setUp = !(stored == key);
        if (setUp && stored.sourceEffect != source) variant->copy(*source);
    }
    // Comes after any copy, so the range's own texture and blending stand over those of the
    // source.
    if (setUp) {
        int32_t from = 0;
        int32_t to = 0;
        blendFactors(look.blendMode, look.premultipliedAlpha, &from, &to);
        variant->setProperty("texture", look.texture);
        variant->setBlend(true, kFuncAdd, from, to, kFuncAdd, from, to, BlendConstants::kAllBlendColor);
    }
    variant->updateHash(lookHash(look, source->getHash()));
    key.batchEffect = variant;
    stored = key;
}

}  // namespace spine
