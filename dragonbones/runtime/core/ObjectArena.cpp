/*
 * Serves small objects from large mapped blocks and larger ones from the heap. A request is
 * rounded up to a size class; a freed piece of that class is reused first, and only then is fresh
 * space cut from the current block. Release finds the class from the byte count alone, so the
 * caller has to pass the same size it allocated.
 */
#include "dragonbones/runtime/core/ObjectArena.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KITE_DRAGONBONES_ARENA_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KITE_DRAGONBONES_ARENA_ON_HEAP 1
#endif
#endif

namespace dragonBones {

#if defined(KITE_DRAGONBONES_ARENA_ON_HEAP)

void* ObjectArena::allocate(std::size_t bytes) { return ::operator new(bytes, std::nothrow); }

void ObjectArena::release(void* memory, std::size_t) { ::operator delete(memory); }

#else

namespace {

constexpr std::size_t kGranule = 16;                 // the heap's alignment
constexpr std::size_t kLargest = 4096;               // larger objects go to the heap
constexpr std::size_t kHugePage = 2 * 1024 * 1024;   // what the system's huge pages span
constexpr std::size_t kBlockBytes = 8 * kHugePage;

// Lies in the first bytes of a freed piece, so the free lists need no memory of their own; the
// smallest piece, 16 bytes, has room for the pointer.
struct FreeEntry {
    FreeEntry* next;
};

struct Arena {
    // Indexed by size class from 1 to 256; index 0 stays unused, as requests of zero bytes go to
    // the heap.
    FreeEntry* freeLists[kLargest / kGranule + 1] = {};
    char* next = nullptr;
    char* end = nullptr;
};

Arena& arena() {
    static Arena* instance = new Arena();  // outlives static destructors
    return *instance;
}

// Rounds up: 40 bytes give class 3, a piece of 48.
std::size_t classOf(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule; }

// A new block aligned to a huge page, so the system can back all of it with them.
bool addBlock(Arena& a) {
    // One huge page more than needed is mapped so that an aligned start must lie within reach; the
    // ends are unmapped below. A mapping that starts 512 KiB past a boundary gives up 1.5 MiB in
    // front and 512 KiB behind.
    void* mapped = mmap(nullptr, kBlockBytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t tail = start + kBlockBytes + kHugePage - (aligned + kBlockBytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + kBlockBytes), tail);
#if defined(MADV_HUGEPAGE)  // a Linux advice; elsewhere the block keeps the system's pages
    madvise(reinterpret_cast<void*>(aligned), kBlockBytes, MADV_HUGEPAGE);
#endif
    a.next = reinterpret_cast<char*>(aligned);
    a.end = a.next + kBlockBytes;
    return true;
}

}  // namespace

void* ObjectArena::allocate(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargest) return ::operator new(bytes, std::nothrow);
    Arena& a = arena();
    const std::size_t sizeClass = classOf(bytes);
    if (FreeEntry* entry = a.freeLists[sizeClass]) {
        a.freeLists[sizeClass] = entry->next;
        return entry;
    }
    const std::size_t rounded = sizeClass * kGranule;
    if (static_cast<std::size_t>(a.end - a.next) < rounded && !addBlock(a)) return ::operator new(bytes, std::nothrow);
    void* memory = a.next;
    a.next += rounded;
    return memory;
}

void ObjectArena::release(void* memory, std::size_t bytes) {
    if (memory == nullptr) return;
    if (bytes == 0 || bytes > kLargest) {
        ::operator delete(memory);
        return;
    }
    Arena& a = arena();
    const std::size_t sizeClass = classOf(bytes);
    auto* entry = static_cast<FreeEntry*>(memory);
    entry->next = a.freeLists[sizeClass];
    a.freeLists[sizeClass] = entry;
}

#endif

}  // namespace dragonBones
