#pragma once

#include <vector>

#include "dragonbones/runtime/armature/IAnimatable.h"

namespace dragonBones {

// Advances the armatures (and clocks) it holds by the time it is given, scaled by its
// own time scale. A clock can hold other clocks, but never itself, directly or through
// others: such an add is refused.
class WorldClock : public IAnimatable {
public:
    // The clock shared by everything that asks for no clock of its own.
    static WorldClock* getStaticClock();

    explicit WorldClock(float time = 0.0f) : time(time) {}
    ~WorldClock() override;
    WorldClock(const WorldClock&) = delete;
    WorldClock& operator=(const WorldClock&) = delete;

    float time = 0.0f;
    float timeScale = 1.0f;

    void advanceTime(float passedTime) override;
    // Renders every armature held, each in the order met; when those orders were not
    // ascending the armatures are sorted by it for the next frame.
    void render();
    bool contains(const IAnimatable* value) const;
    // False (with a log line) for a clock that would come to hold itself.
    bool add(IAnimatable* value);
    void remove(IAnimatable* value);
    void clear();
    WorldClock* getClock() const override { return _clock; }
    void setClock(WorldClock* value) override;

    // What an animatable's setClock does: leave the clock held in `current` for `next`.
    static void moveBetweenClocks(IAnimatable* value, WorldClock*& current, WorldClock* next);

    float getTimeScale() const { return timeScale; }
    void setTimeScale(float value) { timeScale = value; }
    const std::vector<IAnimatable*>& getAnimatables() const { return _animatebles; }

private:
    bool holdsDirectlyOrBelow(const WorldClock* clock) const;
    void compact();

    std::vector<IAnimatable*> _animatebles;  // null where one left during an advance
    WorldClock* _clock = nullptr;
    int _advancing = 0;
};

}  // namespace dragonBones
