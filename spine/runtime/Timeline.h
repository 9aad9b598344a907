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
    // How an animation state applies a timeline, fixed by its class: most through apply,
    // rotations and attachments by the state's own mixing rules. Decided by class rather
    // than by property id, which a negative index can make look like another kind's.
    // Scales take the animation time in double (ScaleTimeline::applyAt).
    enum StateRule : unsigned char { StateRule_Apply, StateRule_Rotate, StateRule_Attachment, StateRule_Scale };
    // The exact classes of the commonest keys, which the animation state applies without a
    // virtual call; a class derived from one of them passes Direct_None. Position keys whose
    // curves are all linear are told apart, so they are applied without a test of the curve.
    // The order puts the rotations in the middle, where the animation state's switch tests
    // first, and linear positions where it tests next.
    enum DirectKind : unsigned char { Direct_None, Direct_Translate, Direct_Rotate, Direct_TranslateLinear };

    explicit Timeline(StateRule rule = StateRule_Apply, DirectKind direct = Direct_None);
    ~Timeline() override;

    StateRule getStateRule() const { return _stateRule; }
    DirectKind getDirectKind() const { return _directKind; }

    // Poses the property at `time`; events between lastTime and time are added to `events`.
    virtual void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha,
                       MixBlend blend, MixDirection direction) = 0;
    // apply with the animation time in double too, which the animation state keeps (`time`
    // is the float at or below it): a timeline whose keyed values move by tiny steps near a
    // key (a constraint's mix leaving 0) reads them at `exactTime`; the others at `time`.
    virtual void applyExact(Skeleton& skeleton, float lastTime, float time, double exactTime, Vector<Event*>* events,
                            float alpha, MixBlend blend, MixDirection direction);
    virtual int getPropertyId() = 0;

protected:
    void setDirectKind(DirectKind kind) { _directKind = kind; }

private:
    StateRule _stateRule;
    DirectKind _directKind;
};

}  // namespace spine
