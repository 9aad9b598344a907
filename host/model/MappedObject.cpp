/*
 * Builds a class's property table through chained calls, each returning the table itself.
 */
#include "host/model/MappedObject.h"

namespace kite {
namespace host {

PropertyTable& PropertyTable::add(const std::string& name, Value::Type type, Getter get, Setter set) {
    _properties.push_back(Property{name, name, type, std::move(get), std::move(set)});
    return *this;
}

// Must come after the add of that name: a name not yet in the table matches nothing and is
// silently ignored.
PropertyTable& PropertyTable::map(const std::string& name, const std::string& jsonKey) {
    for (Property& property : _properties) {
        if (property.name == name) property.jsonKey = jsonKey;
    }
    return *this;
}

PropertyTable& PropertyTable::markSecret(const std::string& name) {
    for (Property& property : _properties) {
        if (property.name == name) property.secret = true;
    }
    return *this;
}

}  // namespace host
}  // namespace kite
