#include "dragonbones/runtime/armature/DragonBones.h"

#include <algorithm>

#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

const char* const DragonBones::VERSION = "5.6.300";

DragonBones::DragonBones(IEventDispatcher* eventManager)
    : _eventManager(eventManager), _clock(new WorldClock()) {}

DragonBones::~DragonBones() {
    returnBufferedObjects();
    delete _clock;
}

void DragonBones::bufferObject(BaseObject* object) {
    if (object && std::find(_objects.begin(), _objects.end(), object) == _objects.end()) {
        _objects.push_back(object);
    }
}

void DragonBones::returnBufferedObjects() {
    std::vector<BaseObject*> objects;
    objects.swap(_objects);
    for (BaseObject* object : objects) {
        object->returnToPool();
    }
}

void DragonBones::advanceTime(float passedTime) {
    returnBufferedObjects();
    _clock->advanceTime(passedTime);
}

void DragonBones::render() {
    _clock->render();
}

}  // namespace dragonBones
