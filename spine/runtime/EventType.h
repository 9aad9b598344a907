#pragma once

namespace spine {

// What happened to a track entry, as listeners hear it.
enum EventType {
    EventType_Start = 0,
    EventType_Interrupt = 1,
    EventType_End = 2,
    EventType_Complete = 3,
    EventType_Dispose = 4,
    EventType_Event = 5,
};

}  // namespace spine
