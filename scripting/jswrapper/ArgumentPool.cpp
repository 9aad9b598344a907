#include "scripting/jswrapper/ArgumentPool.h"

namespace se {
namespace internal {

void ArgumentPool::grow() {
    // The arrays live as long as the process; between calls they hold no values.
    _arrays.emplace_back(new ValueArray());
    _arrays.back()->reserve(10);
}

}  // namespace internal
}  // namespace se
