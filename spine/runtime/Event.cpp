/*
 * Builds one event key with zero values, volume 1 and balance 0.
 */
#include "spine/runtime/Event.h"

#include "spine/runtime/EventData.h"

namespace spine {

Event::Event(float time, const EventData& data)
    : _data(data), _time(time), _intValue(0), _floatValue(0), _volume(1), _balance(0) {}

}  // namespace spine
