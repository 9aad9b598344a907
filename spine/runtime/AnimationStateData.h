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
    double getDefaultMix() const { return _defaultMix; }
    void setDefaultMix(double value) { _defaultMix = value; }

    // Names that are not animations of the skeleton data are ignored.
    void setMix(const String& fromName, const String& toName, double duration);
    void setMix(Animation* from, Animation* to, double duration);
    double getMix(Animation* from, Animation* to);

private:
    struct Mix {
        Animation* from;
        Animation* to;
        double duration;
        bool operator==(const Mix& other) const { return from == other.from && to == other.to; }
    };

    SkeletonData* _skeletonData;
    double _defaultMix;
    Vector<Mix> _mixes;
};

}  // namespace spine
