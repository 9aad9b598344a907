/*
 * Keeps one shared ArmatureCache per key, creating it on first demand and holding a reference
 * until the key is removed or the manager is destroyed.
 */
#include "dragonbones/integration/ArmatureCacheMgr.h"

#include "dragonbones/integration/ArmatureCache.h"

namespace dragonBones {

namespace {
ArmatureCacheMgr* instance = nullptr;
}

ArmatureCacheMgr* ArmatureCacheMgr::getInstance() {
    if (instance == nullptr) instance = new ArmatureCacheMgr();
    return instance;
}

void ArmatureCacheMgr::destroyInstance() {
    delete instance;
    instance = nullptr;
}

ArmatureCacheMgr::~ArmatureCacheMgr() { removeArmatureCache(""); }

ArmatureCache* ArmatureCacheMgr::buildArmatureCache(const std::string& armatureName, const std::string& armatureKey,
                                                    const std::string& atlasUUID) {
    auto found = _caches.find(armatureKey);
    // A hit depends on armatureKey alone; the armature name and the atlas matter only when a cache
    // is created.
    if (found != _caches.end() && found->second != nullptr) return found->second;
    auto* cache = new ArmatureCache(armatureName, armatureKey, atlasUUID);
    // The map holds a reference of its own; the creator's goes with the autorelease pool.
    cache->retain();
    cache->autorelease();
    if (found != _caches.end()) _caches.erase(found);
    _caches[armatureKey] = cache;
    return cache;
}

// Matches by substring, so the key "ab" also removes a cache stored under "xaby".
void ArmatureCacheMgr::removeArmatureCache(const std::string& armatureKey) {
    for (auto it = _caches.begin(); it != _caches.end();) {
        if (it->first.find(armatureKey) == std::string::npos) {
            ++it;
            continue;
        }
        ArmatureCache* cache = it->second;
        // The entry leaves the map before the release, which may destroy the cache. One that is
        // retained elsewhere lives on.
        it = _caches.erase(it);
        if (cache != nullptr) cache->release();
    }
}

}  // namespace dragonBones
