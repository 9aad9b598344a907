#pragma once

#include "foundation/RefVector.h"
#include "renderer/core/EffectBase.h"

#include <cstdint>

namespace kite {
namespace renderer {

// The stencil words one batch draws with, on both faces.
struct StencilState {
    int32_t func = 0;
    int32_t ref = 0;
    int32_t mask = 0;
    int32_t failOp = 0;
    int32_t zFailOp = 0;
    int32_t zPassOp = 0;
    int32_t writeMask = 0;
};

// An effect as one batch draws it under a mask: one pass per pass of the source effect,
// inheriting everything from it and setting only the stencil words. Batches inside and
// outside a mask, or at two depths, share the source effect but each keeps its own
// stencil state until the renderer has drawn it.
class StencilEffect final : public EffectBase {
public:
    explicit StencilEffect(EffectBase* source);
    ~StencilEffect() override;

    Vector<Pass>& getPasses() override { return _passes; }
    const Vector<Pass>& getPasses() const override { return _passes; }
    EffectBase* getSource() const { return _source; }

    // Follows the source's current passes (its technique may have changed) and sets the
    // stencil words; null state turns the stencil test off.
    void apply(const StencilState* state);

private:
    bool followsSource() const;
    void rebuild();

    EffectBase* _source;
    Vector<Pass> _passes;
};

}  // namespace renderer
}  // namespace kite
