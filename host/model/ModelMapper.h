#pragma once

#include <cstddef>
#include <string>

#include "foundation/Value.h"
#include "host/model/MappedObject.h"

namespace kite {
namespace host {

// The JSON-to-object mapper: fills, copies, compares, hashes, codes and describes a
// record through its class's property table.
class ModelMapper {
public:
    // Sets every declared property whose JSON member is present and convertible to the
    // property's kind (numbers and texts convert both ways); others keep their values.
    static void fill(MappedObject& object, const ValueMap& json);
    // The objects must be of the same class.
    static void copy(const MappedObject& from, MappedObject& to);
    static bool isEqual(const MappedObject& first, const MappedObject& second);
    static size_t hash(const MappedObject& object);
    // Every property under its name (not its JSON member).
    static ValueMap encode(const MappedObject& object);
    static void decode(MappedObject& object, const ValueMap& coded);
    // "<ClassName: {name = value; ...}>".
    static std::string describe(const MappedObject& object);

    // A value in the property's kind, or none when it cannot be one.
    static Value convert(const Value& value, Value::Type type);
};

}  // namespace host
}  // namespace kite
