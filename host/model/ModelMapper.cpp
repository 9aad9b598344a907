/*
 * Walks a record's property table to move values between the record and maps keyed by text, and to
 * compare, hash and describe it. Both fill and decode pass each incoming value through convert,
 * which gives a null value for what it cannot turn into the property's kind; such a value is
 * skipped, so the record keeps what it had. Members are looked up by JSON key in fill, but by
 * property name in encode and decode, so coded maps do not depend on the JSON mapping.
 */
#include "host/model/ModelMapper.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace kite {
namespace host {

namespace {

bool isNumber(Value::Type type) {
    return type == Value::Type::BYTE || type == Value::Type::INTEGER || type == Value::Type::UNSIGNED ||
           type == Value::Type::FLOAT || type == Value::Type::DOUBLE;
}

// Truncates toward zero: 3.9 gives the int 3, -3.9 gives -3. The range is tested before the cast
// because casting a double outside int's range is undefined; 3000000000 therefore stays a double.
Value wholeNumber(double number) {
    const double whole = std::trunc(number);
    if (whole >= -2147483648.0 && whole <= 2147483647.0) return Value(static_cast<int>(whole));
    return Value(whole);
}

Value numberFromText(const std::string& text, bool whole) {
    if (text.empty()) return Value();
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text must be one number: 1e999 sets errno, "abc" leaves end at the start, and
    // "12px" stops at the p. Since strtod never clears errno itself, it is zeroed above.
    if (errno != 0 || end == text.c_str() || *end != '\0') return Value();
    return whole ? wholeNumber(number) : Value(number);
}

std::string numberText(const Value& value) {
    if (value.getType() == Value::Type::INTEGER) return std::to_string(value.toInt());
    const double number = value.toDouble();
    // The bound is 2 to the power 53, below which doubles hold whole numbers exactly, so 5.0
    // becomes "5". It also keeps the cast within long long. Other values get 17 significant
    // digits, enough to read the same double back.
    if (number == std::trunc(number) && std::fabs(number) < 9.007199254740992e15) {
        return std::to_string(static_cast<long long>(number));
    }
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.17g", number);
    return buffer;
}

}  // namespace

Value ModelMapper::convert(const Value& value, Value::Type type) {
    const Value::Type from = value.getType();
    switch (type) {
        case Value::Type::STRING:
            if (from == Value::Type::STRING) return value;
            if (isNumber(from)) return Value(numberText(value));
            if (from == Value::Type::BOOLEAN) return Value(value.toBool() ? "1" : "0");
            return Value();
        case Value::Type::INTEGER:
            if (isNumber(from)) return wholeNumber(value.toDouble());
            if (from == Value::Type::BOOLEAN) return Value(value.toBool() ? 1 : 0);
            if (from == Value::Type::STRING) return numberFromText(value.toString(), true);
            return Value();
        case Value::Type::DOUBLE:
            if (isNumber(from)) return Value(value.toDouble());
            if (from == Value::Type::STRING) return numberFromText(value.toString(), false);
            // Booleans end here too: unlike INTEGER, this kind does not take them as 1 or 0.
            return Value();
        case Value::Type::BOOLEAN:
            if (from == Value::Type::BOOLEAN) return value;
            if (isNumber(from)) return Value(value.toDouble() != 0.0);
            if (from == Value::Type::STRING) {
                const std::string text = value.toString();
                if (text == "true" || text == "yes" || text == "YES") return Value(true);
                if (text == "false" || text == "no" || text == "NO") return Value(false);
                // Any other text counts only if it is a number: "0" is false, "2" is true, and
                // "maybe" gives null.
                Value number = numberFromText(text, false);
                return number.isNull() ? Value() : Value(number.toDouble() != 0.0);
            }
            return Value();
        default:
            return value;
    }
}

void ModelMapper::fill(MappedObject& object, const ValueMap& json) {
    for (const auto& property : object.getPropertyTable().getProperties()) {
        auto found = json.find(property.jsonKey);
        if (found == json.end()) continue;
        Value converted = convert(found->second, property.type);
        if (!converted.isNull()) property.set(object, converted);
    }
}

// Values go straight from getter to setter without convert, so nulls are handed on as well.
void ModelMapper::copy(const MappedObject& from, MappedObject& to) {
    for (const auto& property : from.getPropertyTable().getProperties()) property.set(to, property.get(from));
}

bool ModelMapper::isEqual(const MappedObject& first, const MappedObject& second) {
    // Tables are compared by address, which identifies the class because each class makes its
    // table once.
    if (&first.getPropertyTable() != &second.getPropertyTable()) return false;
    for (const auto& property : first.getPropertyTable().getProperties()) {
        if (property.get(first) != property.get(second)) return false;
    }
    return true;
}

size_t ModelMapper::hash(const MappedObject& object) {
    size_t seed = std::hash<std::string>()(object.getPropertyTable().getClassName());
    for (const auto& property : object.getPropertyTable().getProperties()) {
        const size_t valueHash = std::hash<std::string>()(property.get(object).toString());
        // The running seed is mixed into each step, so the order of the properties counts as well
        // as their values.
        seed ^= valueHash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

ValueMap ModelMapper::encode(const MappedObject& object) {
    ValueMap coded;
    for (const auto& property : object.getPropertyTable().getProperties()) {
        // A null value gets an entry too, but decode skips it, so decoding never clears what the
        // target already holds.
        coded[property.name] = property.get(object);
    }
    return coded;
}

void ModelMapper::decode(MappedObject& object, const ValueMap& coded) {
    for (const auto& property : object.getPropertyTable().getProperties()) {
        auto found = coded.find(property.name);
        if (found == coded.end()) continue;
        Value converted = convert(found->second, property.type);
        if (!converted.isNull()) property.set(object, converted);
    }
}

std::string ModelMapper::describe(const MappedObject& object) {
    std::string text = "<" + object.getPropertyTable().getClassName() + ": {";
    bool first = true;
    for (const auto& property : object.getPropertyTable().getProperties()) {
        text += first ? "" : "; ";
        // For a secret property the getter is not called at all.
        text += property.name + " = " + (property.secret ? std::string("<hidden>") : property.get(object).toString());
        first = false;
    }
    return text + "}>";
}

}  // namespace host
}  // namespace kite
