#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Shared empty containers, for code that must return a reference to one. Never modified.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

// The engine's tagged variant: property lists, configuration and render-pass defines.
// Scalars live inline; strings and containers are owned heap objects, copied deeply.
class Value {
public:
    enum class Type : int32_t {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        UNSIGNED = 3,
        FLOAT = 4,
        DOUBLE = 5,
        BOOLEAN = 6,
        STRING = 7,
        VECTOR = 8,
        MAP = 9,
        INT_KEY_MAP = 10,
    };

    // What a conversion returns for "nothing".
    static const Value Null;

    Value();
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    // A null pointer gives the empty string.
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    explicit Value(ValueMapIntKey&& v);
    Value(const Value& other);
    // Leaves the source Null.
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(int v);
    Value& operator=(unsigned int v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);

    // Floats and doubles compare within their machine epsilon (absolute difference).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    unsigned char toByte() const;
    int toInt() const;
    unsigned int toUnsigned() const;
    float toFloat() const;
    double toDouble() const;
    // Strings are false only for exactly "0" or "false".
    bool toBool() const;
    std::string toString() const;

    // Defined only for a value of the matching type: check getType first.
    ValueVector& getVector();
    const ValueVector& getVector() const;
    ValueMap& getMap();
    const ValueMap& getMap() const;
    ValueMapIntKey& getIntKeyMap();
    const ValueMapIntKey& getIntKeyMap() const;

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Frees an owned payload and makes the value Null.
    void clear();
    // Changes the type; strings and containers start empty. Nothing when the type is kept.
    void reset(Type type);

private:
    union Field {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* stringVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    bool ownsPayload() const;
    void copyPayloadFrom(const Value& other);
    template <typename T>
    void setScalar(Type type, T Field::*member, T v);
    template <typename T>
    T& payload(Type expected, T* Field::*member) const;

    Field _field;
    Type _type;
};

}  // namespace kite
