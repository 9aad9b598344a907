/*
 * Gives each draw batch its own copy of a template effect and avoids setting it up again while
 * nothing it draws with has changed. apply builds a key from the batch and the template, compares
 * it with the key remembered for that index, and sets texture and blending only on a difference.
 * The pointers in a remembered key are compared, never followed.
 */
#include "dragonbones/integration/BatchEffects.h"

#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "middleware/BlendConstants.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/CustomAssembler.h"

#include <cmath>

namespace dragonBones {

namespace {
using Gl = kite::middleware::BlendConstants;

// The template hash as the unsigned 32-bit value the key adds: wrapped like an integer
// conversion, 0 when it has no integer value.
uint32_t wrappedHash(double hash) {
    // The remainder keeps the value within the range of int64_t, and the last cast wraps it: -1
    // becomes 4294967295 and 4294967297 becomes 1.
    if (!std::isfinite(hash)) return 0;
    const double whole = std::trunc(std::fmod(hash, 4294967296.0));
    return static_cast<uint32_t>(static_cast<int64_t>(whole));
}
}  // namespace

bool BatchEffects::Key::operator==(const Key& other) const {
    return copy == other.copy && templateEffect == other.templateEffect && templateHash == other.templateHash &&
           texture == other.texture && textureName == other.textureName && source == other.source &&
           destination == other.destination && batchEnabled == other.batchEnabled;
}

void BatchEffects::blendFactors(int blendMode, bool premultipliedAlpha, int32_t* source, int32_t* destination) {
    switch (static_cast<BlendMode>(blendMode)) {
        case BlendMode::Add:
            *source = premultipliedAlpha ? Gl::kOne : Gl::kSrcAlpha;
            *destination = Gl::kOne;
            break;
        case BlendMode::Multiply:
            *source = Gl::kDstColor;
            *destination = Gl::kOneMinusSrcAlpha;
            break;
        case BlendMode::Screen:
            *source = Gl::kOne;
            *destination = Gl::kOneMinusSrcColor;
            break;
        // Premultiplied colours already contain their alpha, so the source factor is one instead
        // of source alpha. Modes without a case of their own blend this way too.
        default:
            *source = premultipliedAlpha ? Gl::kOne : Gl::kSrcAlpha;
            *destination = Gl::kOneMinusSrcAlpha;
            break;
    }
}

double BatchEffects::batchHash(const Batch& batch, double templateHash) {
    // The sum wraps at 32 bits. Texture 5, blend mode 1, batching on and template hash 3 give 5 +
    // 65536 + 16777216 + 100663296 = 117506053. Only the low 7 bits of the template hash count, so
    // 128 adds nothing.
    const uint32_t key = batch.textureName + (static_cast<uint32_t>(batch.blendMode & 0xff) << 16) +
                         (static_cast<uint32_t>(batch.batchEnabled) << 24) + (wrappedHash(templateHash) << 25);
    return static_cast<double>(key);
}

void BatchEffects::apply(kite::renderer::CustomAssembler* assembler, size_t index,
                         kite::renderer::EffectVariant* templateEffect, const Batch& batch) {
    Key key;
    key.templateEffect = templateEffect;
    key.templateHash = templateEffect->getHash();
    key.texture = batch.texture;
    key.textureName = batch.textureName;
    key.batchEnabled = batch.batchEnabled;
    blendFactors(batch.blendMode, batch.premultipliedAlpha, &key.source, &key.destination);
    if (_keys.size() <= index) _keys.resize(index + 1);
    // An effect of another type also casts to null and is replaced by a new copy.
    auto* copy = dynamic_cast<kite::renderer::EffectVariant*>(assembler->getEffect(index));
    bool setUp = true;
    if (copy == nullptr) {
        copy = new kite::renderer::EffectVariant();
        copy->autorelease();
        copy->copy(*templateEffect);
        assembler->updateEffect(index, copy);
    } else {
        key.copy = copy;
        setUp = !(_keys[index] == key);
        // Copying the template anew happens only together with setUp, so the batch's texture and
        // blending are applied on top of it.
        if (setUp && _keys[index].templateEffect != templateEffect) copy->copy(*templateEffect);
    }
    if (setUp) {
        copy->setProperty("texture", batch.texture);
        copy->setBlend(true, Gl::kFuncAdd, key.source, key.destination, Gl::kFuncAdd, key.source, key.destination,
                       Gl::kAllBlendColor);
    }
    // Runs even when the set-up is skipped: two blend modes that share the default factors have
    // equal keys but different hashes.
    copy->updateHash(batchHash(batch, key.templateHash));
    key.copy = copy;
    _keys[index] = key;
}

}  // namespace dragonBones
