/*
 * Passes each operation of a record to the host's object mapper, which works on the object itself.
 * Only copy needs help from the subclass, through makeEmpty.
 */
#include "publisher-sdk/config/QLDataModel.h"

#include "host/model/ModelMapper.h"

namespace kite {
namespace sdk {

std::unique_ptr<QLDataModel> QLDataModel::copy() const {
    // This class is abstract, so the subclass supplies the target object that the mapper then
    // copies into.
    std::unique_ptr<QLDataModel> made = makeEmpty();
    host::ModelMapper::copy(*this, *made);
    return made;
}

ValueMap QLDataModel::encode() const { return host::ModelMapper::encode(*this); }

void QLDataModel::decode(const ValueMap& coded) { host::ModelMapper::decode(*this, coded); }

void QLDataModel::fill(const ValueMap& json) { host::ModelMapper::fill(*this, json); }

size_t QLDataModel::hash() const { return host::ModelMapper::hash(*this); }

bool QLDataModel::isEqual(const QLDataModel& other) const { return host::ModelMapper::isEqual(*this, other); }

std::string QLDataModel::description() const { return host::ModelMapper::describe(*this); }

}  // namespace sdk
}  // namespace kite
