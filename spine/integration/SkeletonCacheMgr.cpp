/*
 * Builds skeleton caches on first request and keeps them in a map by uuid until they are removed
 * or the manager is destroyed.
 */
#include "spine/integration/SkeletonCacheMgr.h"

#include "spine/integration/SkeletonCache.h"

namespace spine {

namespace {
SkeletonCacheMgr* instance = nullptr;
}

SkeletonCacheMgr* SkeletonCacheMgr::getInstance() {
    if (instance == nullptr) instance = new SkeletonCacheMgr();
    return instance;
}

void SkeletonCacheMgr::destroyInstance() {
    delete instance;
    instance = nullptr;
}

SkeletonCacheMgr::~SkeletonCacheMgr() {
    for (auto& entry : _caches) entry.second->release();
    _caches.clear();
}

SkeletonCache* SkeletonCacheMgr::buildSkeletonCache(const std::string& uuid) {
    auto found = _caches.find(uuid);
    if (found != _caches.end()) return found->second;
    // The new cache's own count is the map's.
    auto* cache = new SkeletonCache();
    cache->initWithUUID(uuid);
    _caches.emplace(uuid, cache);
    return cache;
}

void SkeletonCacheMgr::removeSkeletonCache(const std::string& uuid) {
    auto found = _caches.find(uuid);
    if (found == _caches.end()) return;
    SkeletonCache* cache = found->second;
    // Only the map's count goes: a player that retained the cache keeps it, while the next request
    // for this uuid builds a separate one.
    _caches.erase(found);
    cache->release();
}

}  // namespace spine
