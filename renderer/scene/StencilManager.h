#pragma once

#include "renderer/scene/StencilEffect.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kite {
namespace renderer {

class EffectBase;

// Nested masking with the stencil buffer. A mask pushes a level, draws its clear
// geometry and its shape in the clear and enter-level stages, and its content draws in
// the enabled stage where every enclosing level wrote its bit. The batches of a frame
// are drawn after the whole tree was walked, so each batch gets an effect of its own
// stencil state rather than a rewrite of the shared effect.
class StencilManager {
public:
    enum Stage : int { DISABLED = 0, CLEAR = 1, ENTER_LEVEL = 2, ENABLED = 3 };

    static constexpr int kMaxLevel = 8;
    // Stencil effects unused for this many frames are let go.
    static constexpr uint32_t kUnusedFramesKept = 60;

    static StencilManager* getInstance();

    StencilManager();
    ~StencilManager();
    StencilManager(const StencilManager&) = delete;
    StencilManager& operator=(const StencilManager&) = delete;

    // Start of a frame: no mask open.
    void reset();
    // False, with a log line, beyond 8 levels: the level is not opened and its content
    // stays clipped by the enclosing masks only.
    bool pushMask(bool inverted);
    void clear() { _stage = CLEAR; }
    void enterLevel() { _stage = ENTER_LEVEL; }
    void enableMask() { _stage = ENABLED; }
    void exitMask();

    // The effect a batch closed now draws with: the effect itself when no stencil state
    // applies to it, else a stencil effect over it holding the current state.
    EffectBase* handleEffect(EffectBase* effect);

    Stage getStage() const { return _stage; }
    size_t getDepth() const { return _maskStack.size(); }
    // The words of the current stage and depth; false when no mask is open or stage 0.
    bool currentState(StencilState* state) const;
    // Counts the frames (each reset starts one).
    uint32_t getFrame() const { return _frame; }
    size_t getCachedEffectCount() const { return _effects.size(); }

private:
    struct Key {
        const EffectBase* effect;
        uint32_t signature;
        bool operator==(const Key& other) const { return effect == other.effect && signature == other.signature; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Cached {
        StencilEffect* effect = nullptr;
        uint32_t lastUsedFrame = 0;
    };

    uint32_t signature() const;
    static bool hasStencilTestOn(const EffectBase* effect);
    StencilEffect* effectFor(EffectBase* effect);
    void dropUnusedEffects();

    std::vector<bool> _maskStack;
    Stage _stage = DISABLED;
    uint32_t _frame = 0;
    std::unordered_map<Key, Cached, KeyHash> _effects;
};

}  // namespace renderer
}  // namespace kite
