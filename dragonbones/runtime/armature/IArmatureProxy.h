#pragma once

#include "dragonbones/runtime/armature/IEventDispatcher.h"

namespace dragonBones {

class Animation;
class Armature;

// The engine object that shows an armature and hears its events.
class IArmatureProxy : public IEventDispatcher {
public:
    virtual void dbInit(Armature* armature) = 0;
    virtual void dbClear() = 0;
    virtual void dbUpdate() = 0;
    virtual void dbRender() {}
    // The order the clock renders armatures in (ascending).
    virtual unsigned int getRenderOrder() const { return 0; }
    virtual void dispose(bool disposeProxy) = 0;
    virtual Armature* getArmature() const = 0;
    virtual Animation* getAnimation() const = 0;
};

}  // namespace dragonBones
