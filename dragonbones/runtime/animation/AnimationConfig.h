#pragma once

#include <string>
#include <vector>

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

// How other states fade out when a new one fades in.
enum class AnimationFadeOutMode { None = 0, SameLayer = 1, SameGroup = 2, SameLayerAndGroup = 3, All = 4, Single = 5 };

// Everything one play request asks for; the animation reuses one of these for its
// shorthand calls.
class AnimationConfig : public BaseObject {
    DRAGONBONES_POOLED_CLASS(AnimationConfig)

public:
    AnimationConfig() { clearObject(); }
    ~AnimationConfig() override { clearObject(); }

    bool pauseFadeOut = true;
    AnimationFadeOutMode fadeOutMode = AnimationFadeOutMode::All;
    float fadeOutTime = -1.0f;
    bool actionEnabled = true;
    bool additive = false;
    bool displayControl = true;
    bool pauseFadeIn = true;
    bool resetToPose = true;
    int playTimes = -1;      // -1: the animation's own
    int layer = 0;
    // Seconds; a double, so a seek the script gives in full precision lands on the frame it names.
    double position = 0.0;
    float duration = -1.0f;  // -1: the animation's own
    float timeScale = -100.0f;  // -100: the animation's own
    float weight = 1.0f;
    float fadeInTime = -1.0f;   // -1: the animation's own
    float autoFadeOutTime = -1.0f;
    std::string name;
    std::string animation;
    std::string group;
    std::vector<std::string> boneMask;

    void clear() { clearObject(); }
    void copyFrom(const AnimationConfig& value);

protected:
    void clearObject() override;
};

}  // namespace dragonBones
