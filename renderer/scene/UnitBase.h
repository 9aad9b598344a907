#pragma once

#include <cstddef>

namespace kite {
namespace renderer {

// One block of node slots that script allocates at once; unitID is its place in the pool.
class UnitBase {
public:
    virtual ~UnitBase() = default;

    size_t unitID = 0;
};

}  // namespace renderer
}  // namespace kite
