/*
 * Routes an event to the one listener matching its kind; unknown kinds are ignored.
 */
#include "spine/integration/TrackEntryListenerSet.h"

#include "spine/runtime/EventType.h"

namespace spine {

void TrackEntryListenerSet::dispatch(TrackEntry* entry, int kind, Event* event) const {
    const EntryListener* listener = nullptr;
    switch (kind) {
        case EventType_Start: listener = &startListener; break;
        case EventType_Interrupt: listener = &interruptListener; break;
        case EventType_End: listener = &endListener; break;
        case EventType_Complete: listener = &completeListener; break;
        case EventType_Dispose: listener = &disposeListener; break;
        // Handled apart because this listener's signature also takes the event, so the shared
        // pointer cannot refer to it.
        case EventType_Event:
            if (eventListener) eventListener(entry, event);
            return;
        default: return;
    }
    // Calling an empty std::function throws, so an unset listener is skipped.
    if (*listener) (*listener)(entry);
}

}  // namespace spine
