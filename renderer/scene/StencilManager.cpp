/*
 * Turns the stack of open masks and the current stage into stencil words, and hands each batch an
 * effect that carries them. A mask runs through pushMask, clear, enterLevel, enableMask and
 * exitMask in that order, and handleEffect uses the stage and depth that hold when it is called.
 * Copies are cached by source effect and state signature, so batches in the same state share one.
 * Each reset starts a new frame and releases copies that have gone unused too long.
 */
#include "renderer/scene/StencilManager.h"

#include "foundation/Log.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/Pass.h"

#include <functional>

namespace kite {
namespace renderer {

namespace {
// The clear and enter stages compare with this so that every fragment fails: the fail operation
// edits the stencil and no colour is drawn.
constexpr int32_t kNever = 512;
constexpr int32_t kEqual = 514;
constexpr int32_t kZero = 0;
constexpr int32_t kKeep = 7680;
constexpr int32_t kReplace = 7681;
}  // namespace

StencilManager* StencilManager::getInstance() {
    static StencilManager* instance = new StencilManager();
    return instance;
}

StencilManager::StencilManager() { _maskStack.reserve(kMaxLevel); }

StencilManager::~StencilManager() {
    for (auto& entry : _effects) entry.second.effect->release();
}

size_t StencilManager::KeyHash::operator()(const Key& key) const {
    return std::hash<const void*>()(key.effect) ^ (static_cast<size_t>(key.signature) * 0x9E3779B97F4A7C15ull);
}

void StencilManager::reset() {
    _maskStack.clear();
    _stage = DISABLED;
    ++_frame;
    dropUnusedEffects();
}

bool StencilManager::pushMask(bool inverted) {
    if (_maskStack.size() + 1 > static_cast<size_t>(kMaxLevel)) {
        kite::log("StencilManager:pushMask _maxLevel:%d is out of range", kMaxLevel);
        return false;
    }
    _maskStack.push_back(inverted);
    return true;
}

void StencilManager::exitMask() {
    if (_maskStack.empty()) {
        kite::log("StencilManager:exitMask _maskStack:%zu size is 0", static_cast<size_t>(0));
    } else {
        _maskStack.pop_back();
    }
    // Leaving an inner mask goes back to ENABLED, so the rest of the outer mask's content is still
    // clipped.
    _stage = _maskStack.empty() ? DISABLED : ENABLED;
}

bool StencilManager::currentState(StencilState* state) const {
    if (_stage == DISABLED || _maskStack.empty()) return false;
    const int n = static_cast<int>(_maskStack.size());
    const bool top = _maskStack.back();
    // Level n owns bit n - 1. With three masks open writeMask is 4 and all is 7, so content draws
    // where the low three bits are all set.
    const int32_t writeMask = (1 << (n - 1)) & 0xFF;
    if (_stage == ENABLED) {
        const int32_t all = (1 << n) - 1;
        *state = StencilState{kEqual, all, all, kKeep, kKeep, kKeep, writeMask};
        return true;
    }
    // Clear resets the level's bit (sets it for an inverted mask) where the clear geometry
    // lies; entering the level writes the opposite value under the mask shape.
    const bool replace = _stage == CLEAR ? top : !top;
    *state = StencilState{kNever, writeMask, writeMask, replace ? kReplace : kZero, kKeep, kKeep, writeMask};
    return true;
}

uint32_t StencilManager::signature() const {
    if (_stage == DISABLED || _maskStack.empty()) return 0;
    const uint32_t top = _maskStack.back() ? 1u : 0u;
    // Stage sits in the low four bits, depth from bit 4, the top mask's inversion at bit 12:
    // ENABLED at depth 2, not inverted, gives 3 + 32 = 35.
    return static_cast<uint32_t>(_stage) | static_cast<uint32_t>(_maskStack.size()) << 4 | top << 12;
}

bool StencilManager::hasStencilTestOn(const EffectBase* effect) {
    for (const Pass* pass : effect->getPasses()) {
        // The nearest pass in the parent chain that sets the state decides; ancestors beyond it
        // are not asked.
        for (const Pass* p = pass; p != nullptr; p = p->getParent()) {
            if (!p->isStateSet(Pass::STENCIL_TEST)) continue;
            if (p->getState(Pass::STENCIL_TEST) != 0) return true;
            break;
        }
    }
    return false;
}

EffectBase* StencilManager::handleEffect(EffectBase* effect) {
    if (effect == nullptr) return nullptr;
    StencilState state;
    if (!currentState(&state)) {
        // Outside masks only an effect that asks for a stencil test itself needs a
        // copy with the test off.
        if (_stage == DISABLED && hasStencilTestOn(effect)) {
            StencilEffect* off = effectFor(effect);
            off->apply(nullptr);
            return off;
        }
        return effect;
    }
    StencilEffect* masked = effectFor(effect);
    masked->apply(&state);
    return masked;
}

StencilEffect* StencilManager::effectFor(EffectBase* effect) {
    // The cached copy retains its source, so the address in the key cannot pass to another effect
    // while the entry lives.
    Cached& cached = _effects[Key{effect, signature()}];
    if (cached.effect == nullptr) cached.effect = new StencilEffect(effect);
    cached.lastUsedFrame = _frame;
    return cached.effect;
}

void StencilManager::dropUnusedEffects() {
    for (auto it = _effects.begin(); it != _effects.end();) {
        // Unsigned subtraction keeps the age right when _frame wraps. An effect last used in frame
        // 10 survives the reset to frame 70 and goes at 71.
        if (_frame - it->second.lastUsedFrame > kUnusedFramesKept) {
            it->second.effect->release();
            it = _effects.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace renderer
}  // namespace kite
