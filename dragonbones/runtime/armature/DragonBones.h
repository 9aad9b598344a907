#pragma once

#include <vector>

namespace dragonBones {

class BaseObject;
class EventObject;
class IEventDispatcher;
class WorldClock;

// The process-wide runtime instance: it hands objects that were disposed during an
// advance back to their pools at the start of the next one, owns the world clock and
// keeps the event manager.
class DragonBones {
public:
    static const char* const VERSION;

    explicit DragonBones(IEventDispatcher* eventManager);
    ~DragonBones();
    DragonBones(const DragonBones&) = delete;
    DragonBones& operator=(const DragonBones&) = delete;

    // Returns what the last advance disposed, then advances the clock.
    void advanceTime(float passedTime);
    // Every armature of the clock renders, in render order.
    void render();
    void bufferObject(BaseObject* object);
    // Queued until the next advance, which delivers it to its armature's proxy.
    void bufferEvent(EventObject* event);
    // Returns the queued events and what waits to be returned now, as the destructor
    // would: a teardown that returns every live object itself calls this first, or the
    // destructor would return those objects a second time.
    void returnPendingObjects();
    IEventDispatcher* getEventManager() const { return _eventManager; }
    WorldClock* getClock() const { return _clock; }

private:
    void returnBufferedObjects();
    void deliverEvents();

    std::vector<BaseObject*> _objects;
    std::vector<EventObject*> _events;
    IEventDispatcher* _eventManager = nullptr;
    WorldClock* _clock = nullptr;
};

}  // namespace dragonBones
