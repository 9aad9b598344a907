#pragma once

#include <cstddef>

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"

namespace spine {

// What every constraint has: a name, its place in the update order and whether only skins
// that list it turn it on.
class ConstraintData : public SpineObject {
public:
    explicit ConstraintData(const String& name);
    ~ConstraintData() override;

    const String& getName() const { return _name; }
    size_t getOrder() const { return _order; }
    void setOrder(size_t value) { _order = value; }
    bool isSkinRequired() const { return _skinRequired; }
    void setSkinRequired(bool value) { _skinRequired = value; }

private:
    const String _name;
    size_t _order;
    bool _skinRequired;
};

}  // namespace spine
