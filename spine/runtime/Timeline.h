#pragma once

#include "spine/runtime/MixBlend.h"
#include "spine/runtime/MixDirection.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Event;
class Skeleton;

// Keyed values of one property over time.
class Timeline : public SpineObject {
public:
    Timeline();
    ~Timeline() override;

    // Poses the property at `time`; events between lastTime and time are added to `events`.
    virtual void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha,
                       MixBlend blend, MixDirection direction) = 0;
    virtual int getPropertyId() = 0;
};

}  // namespace spine
