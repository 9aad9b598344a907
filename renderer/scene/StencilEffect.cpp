/*
 * Wraps a source effect in passes of its own, each created with a source pass as parent, so that
 * stencil words set here leave the source's passes alone. The source is retained for the wrapper's
 * whole life. Before writing, apply compares the parents with the source's current passes and
 * rebuilds the list if they differ.
 */
#include "renderer/scene/StencilEffect.h"

#include "renderer/core/Pass.h"

namespace kite {
namespace renderer {

StencilEffect::StencilEffect(EffectBase* source) : _source(source) {
    if (_source != nullptr) _source->retain();
    rebuild();
}

StencilEffect::~StencilEffect() {
    _passes.clear();
    if (_source != nullptr) _source->release();
}

bool StencilEffect::followsSource() const {
    const Vector<Pass>& sourcePasses = _source->getPasses();
    if (sourcePasses.size() != _passes.size()) return false;
    for (size_t i = 0; i < _passes.size(); ++i) {
        if (_passes.at(i)->getParent() != sourcePasses.at(i)) return false;
    }
    return true;
}

void StencilEffect::rebuild() {
    _passes.clear();
    if (_source == nullptr) return;
    for (Pass* sourcePass : _source->getPasses()) {
        auto* pass = new Pass(sourcePass->getProgramName(), sourcePass);
        _passes.pushBack(pass);
        pass->release();
    }
}

void StencilEffect::apply(const StencilState* state) {
    if (_source != nullptr && !followsSource()) rebuild();
    for (Pass* pass : _passes) {
        if (state == nullptr) {
            // An explicit 0 is needed: a state left unset here would be taken from the parent
            // pass, which may have the test on.
            pass->setStencilTest(0);
            continue;
        }
        pass->setStencilFront(state->func, state->ref, state->mask, state->failOp, state->zFailOp, state->zPassOp,
                              state->writeMask);
        pass->setStencilBack(state->func, state->ref, state->mask, state->failOp, state->zFailOp, state->zPassOp,
                             state->writeMask);
    }
}

}  // namespace renderer
}  // namespace kite
