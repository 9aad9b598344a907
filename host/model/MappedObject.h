#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kite {
namespace host {

class MappedObject;

// The declared properties of one record class, in declaration order: each with its name,
// the member of a JSON object it is filled from (its name unless the class maps it), its
// kind and its accessors. Made once per class.
class PropertyTable {
public:
    using Getter = std::function<Value(const MappedObject&)>;
    using Setter = std::function<void(MappedObject&, const Value&)>;

    struct Property {
        std::string name;
        std::string jsonKey;
        Value::Type type;
        Getter get;
        Setter set;
        // Credentials: described as hidden, so a record's description can reach a log.
        bool secret = false;
    };

    explicit PropertyTable(std::string className) : _className(std::move(className)) {}

    // Kinds: STRING, INTEGER (whole numbers, kept as double when they exceed 32 bits),
    // DOUBLE, BOOLEAN.
    PropertyTable& add(const std::string& name, Value::Type type, Getter get, Setter set);
    // The JSON member a property is filled from, when it differs from the property's name.
    PropertyTable& map(const std::string& name, const std::string& jsonKey);
    PropertyTable& markSecret(const std::string& name);

    const std::string& getClassName() const { return _className; }
    const std::vector<Property>& getProperties() const { return _properties; }

private:
    std::string _className;
    std::vector<Property> _properties;
};

// A record whose properties the JSON-to-object mapper reads and writes.
class MappedObject {
public:
    virtual ~MappedObject() = default;
    virtual const PropertyTable& getPropertyTable() const = 0;
};

}  // namespace host
}  // namespace kite
