/*
 * Applies one pass operation to a single pass or to the whole list that the derived class returns
 * from getPasses. The setters go through forPasses and the getters through findInPasses, so both
 * share one index check and one form of log message. define and both setProperty overloads also
 * raise _dirty, but only after an accepted index; the state setters for cull mode, blend, stencil
 * and depth leave the flag alone.
 */
#include "renderer/core/EffectBase.h"

#include "renderer/core/Pass.h"
#include "renderer/gfx/RendererLog.h"

namespace kite {
namespace renderer {

namespace {
// With three passes, -1, 0, 1 and 2 are accepted, while 3 and -2 are not. -1 is valid even for an
// empty list, where it simply reaches no pass.
bool isValidIndex(int passIdx, size_t count) { return passIdx == -1 || (passIdx >= 0 && size_t(passIdx) < count); }
}  // namespace

EffectBase::~EffectBase() = default;

// The result says whether the index was accepted, not whether a pass was touched: -1 on an empty
// list runs nothing and still returns true. The index check must come first, because the cast to
// size_t below would turn a negative index into a huge one.
template <typename Operation>
bool EffectBase::forPasses(int passIdx, int messageLine, const char* operationName, Operation operation) {
    Vector<Pass>& passes = getPasses();
    if (!isValidIndex(passIdx, passes.size())) {
        rendererLog('D', messageLine, "EffectBase::%s error passIdx [%d]", operationName, passIdx);
        return false;
    }
    if (passIdx != -1) {
        operation(passes.at(static_cast<size_t>(passIdx)));
        return true;
    }
    for (Pass* pass : passes) operation(pass);
    return true;
}

// The return type is whatever pointer the lookup yields; the call inside decltype is never
// executed, so its null pass is harmless. With -1, passes that answer null are skipped and list
// order decides between several answers. A null result can therefore mean a bad index, an empty
// list or a name no pass knows.
template <typename Lookup>
auto EffectBase::findInPasses(int passIdx, int messageLine, const char* operationName, Lookup lookup) const
    -> decltype(lookup(static_cast<const Pass*>(nullptr))) {
    const Vector<Pass>& passes = getPasses();
    if (!isValidIndex(passIdx, passes.size())) {
        rendererLog('D', messageLine, "EffectBase::%s error passIdx [%d]", operationName, passIdx);
        return nullptr;
    }
    if (passIdx != -1) return lookup(passes.at(static_cast<size_t>(passIdx)));
    for (const Pass* pass : passes) {
        if (auto found = lookup(pass)) return found;
    }
    return nullptr;
}

const Value* EffectBase::getDefine(const std::string& name, int passIdx) const {
    return findInPasses(passIdx, 43, "getDefine", [&](const Pass* pass) { return pass->getDefine(name); });
}

void EffectBase::define(const std::string& name, const Value& value, int passIdx) {
    if (forPasses(passIdx, 66, "define", [&](Pass* pass) { pass->define(name, value); })) _dirty = true;
}

const Technique::Parameter* EffectBase::getProperty(const std::string& name, int passIdx) const {
    return findInPasses(passIdx, 86, "getProperty", [&](const Pass* pass) { return pass->getProperty(name); });
}

void EffectBase::setProperty(const std::string& name, const Technique::Parameter& value, int passIdx) {
    if (forPasses(passIdx, 109, "setProperty", [&](Pass* pass) { pass->setProperty(name, value); })) _dirty = true;
}

void EffectBase::setProperty(const std::string& name, Texture2D* texture, int passIdx) {
    if (forPasses(passIdx, 129, "setProperty", [&](Pass* pass) { pass->setProperty(name, texture); })) _dirty = true;
}

void EffectBase::setCullMode(int32_t mode, int passIdx) {
    forPasses(passIdx, 149, "setCullMode", [&](Pass* pass) { pass->setCullMode(mode); });
}

void EffectBase::setBlend(bool enabled, int32_t eq, int32_t src, int32_t dst, int32_t eqAlpha, int32_t srcAlpha,
                          int32_t dstAlpha, uint32_t color, int passIdx) {
    forPasses(passIdx, 167, "setBlend",
              [&](Pass* pass) { pass->setBlend(enabled, eq, src, dst, eqAlpha, srcAlpha, dstAlpha, color); });
}

void EffectBase::setStencilTest(int32_t value, int passIdx) {
    forPasses(passIdx, 185, "setStencilTest", [&](Pass* pass) { pass->setStencilTest(value); });
}

void EffectBase::setStencil(int32_t func, int32_t ref, int32_t mask, int32_t failOp, int32_t zFailOp,
                            int32_t zPassOp, int32_t writeMask, int passIdx) {
    // Front and back are separate state in a pass, so both calls need the same arguments to keep
    // the faces alike.
    forPasses(passIdx, 203, "setStencil", [&](Pass* pass) {
        pass->setStencilFront(func, ref, mask, failOp, zFailOp, zPassOp, writeMask);
        pass->setStencilBack(func, ref, mask, failOp, zFailOp, zPassOp, writeMask);
    });
}

void EffectBase::setDepth(bool test, bool write, int32_t func, int passIdx) {
    forPasses(passIdx, 222, "setDepth", [&](Pass* pass) { pass->setDepth(test, write, func); });
}

}  // namespace renderer
}  // namespace kite
