#pragma once

#include "spine/runtime/SpineObject.h"

namespace spine {

// One step of a skeleton's update order: a bone or a constraint.
class Updatable : public SpineObject {
public:
    Updatable();
    ~Updatable() override;

    virtual void update() = 0;
    virtual bool isActive() = 0;
    virtual void setActive(bool value) = 0;
};

}  // namespace spine
