/*
 * Queues what happens to track entries and later reports it to listeners in the order it was
 * queued. The small methods each append an item; drain walks the list, calls the listeners and
 * hands finished entries back to the animation state.
 */
#include "spine/runtime/EventQueue.h"

#include "spine/runtime/AnimationState.h"
#include "spine/runtime/TrackEntry.h"

namespace spine {

EventQueue::EventQueue(AnimationState& state) : _state(state), _drainDisabled(false), _draining(false) {}

void EventQueue::start(TrackEntry* entry) {
    _items.add(Item{EventType_Start, entry, nullptr});
    _state.markAnimationsChanged();
}

void EventQueue::interrupt(TrackEntry* entry) { _items.add(Item{EventType_Interrupt, entry, nullptr}); }

void EventQueue::end(TrackEntry* entry) {
    _items.add(Item{EventType_End, entry, nullptr});
    _state.markAnimationsChanged();
}

void EventQueue::dispose(TrackEntry* entry) { _items.add(Item{EventType_Dispose, entry, nullptr}); }

void EventQueue::complete(TrackEntry* entry) { _items.add(Item{EventType_Complete, entry, nullptr}); }

void EventQueue::event(TrackEntry* entry, Event* event) { _items.add(Item{EventType_Event, entry, event}); }

void EventQueue::dispatch(EventType type, TrackEntry* entry, Event* event) {
    // The entry's own listener hears a report before the state's listener does.
    if (entry->_listener) entry->_listener(&_state, type, entry, event);
    if (_state.getListener()) _state.getListener()(&_state, type, entry, event);
}

void EventQueue::collectRetiring(Vector<TrackEntry*>& out) const {
    for (size_t i = 0; i < _items.size(); ++i) {
        const Item& item = _items[i];
        // An entry can have both an end and a dispose queued, hence the check for duplicates.
        if ((item.type == EventType_End || item.type == EventType_Dispose) && !out.contains(item.entry)) {
            out.add(item.entry);
        }
    }
}

void EventQueue::drain() {
    // A drain called from a listener returns here; the outer loop reaches whatever that listener
    // queued.
    if (_draining || _drainDisabled) return;
    _draining = true;
    // Listeners may queue more (setting an animation from a listener): the loop sees them.
    for (size_t i = 0; i < _items.size(); ++i) {
        // Copied, because a listener that queues more items may make the vector move its storage.
        Item item = _items[i];
        dispatch(item.type, item.entry, item.event);
        if (item.type == EventType_End || item.type == EventType_Dispose) {
            // The dispose report must come before the entry goes back to the pool, while listeners
            // can still read it.
            if (item.type == EventType_End) dispatch(EventType_Dispose, item.entry, nullptr);
            _state.returnToPool(item.entry);
        }
    }
    _items.clear();
    _draining = false;
}

}  // namespace spine
