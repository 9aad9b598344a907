#pragma once

#include <functional>
#include <string>

namespace dragonBones {

class EventObject;

class IEventDispatcher {
public:
    virtual ~IEventDispatcher() = default;
    virtual bool hasDBEventListener(const std::string& type) const = 0;
    virtual void dispatchDBEvent(const std::string& type, EventObject* value) = 0;
    virtual void addDBEventListener(const std::string& type, const std::function<void(EventObject*)>& listener) = 0;
    virtual void removeDBEventListener(const std::string& type, const std::function<void(EventObject*)>& listener) = 0;
};

}  // namespace dragonBones
