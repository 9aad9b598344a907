// Events, their definitions, and colours (held inside their owners, bound by address).
#include "bindings/core/ClassBinding.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/EventData.h"

namespace {

namespace kb = kite::bindings;
using kb::SpineModule;
using namespace spine;

// The channels are plain fields: any number is stored as it is (only "clamp" limits them).
template <float Color::*Channel>
float channel(Color* color) {
    // The channel is a template argument, so channel<&Color::r> and channel<&Color::a> are
    // separate plain functions that the property rows can point to.
    return color->*Channel;
}
template <float Color::*Channel>
void setChannel(Color* color, float value) {
    // Writes into the colour in place, with no rounding or limit. After setting r to 1.5, script
    // reads 1.5 back until it calls "clamp", which in Spine brings each channel into 0 to 1 and so
    // makes it 1.
    color->*Channel = value;
}

// An event's time and its data can only be read; the int, float and string values, volume and
// balance can also be set. Setting them changes this one event and not the EventData it came from.
constexpr auto kEvent = kb::bindClass<SpineModule, Event>("Event", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getFloatValue", &Event::getFloatValue),
          kb::method("getIntValue", &Event::getIntValue),
          kb::method("getStringValue", &Event::getStringValue),
          kb::method("getTime", &Event::getTime),
          kb::method("getBalance", &Event::getBalance),
          kb::method("setFloatValue", &Event::setFloatValue),
          kb::method("setIntValue", &Event::setIntValue),
          kb::method("getVolume", &Event::getVolume),
          kb::method("setBalance", &Event::setBalance),
          kb::method("getData", &Event::getData),
          kb::method("setStringValue", &Event::setStringValue),
          kb::method("setVolume", &Event::setVolume));

// Only the name lacks a setter. Spine uses these values as defaults for events, so they are kept
// apart from the values on Event.
constexpr auto kEventData = kb::bindClass<SpineModule, EventData>("EventData", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getAudioPath", &EventData::getAudioPath),
          kb::method("getIntValue", &EventData::getIntValue),
          kb::method("getStringValue", &EventData::getStringValue),
          kb::method("getFloatValue", &EventData::getFloatValue),
          kb::method("getName", &EventData::getName),
          kb::method("setFloatValue", &EventData::setFloatValue),
          kb::method("setIntValue", &EventData::setIntValue),
          kb::method("getVolume", &EventData::getVolume),
          kb::method("setBalance", &EventData::setBalance),
          kb::method("setVolume", &EventData::setVolume),
          kb::method("setStringValue", &EventData::setStringValue),
          kb::method("getBalance", &EventData::getBalance),
          kb::method("setAudioPath", &EventData::setAudioPath));

// A colour sits inside its owner, so a finalizer that deleted it would free an address in the
// middle of another object. The channels are properties, so script reads and assigns them like
// fields.
constexpr auto kColor = kb::bindClass<SpineModule, Color>("Color", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::property("r", "r", &channel<&Color::r>, &setChannel<&Color::r>),
          kb::property("g", "g", &channel<&Color::g>, &setChannel<&Color::g>),
          kb::property("b", "b", &channel<&Color::b>, &setChannel<&Color::b>),
          kb::property("a", "a", &channel<&Color::a>, &setChannel<&Color::a>),
          kb::method("clamp", &Color::clamp));

}  // namespace

// None of the three classes names a parent, so they can be registered in any order.
bool registerSpineEventClass(se::Object* ns) { return kb::registerClass<kEvent>(ns); }
bool registerSpineEventDataClass(se::Object* ns) { return kb::registerClass<kEventData>(ns); }
bool registerSpineColorClass(se::Object* ns) { return kb::registerClass<kColor>(ns); }
