/*
 * Drives a tree of clocks and armatures: a time step enters at one clock, is scaled there and
 * passed on to the entries, nested clocks among them. The holder's list and the entry's own clock
 * pointer must agree, so add, remove and setClock call one another, and each changes its own side
 * first so that the call back finds nothing left to do. While a step runs, removal only nulls an
 * entry; the gaps are closed when the outermost step ends.
 */
#include "dragonbones/runtime/armature/WorldClock.h"

#include <algorithm>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "foundation/Log.h"

namespace dragonBones {

WorldClock* WorldClock::getStaticClock() {
    static WorldClock* const clock = new WorldClock();
    return clock;
}

WorldClock::~WorldClock() {
    clear();
    if (_clock) {
        _clock->remove(this);
    }
}

void WorldClock::advanceTime(float passedTime) {
    // A negative step or NaN, the one value unequal to itself, counts as zero, yet the entries are
    // still advanced.
    if (passedTime < 0.0f || passedTime != passedTime) {
        passedTime = 0.0f;
    }
    passedTime *= timeScale;
    time += passedTime;
    ++_advancing;
    // Entries added while advancing wait for the next advance; removed ones are skipped.
    const std::size_t count = _animatebles.size();
    // Goes by index against a count taken beforehand, since an entry may add others during its
    // advance and so make the vector reallocate.
    for (std::size_t i = 0; i < count; ++i) {
        if (IAnimatable* animatable = _animatebles[i]) {
            animatable->advanceTime(passedTime);
        }
    }
    --_advancing;
    compact();
}

void WorldClock::render() {
    unsigned int previous = 0;
    bool ascending = true;
    for (IAnimatable* animatable : _animatebles) {
        auto* armature = dynamic_cast<Armature*>(animatable);
        if (!armature) {
            continue;
        }
        armature->render();
        const unsigned int order = armature->getProxy() ? armature->getProxy()->getRenderOrder() : 0;
        ascending = ascending && order >= previous;
        previous = order;
    }
    // Sorting waits until the walk is over. Orders 0, 2, 1 are drawn as they stand this frame and
    // the list becomes 0, 1, 2; the stable sort leaves equal orders in place, and entries without
    // an armature or proxy count as 0.
    if (!ascending) {
        std::stable_sort(_animatebles.begin(), _animatebles.end(), [](IAnimatable* a, IAnimatable* b) {
            auto order = [](IAnimatable* value) {
                auto* armature = dynamic_cast<Armature*>(value);
                return armature && armature->getProxy() ? armature->getProxy()->getRenderOrder() : 0u;
            };
            return order(a) < order(b);
        });
    }
}

bool WorldClock::contains(const IAnimatable* value) const {
    return value && std::find(_animatebles.begin(), _animatebles.end(), value) != _animatebles.end();
}

bool WorldClock::holdsDirectlyOrBelow(const WorldClock* clock) const {
    for (const IAnimatable* animatable : _animatebles) {
        if (animatable == clock) {
            return true;
        }
        const auto* inner = dynamic_cast<const WorldClock*>(animatable);
        if (inner && inner->holdsDirectlyOrBelow(clock)) {
            return true;
        }
    }
    return false;
}

bool WorldClock::add(IAnimatable* value) {
    if (!value || contains(value)) {
        return value != nullptr;
    }
    if (auto* clock = dynamic_cast<WorldClock*>(value)) {
        // Holding an ancestor (or itself) would advance without end.
        bool loops = clock == this;
        // Looks upwards through the holders, while holdsDirectlyOrBelow looks down from the
        // candidate, so a cycle shows from either side.
        for (const WorldClock* above = this; above && !loops; above = above->_clock) {
            loops = above == clock;
        }
        if (loops || clock->holdsDirectlyOrBelow(this)) {
            kite::log("DragonBones: a clock can not hold itself");
            return false;
        }
    }
    _animatebles.push_back(value);
    if (value->getClock() != this) {
        WorldClock* previous = value->getClock();
        if (previous) {
            previous->remove(value);
        }
        value->setClock(this);
    }
    return true;
}

void WorldClock::remove(IAnimatable* value) {
    auto found = std::find(_animatebles.begin(), _animatebles.end(), value);
    if (!value || found == _animatebles.end()) {
        return;
    }
    *found = nullptr;
    if (value->getClock() == this) {
        value->setClock(nullptr);
    }
    compact();
}

void WorldClock::clear() {
    // Works on a copy, as remove shrinks the list being walked.
    const std::vector<IAnimatable*> held = _animatebles;
    for (IAnimatable* animatable : held) {
        remove(animatable);
    }
}

void WorldClock::setClock(WorldClock* value) {
    if (_clock == value) {
        return;
    }
    if (value && (value == this || holdsDirectlyOrBelow(value))) {
        kite::log("DragonBones: a clock can not hold itself");
        return;
    }
    moveBetweenClocks(this, _clock, value);
}

void WorldClock::moveBetweenClocks(IAnimatable* value, WorldClock*& current, WorldClock* next) {
    WorldClock* previous = current;
    // The new clock is stored before either call, so remove and add see the pointer already moved
    // and do not call setClock again.
    current = next;
    if (previous) {
        previous->remove(value);
    }
    if (next) {
        next->add(value);
    }
}

void WorldClock::compact() {
    // A nested advance keeps the count above zero, so entries do not shift under an outer loop
    // that is still going by index.
    if (_advancing == 0) {
        _animatebles.erase(std::remove(_animatebles.begin(), _animatebles.end(), nullptr), _animatebles.end());
    }
}

}  // namespace dragonBones
