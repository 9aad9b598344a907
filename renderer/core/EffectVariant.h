#pragma once

#include "foundation/RefVector.h"
#include "renderer/core/EffectBase.h"

namespace kite {
namespace renderer {

class Effect;

// A light per-drawable copy of an effect: its own passes inherit from the effect's
// current passes, so one drawable can override a define, property or state word without
// touching the shared material. The variant keeps its effect alive.
class EffectVariant final : public EffectBase {
public:
    EffectVariant();
    explicit EffectVariant(Effect* effect);
    ~EffectVariant() override;

    Vector<Pass>& getPasses() override { return _passes; }
    const Vector<Pass>& getPasses() const override { return _passes; }

    // New empty passes, one per pass of the effect's current list, each inheriting from it.
    void setEffect(Effect* effect);
    // Copies of other's passes, still inheriting from the effect's passes.
    void copy(const EffectVariant& other);

    // The script side computes the hash from the variant's state; the batcher compares it.
    void updateHash(double hash) { _hash = hash; }
    double getHash() const { return _hash; }
    bool isHashStale() const { return _hashStale; }
    Effect* getEffect() const { return _effect; }

private:
    void holdEffect(Effect* effect);

    double _hash = 0;
    bool _hashStale = false;
    Effect* _effect = nullptr;
    Vector<Pass> _passes;
};

}  // namespace renderer
}  // namespace kite
