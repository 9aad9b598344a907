#include "dragonbones/runtime/armature/DragonBones.h"

#include <algorithm>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

const char* const DragonBones::VERSION = "5.6.300";

DragonBones::DragonBones(IEventDispatcher* eventManager)
    : _eventManager(eventManager), _clock(new WorldClock()) {}

DragonBones::~DragonBones() {
    returnPendingObjects();
    // Armatures still held (by script, by the game) would buffer themselves and their
    // animation states here when disposed: they forget this runtime and go back to their
    // pools directly from then on.
    for (BaseObject* object : BaseObject::getAllObjects()) {
        if (object->getClassTypeIndex() != Armature::getTypeIndex()) continue;
        auto* armature = static_cast<Armature*>(object);
        if (armature->_dragonBones == this) armature->_dragonBones = nullptr;
    }
    delete _clock;
}

void DragonBones::returnPendingObjects() {
    std::vector<EventObject*> events;
    events.swap(_events);
    for (EventObject* event : events) {
        event->returnToPool();
    }
    returnBufferedObjects();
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

void DragonBones::bufferEvent(EventObject* event) {
    if (event) {
        _events.push_back(event);
    }
}

void DragonBones::deliverEvents() {
    // Listeners may dispose or replay armatures and so queue new events: those wait for
    // the next advance, and this round's list stays as it was.
    std::vector<EventObject*> events;
    events.swap(_events);
    for (EventObject* event : events) {
        Armature* armature = event->armature;
        if (armature && armature->getArmatureData() && armature->getProxy()) {
            armature->getProxy()->dispatchDBEvent(event->type, event);
            if (event->type == EventObject::SOUND_EVENT && _eventManager) {
                _eventManager->dispatchDBEvent(event->type, event);
            }
        }
        bufferObject(event);
    }
}

void DragonBones::advanceTime(float passedTime) {
    returnBufferedObjects();
    deliverEvents();
    _clock->advanceTime(passedTime);
}

void DragonBones::render() {
    _clock->render();
}

}  // namespace dragonBones
