/*
 * Declares an armature proxy without any picture: dbInit binds the armature, and events pass
 * through the listener map until dbClear.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dragonbones/runtime/armature/IArmatureProxy.h"

namespace dragonBones {

// Shows nothing; keeps the armature and its listeners.
class HeadlessArmatureProxy : public IArmatureProxy {
public:
    bool hasDBEventListener(const std::string& type) const override;
    void dispatchDBEvent(const std::string& type, EventObject* value) override;
    void addDBEventListener(const std::string& type, const std::function<void(EventObject*)>& listener) override;
    void removeDBEventListener(const std::string& type, const std::function<void(EventObject*)>& listener) override;
    void dbInit(Armature* armature) override { _armature = armature; }
    void dbClear() override;
    void dbUpdate() override {}
    void dispose(bool disposeProxy) override;
    Armature* getArmature() const override { return _armature; }
    // Null here: the animation has to be taken from the armature, as PlayScript does.
    Animation* getAnimation() const override { return nullptr; }

private:
    // Null until dbInit, which is why dispose checks it.
    Armature* _armature = nullptr;
    std::map<std::string, std::vector<std::function<void(EventObject*)>>> _listeners;
};

}  // namespace dragonBones
