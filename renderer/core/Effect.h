#pragma once

#include "foundation/RefVector.h"
#include "renderer/core/EffectBase.h"

#include <cstdint>

namespace kite {
namespace renderer {

class Technique;

// The shared material as script makes it: techniques, one of them current; its passes
// are the current technique's.
class Effect final : public EffectBase {
public:
    Effect();
    ~Effect() override;

    // The passes of the current technique; an empty list without one.
    Vector<Pass>& getPasses() override;
    const Vector<Pass>& getPasses() const override;

    // Replaces the techniques; the first becomes current.
    void init(const Vector<Technique>& techniques);
    // Out-of-range indices change nothing.
    void switchTechnique(int index);
    void clear();
    // Appends deep copies of other's techniques; the first technique becomes current.
    void copy(const Effect& other);

    const Vector<Technique>& getTechniques() const { return _techniques; }
    Technique* getCurrentTechnique() const { return _currentTechnique; }

private:
    Vector<Technique> _techniques;
    Technique* _currentTechnique = nullptr;
    Vector<Pass> _noPasses;
};

}  // namespace renderer
}  // namespace kite
