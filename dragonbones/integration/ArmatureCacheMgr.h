#pragma once

#include <string>
#include <unordered_map>

namespace dragonBones {

class ArmatureCache;

// The frame caches that displays of one armature key share; the manager holds one
// reference on each.
class ArmatureCacheMgr {
public:
    static ArmatureCacheMgr* getInstance();
    static void destroyInstance();

    ArmatureCacheMgr() = default;
    ~ArmatureCacheMgr();
    ArmatureCacheMgr(const ArmatureCacheMgr&) = delete;
    ArmatureCacheMgr& operator=(const ArmatureCacheMgr&) = delete;

    // The cache under the key, made (and autoreleased) when there is none.
    ArmatureCache* buildArmatureCache(const std::string& armatureName, const std::string& armatureKey,
                                      const std::string& atlasUUID);
    // Every cache whose key contains armatureKey; every cache for an empty one.
    void removeArmatureCache(const std::string& armatureKey);
    size_t getCacheCount() const { return _caches.size(); }

private:
    std::unordered_map<std::string, ArmatureCache*> _caches;
};

}  // namespace dragonBones
