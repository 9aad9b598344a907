#pragma once

#include "spine/runtime/EventType.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/Vector.h"

namespace spine {

class AnimationState;
class Event;
class TrackEntry;

// What an animation state reports, held until the end of the operation that caused it so
// listeners never run in the middle of a state change.
class EventQueue : public SpineObject {
public:
    explicit EventQueue(AnimationState& state);

    void start(TrackEntry* entry);
    void interrupt(TrackEntry* entry);
    void end(TrackEntry* entry);
    void dispose(TrackEntry* entry);
    void complete(TrackEntry* entry);
    void event(TrackEntry* entry, Event* event);

    // Each queued report to the entry's listener, then the state's; an end is always followed
    // by the entry's dispose, after which the entry returns to the pool.
    void drain();
    void clear() { _items.clear(); }
    // Adds to `out` the entries that ended or were disposed and wait for the drain to go
    // back to the pool, each once.
    void collectRetiring(Vector<TrackEntry*>& out) const;
    bool isDrainDisabled() const { return _drainDisabled; }
    bool isDraining() const { return _draining; }
    void setDrainDisabled(bool value) { _drainDisabled = value; }

private:
    struct Item {
        EventType type;
        TrackEntry* entry;
        Event* event;
        bool operator==(const Item& other) const { return type == other.type && entry == other.entry && event == other.event; }
    };

    void dispatch(EventType type, TrackEntry* entry, Event* event);

    AnimationState& _state;
    Vector<Item> _items;
    bool _drainDisabled;
    bool _draining;
};

}  // namespace spine
