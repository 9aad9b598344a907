#pragma once

#include "spine/runtime/SpineObject.h"

namespace spine {

// One step of a skeleton's update order: a bone or a constraint.
class Updatable : public SpineObject {
public:
    Updatable();
    ~Updatable() override;

    // True for bones, which are final: the skeleton's update loop poses them without a
    // virtual call.
    bool isBone() const { return _bone; }

    virtual void update() = 0;
    virtual bool isActive() = 0;
    virtual void setActive(bool value) = 0;

protected:
    explicit Updatable(bool bone);

private:
    bool _bone;
};

}  // namespace spine
