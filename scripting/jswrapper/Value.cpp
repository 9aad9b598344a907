/*
 * Holds one script value as a type tag and a union, and converts between script and native forms.
 * Constructors start from a default value and hand over to assignment or a setter, which switches
 * the type first and fills the union after. A string is owned on the heap; an object is held by
 * one reference, plus one root when auto-rooting is asked for, and both are given back when the
 * value lets go of it. The conversions at the end leave the value as it is.
 */
#include "scripting/jswrapper/Value.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/RootedObject.h"

namespace se {

// Created in this order during static initialisation and destroyed in reverse at exit.
const ValueArray EmptyValueArray;
const Value Value::Null = [] {
    Value v;
    v.setNull();
    return v;
}();
const Value Value::Undefined;

namespace {
// Truncation of a double that is out of the target's range is undefined in C++; such
// values read as 0, like NaN, so no script number can make a getter misbehave.
template <typename T>
T truncateToward0(double v) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    // The upper test compares with max + 1 because a 64-bit max has no exact double: for int64_t
    // it already rounds to 2^63, adding 1 changes nothing, and >= still rejects 2^63. For int32_t,
    // 2147483647.9 truncates to 2147483647 and passes, while 2147483648 gives 0.
    if (t < static_cast<double>(std::numeric_limits<T>::lowest()) ||
        t >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
        return 0;
    }
    return static_cast<T>(t);
}
}  // namespace

// The default constructor must run first: assignment looks at the current type and pointer, which
// would otherwise be unset.
Value::Value(const Value& other) : Value() { *this = other; }

Value::Value(Value&& other) noexcept : Value() { *this = std::move(other); }

Value::Value(bool v) : Value() { setBoolean(v); }
Value::Value(int32_t v) : Value() { setInt32(v); }
Value::Value(uint32_t v) : Value() { setUint32(v); }
Value::Value(uint16_t v) : Value() { setUint16(v); }
Value::Value(uint64_t v) : Value() { setUlong(v); }
Value::Value(float v) : Value() { setFloat(v); }
Value::Value(double v) : Value() { setNumber(v); }
Value::Value(const char* v) : Value() { setString(v); }
Value::Value(const std::string& v) : Value() { setString(v); }
Value::Value(Object* object, bool autoRootUnroot) : Value() { setObject(object, autoRootUnroot); }
Value::Value(const RootedObject& object, bool autoRootUnroot) : Value() {
    setObject(object, autoRootUnroot);
}

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    reset(other._type);
    switch (_type) {
        case Type::Number: _u.number = other._u.number; break;
        case Type::Boolean: _u.boolean = other._u.boolean; break;
        case Type::String: *_u.string = *other._u.string; break;
        // Takes a reference, and a root if the source has one, so either copy can go first.
        case Type::Object: setObject(other._u.object, other._autoRootUnroot); break;
        default: _u.raw = 0; break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    reset(other._type);
    switch (_type) {
        case Type::Number: _u.number = other._u.number; break;
        case Type::Boolean: _u.boolean = other._u.boolean; break;
        case Type::String: *_u.string = std::move(*other._u.string); break;
        case Type::Object:
            // What this value still holds must go before the pointer is overwritten, or its
            // reference and root would never be given back.
            releaseObject();
            _u.object = other._u.object;
            _autoRootUnroot = other._autoRootUnroot;
            // The counts travel with the pointer: the source no longer holds them.
            other._u.object = nullptr;
            other._autoRootUnroot = false;
            break;
        default: _u.raw = 0; break;
    }
    other.reset(Type::Undefined);
    return *this;
}

void Value::releaseObject() {
    if (_u.object == nullptr) return;
    // Unrooting comes first, since decRef may drop the last reference and the object must not be
    // touched after that.
    if (_autoRootUnroot) _u.object->unroot();
    _u.object->decRef();
    _u.object = nullptr;
    _autoRootUnroot = false;
}

void Value::changeOwningType(Type type) {
    if (_type == Type::Object) {
        releaseObject();
    } else if (_type == Type::String) {
        delete _u.string;
    }
    _autoRootUnroot = false;
    // Clearing the union gives a new Object value a null pointer, which releaseObject accepts, so
    // setObject can fill it in afterwards.
    _u.raw = 0;
    if (type == Type::String) _u.string = new std::string();
    _type = type;
}

void Value::setUndefined() { reset(Type::Undefined); }
void Value::setNull() { reset(Type::Null); }

void Value::setBoolean(bool v) {
    reset(Type::Boolean);
    _u.boolean = v ? 1 : 0;
}

void Value::setInt8(int8_t v) { setNumber(static_cast<double>(v)); }
void Value::setUint8(uint8_t v) { setNumber(static_cast<double>(v)); }
void Value::setInt16(int16_t v) { setNumber(static_cast<double>(v)); }
void Value::setUint16(uint16_t v) { setNumber(static_cast<double>(v)); }
void Value::setInt32(int32_t v) { setNumber(static_cast<double>(v)); }
void Value::setUint32(uint32_t v) { setNumber(static_cast<double>(v)); }
// Numbers are stored as doubles, so integers beyond 2^53 can lose their low digits:
// 9007199254740993 is kept as 9007199254740992.
void Value::setLong(int64_t v) { setNumber(static_cast<double>(v)); }
void Value::setUlong(uint64_t v) { setNumber(static_cast<double>(v)); }
void Value::setFloat(float v) { setNumber(static_cast<double>(v)); }

void Value::setString(const char* v) {
    if (v == nullptr) {
        reset(Type::Null);
        return;
    }
    reset(Type::String);
    *_u.string = v;
}

void Value::setString(const std::string& v) {
    reset(Type::String);
    *_u.string = v;
}

void Value::setObject(Object* object, bool autoRootUnroot) {
    if (object == nullptr) {
        reset(Type::Null);
        return;
    }
    if (_type != Type::Object) reset(Type::Object);
    // With the same object the reference already held is kept, and only a change of the rooting
    // flag adds or removes a root.
    if (_u.object == object) {
        if (!_autoRootUnroot && autoRootUnroot) object->root();
        if (_autoRootUnroot && !autoRootUnroot) object->unroot();
        _autoRootUnroot = autoRootUnroot;
        return;
    }
    // Take the new object before letting go of the old one: they may share their last
    // reference through this very value.
    object->incRef();
    if (autoRootUnroot) object->root();
    releaseObject();
    _u.object = object;
    _autoRootUnroot = autoRootUnroot;
}

void Value::setObject(const RootedObject& object, bool autoRootUnroot) {
    setObject(object.get(), autoRootUnroot);
}

int32_t Value::toInt32() const { return truncateToward0<int32_t>(toNumber()); }
uint32_t Value::toUint32() const { return truncateToward0<uint32_t>(toNumber()); }
int64_t Value::toLong() const { return truncateToward0<int64_t>(toNumber()); }
uint64_t Value::toUlong() const { return truncateToward0<uint64_t>(toNumber()); }

std::string Value::toStringForce() const {
    switch (_type) {
        case Type::Undefined: return "undefined";
        case Type::Null: return "null";
        case Type::Number: {
            char buffer[50] = {0};
            // Seventeen significant digits are enough to read the same double back; 3 prints as
            // "3", but 0.1 as "0.10000000000000001".
            snprintf(buffer, sizeof(buffer), "%.17g", _u.number);
            return buffer;
        }
        case Type::Boolean: return _u.boolean != 0 ? "true" : "false";
        case Type::String: return *_u.string;
        case Type::Object: return _u.object->toString();
    }
    return "";
}

}  // namespace se
