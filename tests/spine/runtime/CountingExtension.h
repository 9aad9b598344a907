#pragma once

#include <set>

#include "spine/runtime/SpineExtension.h"

namespace kite {
namespace test {

// Installs itself as the runtime's extension while it lives and records which blocks are
// still allocated and which embedded addresses were reported gone.
class CountingExtension : public spine::DefaultSpineExtension {
public:
    CountingExtension();
    ~CountingExtension() override;

    void* _alloc(size_t size, const char* file, int line) override;
    void* _calloc(size_t size, const char* file, int line) override;
    void* _realloc(void* ptr, size_t size, const char* file, int line) override;
    void _free(void* mem, const char* file, int line) override;
    void _forget(void* address, const char* file, int line) override;

    size_t liveBlocks() const { return _live.size(); }
    size_t allocations() const { return _allocations; }
    bool wasForgotten(const void* address) const { return _forgotten.count(address) > 0; }

private:
    spine::SpineExtension* _previous;
    std::set<const void*> _live;
    std::set<const void*> _forgotten;
    size_t _allocations = 0;
};

}  // namespace test
}  // namespace kite
