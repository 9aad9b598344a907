#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <vector>

namespace dragonBones {

// The root of every pooled runtime object. Each class keeps a pool of cleared objects,
// keyed by a type index that is assigned once per class and stays the same for the run
// (0 stands for every class). Returned objects are cleared and kept up to the class's
// maximum count; surplus ones are deleted.
class BaseObject {
public:
    enum class RecycleKind { Returned = 0, Destroyed = 1 };
    using RecycleHook = std::function<void(BaseObject*, RecycleKind)>;

    virtual ~BaseObject();

    // Runtime objects live in the object arena (ObjectArena.h); the deleting destructor
    // passes the whole object's size.
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* memory, std::size_t bytes);
    static void operator delete(void* memory, const std::nothrow_t&) noexcept;

    virtual std::size_t getClassTypeIndex() const = 0;

    // Clears the object and puts it back into its class's pool (or deletes it when the
    // pool is full). Returning an object twice is a fault the in-pool check reports.
    void returnToPool();

    unsigned int hashCode = 0;
    bool _isInPool = false;

    template <class T>
    static std::size_t typeIndexOf() {
        static const std::size_t index = nextTypeIndex();
        return index;
    }

    // A pooled object of class T, cleared, or a new one.
    template <class T>
    static T* borrowObject() {
        BaseObject* reused = takeFromPool(typeIndexOf<T>());
        T* object = reused ? static_cast<T*>(reused) : new T();
        object->_isInPool = false;
        return object;
    }

    // Empties the pool of one class (0: every pool); the pooled objects are deleted.
    static void clearPool(std::size_t classTypeIndex = 0);
    // How many cleared objects the class keeps; 0 as index sets every class and the default.
    static void setMaxCount(std::size_t classTypeIndex, unsigned int maxCount);
    static unsigned int getMaxCount(std::size_t classTypeIndex);
    static std::size_t pooledCount(std::size_t classTypeIndex);

    // Objects made and not yet back in a pool or deleted (in no particular order).
    static const std::vector<BaseObject*>& getAllObjects();
    // Stops tracking the live objects (leaked ones a teardown gives up on), deleting none.
    static void forgetLiveObjects();

    // Called for every object that goes back to its pool or is deleted.
    static void setObjectRecycleOrDestroyCallback(RecycleHook hook);
    // With the check on, returning an object that is already pooled is refused with a log line.
    static void setPoolCheck(bool enabled);

protected:
    BaseObject();
    // Brings the object back to its freshly constructed state, returning what it owns.
    virtual void clearObject() = 0;

private:
    static std::size_t nextTypeIndex();
    static BaseObject* takeFromPool(std::size_t classTypeIndex);
    void goLive();
    void leaveLive();

    std::size_t _liveIndex = 0;
};

// Implements the type index of one concrete pooled class.
#define DRAGONBONES_POOLED_CLASS(T)                                                      \
public:                                                                                  \
    static std::size_t getTypeIndex() { return ::dragonBones::BaseObject::typeIndexOf<T>(); } \
    std::size_t getClassTypeIndex() const override { return getTypeIndex(); }            \
                                                                                         \
private:

}  // namespace dragonBones
