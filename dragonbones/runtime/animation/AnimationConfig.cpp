#include "dragonbones/runtime/animation/AnimationConfig.h"

namespace dragonBones {

void AnimationConfig::copyFrom(const AnimationConfig& value) {
    pauseFadeOut = value.pauseFadeOut;
    fadeOutMode = value.fadeOutMode;
    fadeOutTime = value.fadeOutTime;
    actionEnabled = value.actionEnabled;
    additive = value.additive;
    displayControl = value.displayControl;
    pauseFadeIn = value.pauseFadeIn;
    resetToPose = value.resetToPose;
    playTimes = value.playTimes;
    layer = value.layer;
    position = value.position;
    duration = value.duration;
    timeScale = value.timeScale;
    weight = value.weight;
    fadeInTime = value.fadeInTime;
    autoFadeOutTime = value.autoFadeOutTime;
    name = value.name;
    animation = value.animation;
    group = value.group;
    boneMask = value.boneMask;
}

void AnimationConfig::clearObject() {
    pauseFadeOut = true;
    fadeOutMode = AnimationFadeOutMode::All;
    fadeOutTime = -1.0f;
    actionEnabled = true;
    additive = false;
    displayControl = true;
    pauseFadeIn = true;
    resetToPose = true;
    playTimes = -1;
    layer = 0;
    position = 0.0;
    duration = -1.0f;
    timeScale = -100.0f;
    weight = 1.0f;
    fadeInTime = -1.0f;
    autoFadeOutTime = -1.0f;
    name.clear();
    animation.clear();
    group.clear();
    boneMask.clear();
}

}  // namespace dragonBones
