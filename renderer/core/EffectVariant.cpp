/*
 * Builds a pass list that mirrors an effect's passes and holds a reference to that effect.
 * setEffect and copy both switch the effect first, then mark the hash stale and rebuild the list.
 */
#include "renderer/core/EffectVariant.h"

#include "renderer/core/Effect.h"
#include "renderer/core/Pass.h"

namespace kite {
namespace renderer {

EffectVariant::EffectVariant() = default;

EffectVariant::EffectVariant(Effect* effect) { setEffect(effect); }

EffectVariant::~EffectVariant() {
    // The passes inherit from the effect's passes, so they go before the effect is released.
    _passes.clear();
    holdEffect(nullptr);
}

// Retaining the new effect before releasing the old one keeps it alive if the old one held its
// last other reference.
void EffectVariant::holdEffect(Effect* effect) {
    if (effect == _effect) return;
    if (effect != nullptr) effect->retain();
    if (_effect != nullptr) _effect->release();
    _effect = effect;
}

void EffectVariant::setEffect(Effect* effect) {
    holdEffect(effect);
    _hashStale = true;
    _passes.clear();
    if (effect == nullptr) return;
    for (Pass* parent : effect->getPasses()) {
        auto* pass = new Pass(parent->getProgramName(), parent);
        pass->autorelease();
        _passes.pushBack(pass);
    }
}

void EffectVariant::copy(const EffectVariant& other) {
    // Without this check, a self-copy would clear the very passes it is about to read.
    if (this == &other) return;
    holdEffect(other._effect);
    _hashStale = true;
    _passes.clear();
    Pass::appendCopies(other._passes, _passes);
}

}  // namespace renderer
}  // namespace kite
