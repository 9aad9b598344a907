/*
 * Implements a tagged variant in which _type tells which member of the _field union is live.
 * Scalars are written through setScalar, while strings and containers are heap objects made by
 * reset or a constructor and deleted by clear. Copy assignment builds a separate copy when the
 * source could sit inside the destination, then hands it to move assignment, which takes over the
 * payload. A payload type is recorded only after its allocation has succeeded, so code that
 * switches on _type can dereference the matching pointer.
 */
#include "foundation/Value.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kite {

// Static objects in other source files cannot count on these being constructed before their own
// initialisers run.
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

namespace {

// Given to maps that reset creates; copied and moved maps take over the factor of their source.
constexpr float kMapLoadFactor = 1.0f;

// The engine's decimal reading of texts: at most 255 characters are considered, and
// digits more than 7 places after the point are dropped before atof sees them.
double parseEngineDecimal(const char* text) {
    if (text == nullptr) return 0.0;
    constexpr size_t kWorkSize = 256;
    // The last dot position whose cut still falls inside the buffer: 247 + 8 = 255, the final
    // index.
    constexpr size_t kLastCuttableDot = 247;
    constexpr size_t kKeptAfterDot = 8;
    char work[kWorkSize];
    // strncpy writes no terminator when the text fills the whole count, so the last byte is set
    // separately.
    strncpy(work, text, kWorkSize - 1);
    work[kWorkSize - 1] = '\0';
    const char* dot = strchr(work, '.');
    if (dot != nullptr && static_cast<size_t>(dot - work) <= kLastCuttableDot) {
        // Keeps the point and seven digits: in 1.123456789 the dot is at index 1, the terminator
        // goes to index 9, and atof reads 1.1234567. An exponent beyond the cut is lost with the
        // digits. In a shorter text the write falls into the zero padding left by strncpy.
        work[(dot - work) + kKeptAfterDot] = '\0';
    }
    return atof(work);
}

// A float-to-integer cast outside the target range is undefined behaviour, and plist
// or configuration numbers come from files, so the truncation is bounded first.
int64_t truncateToInt64(double v) {
    // NaN fails both ordered comparisons below and would reach the cast.
    if (std::isnan(v)) return 0;
    // The bound is 2 to the power 63, the first double past the range, because INT64_MAX has no
    // exact double.
    if (v >= 9.2233720368547758e18) return INT64_MAX;
    if (v <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Clamps instead of wrapping: 3e9 becomes 2147483647, and NaN becomes 0 through truncateToInt64.
int truncateToInt(double v) {
    int64_t truncated = truncateToInt64(v);
    if (truncated > INT32_MAX) return INT32_MAX;
    if (truncated < INT32_MIN) return INT32_MIN;
    return static_cast<int>(truncated);
}

std::string formatGeneral(double v, int precision) {
    char text[64];
    snprintf(text, sizeof(text), "%.*g", precision, v);
    return text;
}

// A null result makes the calling constructor leave its value Null. The load factor is set
// explicitly so that the copy has the same one as the source.
template <typename Map>
Map* newMap(const Map& source) {
    Map* copy = new (std::nothrow) Map(source);
    if (copy != nullptr) copy->max_load_factor(source.max_load_factor());
    return copy;
}

// Map&& is a forwarding reference here. For an lvalue, Map would deduce to a reference type and
// Map* would be ill-formed, so such calls go to the copying overload above.
template <typename Map>
Map* newMap(Map&& source) {
    // Read before the move, because the state of a moved-from map is unspecified.
    float loadFactor = source.max_load_factor();
    Map* moved = new (std::nothrow) Map(std::move(source));
    if (moved != nullptr) moved->max_load_factor(loadFactor);
    return moved;
}

// Keys are unique, so equal sizes plus a match for each left entry prove equality whatever the
// iteration order. Comparing the entries calls Value's own operator==, which makes nested
// containers compare deeply.
template <typename Map>
bool mapsEqual(const Map& left, const Map& right) {
    if (left.size() != right.size()) return false;
    for (const auto& entry : left) {
        auto found = right.find(entry.first);
        if (found == right.end() || !(found->second == entry.second)) return false;
    }
    return true;
}

}  // namespace

Value::Value() : _type(Type::NONE) { memset(&_field, 0, sizeof(_field)); }

// Delegating to Value() first gives setScalar a defined _type to compare and, if needed, clear.
Value::Value(unsigned char v) : Value() { setScalar(Type::BYTE, &Field::byteVal, v); }
Value::Value(int v) : Value() { setScalar(Type::INTEGER, &Field::intVal, v); }
Value::Value(unsigned int v) : Value() { setScalar(Type::UNSIGNED, &Field::unsignedVal, v); }
Value::Value(float v) : Value() { setScalar(Type::FLOAT, &Field::floatVal, v); }
Value::Value(double v) : Value() { setScalar(Type::DOUBLE, &Field::doubleVal, v); }
Value::Value(bool v) : Value() { setScalar(Type::BOOLEAN, &Field::boolVal, v); }

Value::Value(const char* v) : Value() { *this = v; }
Value::Value(const std::string& v) : Value() { *this = v; }

Value::Value(const ValueVector& v) : Value() {
    _field.vectorVal = new (std::nothrow) ValueVector(v);
    if (_field.vectorVal != nullptr) _type = Type::VECTOR;
}

Value::Value(ValueVector&& v) : Value() {
    _field.vectorVal = new (std::nothrow) ValueVector(std::move(v));
    if (_field.vectorVal != nullptr) _type = Type::VECTOR;
}

Value::Value(const ValueMap& v) : Value() {
    _field.mapVal = newMap(v);
    if (_field.mapVal != nullptr) _type = Type::MAP;
}

Value::Value(ValueMap&& v) : Value() {
    _field.mapVal = newMap(std::move(v));
    if (_field.mapVal != nullptr) _type = Type::MAP;
}

Value::Value(const ValueMapIntKey& v) : Value() {
    _field.intKeyMapVal = newMap(v);
    if (_field.intKeyMapVal != nullptr) _type = Type::INT_KEY_MAP;
}

Value::Value(ValueMapIntKey&& v) : Value() {
    _field.intKeyMapVal = newMap(std::move(v));
    if (_field.intKeyMapVal != nullptr) _type = Type::INT_KEY_MAP;
}

Value::Value(const Value& other) : Value() { *this = other; }

Value::Value(Value&& other) noexcept : _field(other._field), _type(other._type) {
    // The source gives up its pointer, so its destructor has nothing left to delete.
    other._type = Type::NONE;
    memset(&other._field, 0, sizeof(other._field));
}

Value::~Value() { clear(); }

// The member pointer selects the union field to write. A change of type clears first, because the
// write would otherwise overlay the only pointer to an owned payload and leak it.
template <typename T>
void Value::setScalar(Type type, T Field::*member, T v) {
    if (_type != type) clear();
    _field.*member = v;
    _type = type;
}

bool Value::ownsPayload() const {
    return _type == Type::STRING || _type == Type::VECTOR || _type == Type::MAP || _type == Type::INT_KEY_MAP;
}

// Deleting a container destroys its nested values, whose destructors call clear in turn, so a
// whole tree is released from here. Ending as Null makes a second call do nothing.
void Value::clear() {
    switch (_type) {
        case Type::STRING: delete _field.stringVal; break;
        case Type::VECTOR: delete _field.vectorVal; break;
        case Type::MAP: delete _field.mapVal; break;
        case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
        default: break;
    }
    _type = Type::NONE;
    memset(&_field, 0, sizeof(_field));
}

void Value::reset(Type type) {
    if (_type == type) return;
    clear();
    // A failed allocation leaves the value Null rather than typed without a payload.
    switch (type) {
        case Type::STRING:
            _field.stringVal = new (std::nothrow) std::string();
            if (_field.stringVal == nullptr) return;
            break;
        case Type::VECTOR:
            _field.vectorVal = new (std::nothrow) ValueVector();
            if (_field.vectorVal == nullptr) return;
            break;
        case Type::MAP:
            _field.mapVal = new (std::nothrow) ValueMap();
            if (_field.mapVal == nullptr) return;
            _field.mapVal->max_load_factor(kMapLoadFactor);
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = new (std::nothrow) ValueMapIntKey();
            if (_field.intKeyMapVal == nullptr) return;
            _field.intKeyMapVal->max_load_factor(kMapLoadFactor);
            break;
        // Scalars need no allocation: clear has zeroed the field, so a value reset to INTEGER
        // reads as 0.
        default: break;
    }
    _type = type;
}

// Both sides must already have the same type, with payloads allocated, since the pointers are
// dereferenced unchecked. The default case copies the raw union, which suits only scalars and
// Null; a pointer copied that way would be deleted twice.
void Value::copyPayloadFrom(const Value& other) {
    switch (other._type) {
        case Type::STRING: *_field.stringVal = *other._field.stringVal; break;
        case Type::VECTOR: *_field.vectorVal = *other._field.vectorVal; break;
        case Type::MAP:
            *_field.mapVal = *other._field.mapVal;
            _field.mapVal->max_load_factor(other._field.mapVal->max_load_factor());
            break;
        case Type::INT_KEY_MAP:
            *_field.intKeyMapVal = *other._field.intKeyMapVal;
            _field.intKeyMapVal->max_load_factor(other._field.intKeyMapVal->max_load_factor());
            break;
        default: _field = other._field; break;
    }
}

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    bool sourceIsContainer =
        other._type == Type::VECTOR || other._type == Type::MAP || other._type == Type::INT_KEY_MAP;
    if (sourceIsContainer || (_type != other._type && ownsPayload())) {
        // The source may live inside this value's own container (v = v.getVector()[0]),
        // so it is copied out before anything of this value is freed.
        Value copy;
        copy.reset(other._type);
        // A failed allocation abandons the assignment and leaves this value as it was.
        if (copy._type != other._type) return *this;
        copy.copyPayloadFrom(other);
        return *this = std::move(copy);
    }
    // Reached when the source is not a container and this value either has the same type already
    // or owns nothing. No memory that could hold the source is freed, so copying in place works,
    // and a string assigned to a string reuses the existing object.
    reset(other._type);
    if (_type == other._type) copyPayloadFrom(other);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // The payload is taken before clearing: the source may be owned by this value.
    Field taken = other._field;
    Type takenType = other._type;
    // The source is made Null before clear runs. If it lives in this value's container, clear
    // destroys it too, and its destructor must not delete the payload just taken.
    other._type = Type::NONE;
    memset(&other._field, 0, sizeof(other._field));
    clear();
    _field = taken;
    _type = takenType;
    return *this;
}

Value& Value::operator=(int v) {
    setScalar(Type::INTEGER, &Field::intVal, v);
    return *this;
}

Value& Value::operator=(unsigned int v) {
    setScalar(Type::UNSIGNED, &Field::unsignedVal, v);
    return *this;
}

// There is no float overload, so v = 1.5f promotes to this one and is stored as DOUBLE. An
// unsigned char likewise promotes to int and is stored as INTEGER.
Value& Value::operator=(double v) {
    setScalar(Type::DOUBLE, &Field::doubleVal, v);
    return *this;
}

Value& Value::operator=(bool v) {
    setScalar(Type::BOOLEAN, &Field::boolVal, v);
    return *this;
}

// Without this overload a string literal would convert to bool, a conversion the language prefers
// to building a std::string.
Value& Value::operator=(const char* v) { return *this = std::string(v != nullptr ? v : ""); }

Value& Value::operator=(const std::string& v) {
    if (_type == Type::STRING && &v == _field.stringVal) return *this;
    // Copied before reset, because v may be held in a container that this value owns and reset is
    // about to free.
    std::string copy(v);
    reset(Type::STRING);
    if (_type == Type::STRING) *_field.stringVal = std::move(copy);
    return *this;
}

bool Value::operator==(const Value& other) const {
    if (this == &other) return true;
    // Types are not converted for comparison: INTEGER 1 and DOUBLE 1.0 differ.
    if (_type != other._type) return false;
    switch (_type) {
        case Type::NONE: return true;
        case Type::BYTE: return _field.byteVal == other._field.byteVal;
        case Type::BOOLEAN: return _field.boolVal == other._field.boolVal;
        case Type::INTEGER: return _field.intVal == other._field.intVal;
        case Type::UNSIGNED: return _field.unsignedVal == other._field.unsignedVal;
        // The tolerance does not scale with the operands: 0.0000001 equals 0, while neighbouring
        // floats near 100 million are 8 apart and differ.
        case Type::FLOAT: return std::fabs(_field.floatVal - other._field.floatVal) <= FLT_EPSILON;
        case Type::DOUBLE: return std::fabs(_field.doubleVal - other._field.doubleVal) <= DBL_EPSILON;
        case Type::STRING: return *_field.stringVal == *other._field.stringVal;
        case Type::VECTOR: return *_field.vectorVal == *other._field.vectorVal;
        case Type::MAP: return mapsEqual(*_field.mapVal, *other._field.mapVal);
        case Type::INT_KEY_MAP: return mapsEqual(*_field.intKeyMapVal, *other._field.intKeyMapVal);
    }
    return false;
}

unsigned char Value::toByte() const {
    switch (_type) {
        case Type::BYTE: return _field.byteVal;
        case Type::INTEGER: return static_cast<unsigned char>(_field.intVal);
        case Type::UNSIGNED: return static_cast<unsigned char>(_field.unsignedVal);
        // Truncating to int64_t first makes the narrowing a wrap modulo 256: 300.7 gives 44 and
        // -1.0 gives 255.
        case Type::FLOAT: return static_cast<unsigned char>(truncateToInt64(_field.floatVal));
        case Type::DOUBLE: return static_cast<unsigned char>(truncateToInt64(_field.doubleVal));
        case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
        case Type::STRING: return static_cast<unsigned char>(atoi(_field.stringVal->c_str()));
        default: return 0;
    }
}

int Value::toInt() const {
    switch (_type) {
        case Type::BYTE: return _field.byteVal;
        case Type::INTEGER: return _field.intVal;
        // Large values turn negative on two's complement platforms, 4294967295 becoming -1,
        // whereas a double of that size clamps to 2147483647.
        case Type::UNSIGNED: return static_cast<int>(_field.unsignedVal);
        case Type::FLOAT: return truncateToInt(_field.floatVal);
        case Type::DOUBLE: return truncateToInt(_field.doubleVal);
        case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
        case Type::STRING: return atoi(_field.stringVal->c_str());
        default: return 0;
    }
}

unsigned int Value::toUnsigned() const {
    switch (_type) {
        case Type::BYTE: return _field.byteVal;
        case Type::INTEGER: return static_cast<unsigned int>(_field.intVal);
        case Type::UNSIGNED: return _field.unsignedVal;
        // Negative values wrap as they would through a signed integer.
        case Type::FLOAT: return static_cast<unsigned int>(truncateToInt64(_field.floatVal));
        // int64_t covers the whole unsigned range, so 3e9 is kept exactly and -1.0 becomes
        // 4294967295.
        case Type::DOUBLE: return static_cast<unsigned int>(truncateToInt64(_field.doubleVal));
        case Type::BOOLEAN: return _field.boolVal ? 1u : 0u;
        case Type::STRING: return static_cast<unsigned int>(strtoul(_field.stringVal->c_str(), nullptr, 10));
        default: return 0;
    }
}

float Value::toFloat() const {
    switch (_type) {
        case Type::FLOAT: return _field.floatVal;
        case Type::DOUBLE: return static_cast<float>(_field.doubleVal);
        case Type::STRING: return static_cast<float>(parseEngineDecimal(_field.stringVal->c_str()));
        default: return static_cast<float>(toDouble());
    }
}

double Value::toDouble() const {
    switch (_type) {
        case Type::BYTE: return _field.byteVal;
        case Type::INTEGER: return _field.intVal;
        case Type::UNSIGNED: return _field.unsignedVal;
        case Type::FLOAT: return _field.floatVal;
        case Type::DOUBLE: return _field.doubleVal;
        case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING: return parseEngineDecimal(_field.stringVal->c_str());
        default: return 0.0;
    }
}

bool Value::toBool() const {
    switch (_type) {
        case Type::BYTE: return _field.byteVal != 0;
        case Type::INTEGER: return _field.intVal != 0;
        case Type::UNSIGNED: return _field.unsignedVal != 0;
        case Type::FLOAT: return _field.floatVal != 0.0f;
        case Type::DOUBLE: return _field.doubleVal != 0.0;
        case Type::BOOLEAN: return _field.boolVal;
        // The match is case-sensitive and not numeric, so "False" and "0.0" both read as true.
        case Type::STRING: return *_field.stringVal != "0" && *_field.stringVal != "false";
        default: return false;
    }
}

std::string Value::toString() const {
    switch (_type) {
        // Gives the character with that code rather than its digits: byte 65 becomes "A".
        case Type::BYTE: return std::string(1, static_cast<char>(_field.byteVal));
        case Type::INTEGER: return std::to_string(_field.intVal);
        case Type::UNSIGNED: return std::to_string(_field.unsignedVal);
        // Seven digits print 0.1f as 0.1; sixteen would show 0.1000000014901161.
        case Type::FLOAT: return formatGeneral(_field.floatVal, 7);
        case Type::DOUBLE: return formatGeneral(_field.doubleVal, 16);
        case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
        case Type::STRING: return *_field.stringVal;
        // Null and containers have no text form here; getType tells them apart from an empty
        // string.
        default: return std::string();
    }
}

// Returns a modifiable reference even from a const value, because constness covers the pointer and
// not the object behind it; the const getters below add it back. The type check is an assertion
// that vanishes under NDEBUG, so matching the type is the caller's duty.
template <typename T>
T& Value::payload(Type expected, T* Field::*member) const {
    assert(_type == expected);
    (void)expected;
    return *(_field.*member);
}

ValueVector& Value::getVector() { return payload(Type::VECTOR, &Field::vectorVal); }
const ValueVector& Value::getVector() const { return payload(Type::VECTOR, &Field::vectorVal); }
ValueMap& Value::getMap() { return payload(Type::MAP, &Field::mapVal); }
const ValueMap& Value::getMap() const { return payload(Type::MAP, &Field::mapVal); }
ValueMapIntKey& Value::getIntKeyMap() { return payload(Type::INT_KEY_MAP, &Field::intKeyMapVal); }
const ValueMapIntKey& Value::getIntKeyMap() const { return payload(Type::INT_KEY_MAP, &Field::intKeyMapVal); }

}  // namespace kite
