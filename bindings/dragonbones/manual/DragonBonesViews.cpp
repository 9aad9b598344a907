/*
 * Turns the address of a member into its script object and remembers, per owning object, which
 * members were handed out. RecycleHook::onRecycle uses these records to unpair an owner's views,
 * while DragonBonesTeardown::run only drops them. All of it goes through one map shared by the
 * process.
 */
#include "bindings/dragonbones/manual/DragonBonesViews.h"

#include <unordered_map>
#include <vector>

#include "bindings/dragonbones/manual/RecycleHook.h"

namespace kite {
namespace bindings {

namespace {

// Allocated once and never deleted, so it stays usable during static destruction.
std::unordered_map<const void*, std::vector<const void*>>& viewsByOwner() {
    static auto* views = new std::unordered_map<const void*, std::vector<const void*>>();
    return *views;
}

}  // namespace

bool DragonBonesViews::toScript(void* member, const void* owner, se::Class* cls, Pairing pairing, se::Value* out) {
    if (member == nullptr) {
        out->setNull();
        return true;
    }
    // Without a class, only a member that already has a script object can be converted.
    if (cls == nullptr && se::NativePtrToSeObjectMap::find(member) == se::NativePtrToSeObjectMap::end()) {
        out->setUndefined();
        return false;
    }
    if (!nativeToScriptObject(member, cls, out, pairing)) return false;
    if (owner != nullptr) record(owner, member);
    return true;
}

void DragonBonesViews::record(const void* owner, const void* member) {
    std::vector<const void*>& members = viewsByOwner()[owner];
    // A member read many times is listed once.
    for (const void* known : members) {
        if (known == member) return;
    }
    members.push_back(member);
}

void DragonBonesViews::releaseViewsOf(const void* owner) {
    auto found = viewsByOwner().find(owner);
    if (found == viewsByOwner().end()) return;
    // Taken out of the map first, so the loop walks a list of its own whatever happens to the map
    // meanwhile.
    const std::vector<const void*> members = std::move(found->second);
    viewsByOwner().erase(found);
    for (const void* member : members) RecycleHook::unpairScriptObjectOf(const_cast<void*>(member));
}

void DragonBonesViews::forgetAll() { viewsByOwner().clear(); }

size_t DragonBonesViews::ownerCount() { return viewsByOwner().size(); }

}  // namespace bindings
}  // namespace kite
