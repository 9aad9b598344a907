#pragma once

#include <string>
#include <unordered_map>

namespace spine {

class SkeletonCache;

// The process-wide shared caches by uuid, so each skeleton data is baked once however many
// cache-mode skeletons show it. The map holds one reference to every cache it stores.
class SkeletonCacheMgr {
public:
    static SkeletonCacheMgr* getInstance();
    static void destroyInstance();

    SkeletonCacheMgr() = default;
    ~SkeletonCacheMgr();
    SkeletonCacheMgr(const SkeletonCacheMgr&) = delete;
    SkeletonCacheMgr& operator=(const SkeletonCacheMgr&) = delete;

    // The cache of the uuid, built over the uuid's skeleton data on first request; callers
    // that keep it retain it.
    SkeletonCache* buildSkeletonCache(const std::string& uuid);
    void removeSkeletonCache(const std::string& uuid);

private:
    std::unordered_map<std::string, SkeletonCache*> _caches;
};

}  // namespace spine
