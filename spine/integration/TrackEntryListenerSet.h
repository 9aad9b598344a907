#pragma once

#include <functional>

namespace spine {

class Event;
class TrackEntry;

using EntryListener = std::function<void(TrackEntry*)>;
using EntryEventListener = std::function<void(TrackEntry*, Event*)>;

// The listeners of one track entry, hung on it until it is disposed.
struct TrackEntryListenerSet {
    EntryListener startListener;
    EntryListener interruptListener;
    EntryListener endListener;
    EntryListener disposeListener;
    EntryListener completeListener;
    EntryEventListener eventListener;

    // Calls the listener of that event kind, when there is one.
    void dispatch(TrackEntry* entry, int kind, Event* event) const;
};

}  // namespace spine
