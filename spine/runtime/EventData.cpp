/*
 * Sets up a named event with zero values, volume 1 and balance 0.
 */
#include "spine/runtime/EventData.h"

namespace spine {

EventData::EventData(const String& name) : _name(name), _intValue(0), _floatValue(0), _volume(1), _balance(0) {}

}  // namespace spine
