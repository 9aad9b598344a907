#pragma once

#include <vector>

namespace dragonBones {

class BaseObject;
class IEventDispatcher;

// The process-wide runtime instance: it hands objects that were disposed during an
// advance back to their pools at the start of the next one, and owns the event manager.
class DragonBones {
public:
    static const char* const VERSION;

    explicit DragonBones(IEventDispatcher* eventManager);
    ~DragonBones();
    DragonBones(const DragonBones&) = delete;
    DragonBones& operator=(const DragonBones&) = delete;

    void advanceTime(float passedTime);
    void bufferObject(BaseObject* object);
    IEventDispatcher* getEventManager() const { return _eventManager; }

private:
    void returnBufferedObjects();

    std::vector<BaseObject*> _objects;
    IEventDispatcher* _eventManager = nullptr;
};

}  // namespace dragonBones
