/*
 * Converts a value held in one variant to numbers, text, booleans or objects, whatever kind it was
 * made from. The numeric conversions share a visitor that goes through double, except that 64-bit
 * integers are taken directly where double would lose digits. Nil and an empty object pointer
 * count as the same thing, which isNil decides for the other methods.
 */
#include "host/runtime/RuntimeValue.h"

#include <cstdio>
#include <cstdlib>

#include "host/runtime/RuntimeObject.h"

namespace kite {
namespace host {

namespace {

// getObject answers by reference, so its "no object" result has to live as long as the program.
const RuntimeObjectPtr kNoObject;

// The shortest text that reads back as the same number (of the precision it was made with).
template <typename T>
std::string formatNumber(T value) {
    char text[32];
    // The comparison is made in T, so 0.1f stops at precision 1 with "0.1", while the same value
    // as a double would need 17 digits. NaN equals nothing and runs to the last precision.
    for (int precision = 1; precision <= 17; ++precision) {
        snprintf(text, sizeof(text), "%.*g", precision, static_cast<double>(value));
        if (static_cast<T>(std::strtod(text, nullptr)) == value) break;
    }
    return text;
}

struct ToDouble {
    double operator()(std::monostate) const { return 0.0; }
    double operator()(const std::string& text) const { return std::strtod(text.c_str(), nullptr); }
    double operator()(const RuntimeNumber& number) const { return number.value; }
    double operator()(const RuntimeObjectPtr&) const { return 0.0; }
    // An exact non-template overload wins over this one, so only the plain numeric kinds and bool
    // reach the cast.
    template <typename T>
    double operator()(T value) const { return static_cast<double>(value); }
};

struct TypeCode {
    std::string operator()(std::monostate) const { return "v"; }
    std::string operator()(bool) const { return "B"; }
    std::string operator()(int8_t) const { return "c"; }
    std::string operator()(uint8_t) const { return "C"; }
    std::string operator()(int16_t) const { return "s"; }
    std::string operator()(uint16_t) const { return "S"; }
    std::string operator()(int32_t) const { return "i"; }
    std::string operator()(uint32_t) const { return "I"; }
    std::string operator()(int64_t) const { return "q"; }
    std::string operator()(uint64_t) const { return "Q"; }
    std::string operator()(float) const { return "f"; }
    std::string operator()(double) const { return "d"; }
    template <typename T>
    std::string operator()(const T&) const { return "@"; }
};

}  // namespace

// The typed zeros pick the matching variant alternative, so zeroOf("s").getTypeCode() is "s"
// again; "@" and longer codes give nil.
RuntimeValue RuntimeValue::zeroOf(const std::string& typeCode) {
    if (typeCode.size() != 1) return RuntimeValue();
    switch (typeCode[0]) {
        case 'B': return RuntimeValue(false);
        case 'c': return RuntimeValue(int8_t{0});
        case 'C': return RuntimeValue(uint8_t{0});
        case 's': return RuntimeValue(int16_t{0});
        case 'S': return RuntimeValue(uint16_t{0});
        case 'i': return RuntimeValue(int32_t{0});
        case 'I': return RuntimeValue(uint32_t{0});
        case 'q': return RuntimeValue(int64_t{0});
        case 'Q': return RuntimeValue(uint64_t{0});
        case 'f': return RuntimeValue(0.0f);
        case 'd': return RuntimeValue(0.0);
        default: return RuntimeValue();
    }
}

bool RuntimeValue::isNil() const {
    if (std::holds_alternative<std::monostate>(_storage)) return true;
    const auto* object = std::get_if<RuntimeObjectPtr>(&_storage);
    return object != nullptr && *object == nullptr;
}

bool RuntimeValue::isScalar() const {
    return !isNil() && !isString() && !isNumberObject() && !std::holds_alternative<RuntimeObjectPtr>(_storage);
}

std::string RuntimeValue::getTypeCode() const {
    // Nil is answered ahead of the visit, so an unset value reports the object code.
    if (isNil()) return "@";
    return std::visit(TypeCode{}, _storage);
}

double RuntimeValue::toDouble() const { return std::visit(ToDouble{}, _storage); }

int64_t RuntimeValue::toInt64() const {
    // Read directly because double keeps only 53 bits: 9007199254740993 would come back as
    // 9007199254740992.
    if (const auto* value = std::get_if<uint64_t>(&_storage)) return static_cast<int64_t>(*value);
    if (const auto* value = std::get_if<int64_t>(&_storage)) return *value;
    return static_cast<int64_t>(toDouble());
}

uint64_t RuntimeValue::toUInt64() const {
    if (const auto* value = std::get_if<uint64_t>(&_storage)) return *value;
    if (const auto* value = std::get_if<int64_t>(&_storage)) return static_cast<uint64_t>(*value);
    const double value = toDouble();
    // A double of -1 or less has no defined cast to an unsigned type, so it goes through int64_t:
    // -1.0 becomes 18446744073709551615.
    return value < 0 ? static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
}

bool RuntimeValue::toBool() const {
    if (const auto* value = std::get_if<bool>(&_storage)) return *value;
    // Text counts by being non-empty, not by the number it spells, so "0" is true while a boxed 0
    // is false.
    if (isString()) return !std::get<std::string>(_storage).empty();
    if (std::holds_alternative<RuntimeObjectPtr>(_storage)) return !isNil();
    return toDouble() != 0.0;
}

std::string RuntimeValue::toString() const {
    if (isNil()) return std::string();
    if (const auto* text = std::get_if<std::string>(&_storage)) return *text;
    if (const auto* value = std::get_if<bool>(&_storage)) return *value ? "1" : "0";
    // The isNil check at the top has ruled out an empty pointer, so the call through it is valid.
    if (const auto* object = std::get_if<RuntimeObjectPtr>(&_storage)) return (*object)->description();
    if (const auto* value = std::get_if<uint64_t>(&_storage)) return std::to_string(*value);
    if (const auto* value = std::get_if<int64_t>(&_storage)) return std::to_string(*value);
    if (const auto* value = std::get_if<float>(&_storage)) return formatNumber(*value);
    return formatNumber(toDouble());
}

const RuntimeObjectPtr& RuntimeValue::getObject() const {
    const auto* object = std::get_if<RuntimeObjectPtr>(&_storage);
    return object != nullptr ? *object : kNoObject;
}

}  // namespace host
}  // namespace kite
