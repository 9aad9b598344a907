/*
 * Keeps one process-wide registry of pools per type index and a list of the objects now in use. An
 * object is born live, moves to its pool when returned and comes back live when taken again, so
 * the live list and _isInPool have to change together. returnToPool clears an object before
 * storing it, which is why a borrowed one needs no reset. Nothing here locks the registry, so its
 * users must stay on one thread.
 */
#include "dragonbones/runtime/core/BaseObject.h"

#include <algorithm>
#include <map>

#include "dragonbones/runtime/core/ObjectArena.h"
#include "foundation/Log.h"

namespace dragonBones {

namespace {

struct PoolRegistry {
    std::size_t lastTypeIndex = 0;
    unsigned int hashCounter = 0;
    unsigned int defaultMaxCount = 3000;
    bool checkEnabled = true;
    std::map<std::size_t, unsigned int> maxCounts;
    std::map<std::size_t, std::vector<BaseObject*>> pools;
    std::vector<BaseObject*> live;
    BaseObject::RecycleHook hook;
};

PoolRegistry& registry() {
    static PoolRegistry* instance = new PoolRegistry();  // outlives static destructors
    return *instance;
}

void notify(BaseObject* object, BaseObject::RecycleKind kind) {
    if (registry().hook) {
        registry().hook(object, kind);
    }
}

}  // namespace

void* BaseObject::operator new(std::size_t bytes) {
    void* memory = ObjectArena::allocate(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void* BaseObject::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return ObjectArena::allocate(bytes);
}

void BaseObject::operator delete(void* memory, std::size_t bytes) { ObjectArena::release(memory, bytes); }

// Called only when a constructor throws; without the object's size the memory stays with
// the arena.
void BaseObject::operator delete(void*, const std::nothrow_t&) noexcept {}

BaseObject::BaseObject() : hashCode(++registry().hashCounter) {
    goLive();
}

BaseObject::~BaseObject() {
    // A pooled object has already left the live list; one deleted straight from use has not.
    if (!_isInPool) {
        leaveLive();
    }
    // The derived parts are gone by now, so a hook told of Destroyed may read base fields but not
    // call getClassTypeIndex, which is pure at this point.
    notify(this, RecycleKind::Destroyed);
}

std::size_t BaseObject::nextTypeIndex() {
    // Counts before returning, so the first class gets 1 and 0 stays free to mean every class.
    return ++registry().lastTypeIndex;
}

void BaseObject::goLive() {
    auto& live = registry().live;
    _liveIndex = live.size();
    live.push_back(this);
}

void BaseObject::leaveLive() {
    auto& live = registry().live;
    // The check covers objects that forgetLiveObjects has dropped: their index is stale and may
    // point past the end or at another object.
    if (_liveIndex < live.size() && live[_liveIndex] == this) {
        // The last object fills the hole, which keeps removal constant in time. Removing A from A,
        // B, C moves C to index 0 and leaves C, B.
        live[_liveIndex] = live.back();
        live[_liveIndex]->_liveIndex = _liveIndex;
        live.pop_back();
    }
}

BaseObject* BaseObject::takeFromPool(std::size_t classTypeIndex) {
    auto found = registry().pools.find(classTypeIndex);
    if (found == registry().pools.end() || found->second.empty()) {
        return nullptr;
    }
    BaseObject* object = found->second.back();
    found->second.pop_back();
    object->goLive();
    return object;
}

void BaseObject::returnToPool() {
    if (_isInPool) {
        if (registry().checkEnabled) {
            kite::log("DragonBones: object %u returned to its pool twice", hashCode);
        }
        return;
    }
    clearObject();
    leaveLive();
    _isInPool = true;
    const std::size_t typeIndex = getClassTypeIndex();
    auto& pool = registry().pools[typeIndex];
    notify(this, RecycleKind::Returned);
    // At the limit the object is deleted instead, so the hook hears Returned and then Destroyed
    // for it. A limit of 0 keeps none.
    if (pool.size() < getMaxCount(typeIndex)) {
        pool.push_back(this);
        return;
    }
    delete this;
}

void BaseObject::clearPool(std::size_t classTypeIndex) {
    auto dropAll = [](std::vector<BaseObject*>& pool) {
        std::vector<BaseObject*> doomed;
        // The pool is emptied before the first delete, so a hook run by a destructor finds no
        // pointer in it that is about to dangle.
        doomed.swap(pool);
        for (BaseObject* object : doomed) {
            delete object;
        }
    };
    if (classTypeIndex == 0) {
        for (auto& entry : registry().pools) {
            dropAll(entry.second);
        }
        return;
    }
    auto found = registry().pools.find(classTypeIndex);
    if (found != registry().pools.end()) {
        dropAll(found->second);
    }
}

static void trimPool(std::vector<BaseObject*>& pool, unsigned int maxCount) {
    while (pool.size() > maxCount) {
        BaseObject* object = pool.back();
        pool.pop_back();
        delete object;
    }
}

void BaseObject::setMaxCount(std::size_t classTypeIndex, unsigned int maxCount) {
    auto& state = registry();
    if (classTypeIndex == 0) {
        state.defaultMaxCount = maxCount;
        // Limits set for single classes are dropped too: a class held at 50 follows the new
        // default of 10 afterwards.
        state.maxCounts.clear();
        for (auto& entry : state.pools) {
            trimPool(entry.second, maxCount);
        }
        return;
    }
    state.maxCounts[classTypeIndex] = maxCount;
    auto found = state.pools.find(classTypeIndex);
    if (found != state.pools.end()) {
        trimPool(found->second, maxCount);
    }
}

unsigned int BaseObject::getMaxCount(std::size_t classTypeIndex) {
    auto found = registry().maxCounts.find(classTypeIndex);
    return found == registry().maxCounts.end() ? registry().defaultMaxCount : found->second;
}

std::size_t BaseObject::pooledCount(std::size_t classTypeIndex) {
    auto found = registry().pools.find(classTypeIndex);
    return found == registry().pools.end() ? 0 : found->second.size();
}

const std::vector<BaseObject*>& BaseObject::getAllObjects() {
    return registry().live;
}

void BaseObject::forgetLiveObjects() {
    registry().live.clear();
}

void BaseObject::setObjectRecycleOrDestroyCallback(RecycleHook hook) {
    registry().hook = std::move(hook);
}

void BaseObject::setPoolCheck(bool enabled) {
    registry().checkEnabled = enabled;
}

}  // namespace dragonBones
