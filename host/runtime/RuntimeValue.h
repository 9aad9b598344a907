#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace kite {
namespace host {

class RuntimeObject;
using RuntimeObjectPtr = std::shared_ptr<RuntimeObject>;

// A boxed number of the class runtime: its value and the one-character type code of
// what it was made from ("i", "d", "B", ...).
struct RuntimeNumber {
    double value = 0.0;
    char typeCode = 'd';
};

// One argument or result crossing the class runtime: nil, a plain C value of one of the
// runtime's type codes, a text object, a boxed number or any other object.
class RuntimeValue {
public:
    using Storage = std::variant<std::monostate, bool, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t,
                                 int64_t, uint64_t, float, double, std::string, RuntimeNumber, RuntimeObjectPtr>;

    RuntimeValue() = default;
    template <typename T, typename = std::enable_if_t<std::is_constructible<Storage, T&&>::value>>
    RuntimeValue(T&& value) : _storage(std::forward<T>(value)) {}
    RuntimeValue(const char* text) : _storage(std::string(text != nullptr ? text : "")) {}

    // The value a parameter of the type code holds when nothing was set: zero or nil.
    static RuntimeValue zeroOf(const std::string& typeCode);

    bool isNil() const;
    bool isString() const { return std::holds_alternative<std::string>(_storage); }
    bool isNumberObject() const { return std::holds_alternative<RuntimeNumber>(_storage); }
    bool isObject() const { return std::holds_alternative<RuntimeObjectPtr>(_storage) && getObject() != nullptr; }
    // Plain C values: the numeric kinds and BOOL.
    bool isScalar() const;

    // The runtime type code of what is held: "@" for every object kind, "v" for nil.
    std::string getTypeCode() const;

    double toDouble() const;
    int64_t toInt64() const;
    uint64_t toUInt64() const;
    bool toBool() const;
    // Texts as they are, numbers in their shortest form, objects by their description,
    // nil as the empty text.
    std::string toString() const;
    const RuntimeObjectPtr& getObject() const;
    const RuntimeNumber* getNumber() const { return std::get_if<RuntimeNumber>(&_storage); }

    const Storage& getStorage() const { return _storage; }

private:
    Storage _storage;
};

}  // namespace host
}  // namespace kite
