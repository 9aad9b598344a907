#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Animation;
class SkeletonData;

// Mix durations between pairs of animations, with a default for the pairs not set.
class AnimationStateData : public SpineObject {
public:
    explicit AnimationStateData(SkeletonData* skeletonData);

    SkeletonData* getSkeletonData() { return _skeletonData; }
    float getDefaultMix() const { return _defaultMix; }
    void setDefaultMix(float value) { _defaultMix = value; }

    // Names that are not animations of the skeleton data are ignored.
    void setMix(const String& fromName, const String& toName, float duration);
    void setMix(Animation* from, Animation* to, float duration);
    float getMix(Animation* from, Animation* to);

private:
    struct Mix {
        Animation* from;
        Animation* to;
        float duration;
        bool operator==(const Mix& other) const { return from == other.from && to == other.to; }
    };

    SkeletonData* _skeletonData;
    float _defaultMix;
    Vector<Mix> _mixes;
};

}  // namespace spine
