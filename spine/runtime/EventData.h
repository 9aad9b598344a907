/*
 * Describes an event once for the keys that refer to it. Each Event keeps a reference to one of
 * these objects and its own separate values, so changing a default here does not alter an existing
 * key.
 */
#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"

namespace spine {

// A named event with the default values its keys start from.
class EventData : public SpineObject {
public:
    explicit EventData(const String& name);

    const String& getName() const { return _name; }
    int getIntValue() const { return _intValue; }
    void setIntValue(int value) { _intValue = value; }
    float getFloatValue() const { return _floatValue; }
    void setFloatValue(float value) { _floatValue = value; }
    const String& getStringValue() const { return _stringValue; }
    void setStringValue(const String& value) { _stringValue = value; }
    const String& getAudioPath() const { return _audioPath; }
    void setAudioPath(const String& value) { _audioPath = value; }
    float getVolume() const { return _volume; }
    void setVolume(float value) { _volume = value; }
    float getBalance() const { return _balance; }
    void setBalance(float value) { _balance = value; }

private:
    // Const, so the name is fixed at construction and the class has no implicit copy assignment.
    const String _name;
    int _intValue;
    float _floatValue;
    String _stringValue;
    String _audioPath;
    float _volume;
    float _balance;
};

}  // namespace spine
