/*
 * Holds the payload of one event key: a fixed time, a reference to the event's shared EventData,
 * and values of its own that the setters can change without touching that data.
 */
#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"

namespace spine {

class EventData;

// One key of an event timeline: the event's values at that time.
class Event : public SpineObject {
public:
    Event(float time, const EventData& data);

    const EventData& getData() const { return _data; }
    float getTime() const { return _time; }
    int getIntValue() const { return _intValue; }
    void setIntValue(int value) { _intValue = value; }
    float getFloatValue() const { return _floatValue; }
    void setFloatValue(float value) { _floatValue = value; }
    const String& getStringValue() const { return _stringValue; }
    void setStringValue(const String& value) { _stringValue = value; }
    float getVolume() const { return _volume; }
    void setVolume(float value) { _volume = value; }
    float getBalance() const { return _balance; }
    void setBalance(float value) { _balance = value; }

private:
    // Held by reference, so the EventData must outlive this event.
    const EventData& _data;
    // EventTimeline::setFrame copies this into its frame array; being const, it cannot drift from
    // that copy.
    const float _time;
    int _intValue;
    float _floatValue;
    String _stringValue;
    float _volume;
    float _balance;
};

}  // namespace spine
