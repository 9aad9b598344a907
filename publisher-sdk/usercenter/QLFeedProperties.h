/*
 * Turns a member pointer of a record into a named, typed property with a getter and a setter, and
 * adds it to a property table. Each setter converts the incoming value to the type of the member,
 * so a record class only has to list names and members. The closures hold the member pointer, not
 * an object, which lets one table serve all objects of the record type.
 */
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Value.h"
#include "host/model/MappedObject.h"

namespace kite {
namespace sdk {

// Property-table entries of the feedback records, by member pointer: the kinds the
// JSON-to-object mapper fills, and the list of picture addresses.
template <typename Record>
class QLFeedProperties {
public:
    static void addText(host::PropertyTable& table, const char* name, std::string Record::*member) {
        table.add(name, Value::Type::STRING,
                  [member](const host::MappedObject& object) { return Value(record(object).*member); },
                  [member](host::MappedObject& object, const Value& value) { record(object).*member = value.toString(); });
    }

    // Whole numbers pass through a double in both directions, which is exact up to 2^53.
    static void addWhole(host::PropertyTable& table, const char* name, int64_t Record::*member) {
        table.add(name, Value::Type::INTEGER,
                  [member](const host::MappedObject& object) { return Value(static_cast<double>(record(object).*member)); },
                  [member](host::MappedObject& object, const Value& value) {
                      // The cast drops a fraction: 3.7 is stored as 3.
                      record(object).*member = static_cast<int64_t>(value.toDouble());
                  });
    }

    static void addFloat(host::PropertyTable& table, const char* name, float Record::*member) {
        table.add(name, Value::Type::DOUBLE,
                  [member](const host::MappedObject& object) { return Value(static_cast<double>(record(object).*member)); },
                  [member](host::MappedObject& object, const Value& value) { record(object).*member = value.toFloat(); });
    }

    // Only the texts of an array are kept; anything but an array leaves the list as it is.
    static void addTexts(host::PropertyTable& table, const char* name, ValueVector Record::*member) {
        table.add(name, Value::Type::VECTOR,
                  [member](const host::MappedObject& object) { return Value(record(object).*member); },
                  [member](host::MappedObject& object, const Value& value) {
                      if (value.getType() != Value::Type::VECTOR) return;
                      // Collected apart and then moved in, so the new texts replace the old list
                      // instead of extending it. An array of "a", 5, "b" gives "a", "b"; an empty
                      // array empties the list.
                      ValueVector texts;
                      for (const Value& item : value.getVector()) {
                          if (item.getType() == Value::Type::STRING) texts.push_back(item);
                      }
                      record(object).*member = std::move(texts);
                  });
    }

private:
    // The cast is unchecked: a table built for one Record must only be used with objects of that
    // type.
    static Record& record(host::MappedObject& object) { return static_cast<Record&>(object); }
    static const Record& record(const host::MappedObject& object) { return static_cast<const Record&>(object); }
};

}  // namespace sdk
}  // namespace kite
