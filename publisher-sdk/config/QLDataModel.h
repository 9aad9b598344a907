#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "host/model/MappedObject.h"

namespace kite {
namespace sdk {

// The base of the SDK's records filled from server answers: everything is done by the
// JSON-to-object mapper over the subclass's declared properties.
class QLDataModel : public host::MappedObject {
public:
    // A new object of the same class with every property copied.
    std::unique_ptr<QLDataModel> copy() const;
    ValueMap encode() const;
    void decode(const ValueMap& coded);
    void fill(const ValueMap& json);
    size_t hash() const;
    bool isEqual(const QLDataModel& other) const;
    std::string description() const;
    static bool supportsSecureCoding() { return true; }

protected:
    // An empty object of the subclass, for copies.
    virtual std::unique_ptr<QLDataModel> makeEmpty() const = 0;
};

}  // namespace sdk
}  // namespace kite
