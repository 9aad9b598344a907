#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace se {

class Object;
class RootedObject;

// The one value type through which native code talks to script: a 16-byte tagged union
// that owns its string and holds one reference (and optionally one root) on its object.
class Value {
public:
    // The codes show up as numbers in log lines, so their order is fixed.
    enum class Type : uint8_t { Undefined = 0, Null, Number, Boolean, String, Object };

    static const Value Null;
    static const Value Undefined;

    Value() : _type(Type::Undefined), _autoRootUnroot(false) { _u.raw = 0; }
    Value(const Value& other);
    Value(Value&& other) noexcept;
    explicit Value(bool v);
    explicit Value(int32_t v);
    explicit Value(uint32_t v);
    explicit Value(uint16_t v);
    explicit Value(uint64_t v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(Object* object, bool autoRootUnroot = false);
    explicit Value(const RootedObject& object, bool autoRootUnroot = false);
    ~Value() { reset(Type::Undefined); }

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    void setUndefined();
    void setNull();
    void setBoolean(bool v);
    void setInt8(int8_t v);
    void setUint8(uint8_t v);
    void setInt16(int16_t v);
    void setUint16(uint16_t v);
    void setInt32(int32_t v);
    void setUint32(uint32_t v);
    void setLong(int64_t v);
    void setUlong(uint64_t v);
    void setFloat(float v);
    void setNumber(double v) {
        reset(Type::Number);
        _u.number = v;
    }
    void setString(const char* v);
    void setString(const std::string& v);
    void setObject(Object* object, bool autoRootUnroot = false);
    void setObject(const RootedObject& object, bool autoRootUnroot = false);

    // Changes the type, releasing the old payload; keeps the payload when the type stays.
    // Inline for the common case of a value that owns nothing (every bound call).
    void reset(Type type) {
        if (_type == type) return;
        if (_type == Type::String || _type == Type::Object || type == Type::String) {
            changeOwningType(type);
            return;
        }
        _u.raw = 0;
        _type = type;
    }

    Type getType() const { return _type; }
    bool isUndefined() const { return _type == Type::Undefined; }
    bool isNull() const { return _type == Type::Null; }
    bool isNullOrUndefined() const { return _type == Type::Undefined || _type == Type::Null; }
    bool isNumber() const { return _type == Type::Number; }
    bool isBoolean() const { return _type == Type::Boolean; }
    bool isString() const { return _type == Type::String; }
    bool isObject() const { return _type == Type::Object; }

    // Numeric getters read Number and Boolean values; any other type reads as 0.
    double toNumber() const {
        if (_type == Type::Number) return _u.number;
        return _type == Type::Boolean && _u.boolean != 0 ? 1.0 : 0.0;
    }
    int8_t toInt8() const { return static_cast<int8_t>(toInt32()); }
    uint8_t toUint8() const { return static_cast<uint8_t>(toInt32()); }
    int16_t toInt16() const { return static_cast<int16_t>(toInt32()); }
    uint16_t toUint16() const { return static_cast<uint16_t>(toInt32()); }
    int32_t toInt32() const;
    uint32_t toUint32() const;
    int64_t toLong() const;
    uint64_t toUlong() const;
    float toFloat() const { return static_cast<float>(toNumber()); }
    bool toBoolean() const { return _type == Type::Boolean && _u.boolean != 0; }
    // Only for String values: callers test the type first.
    const std::string& toString() const { return *_u.string; }
    Object* toObject() const { return _type == Type::Object ? _u.object : nullptr; }
    std::string toStringForce() const;
    bool isAutoRootUnroot() const { return _autoRootUnroot; }

private:
    void releaseObject();
    void changeOwningType(Type type);

    union Payload {
        double number;
        uint8_t boolean;
        std::string* string;
        Object* object;
        uint64_t raw;
    } _u;
    Type _type;
    bool _autoRootUnroot;
};

using ValueArray = std::vector<Value>;

extern const ValueArray EmptyValueArray;

}  // namespace se
