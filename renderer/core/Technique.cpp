/*
 * Numbers techniques from a shared counter and fills a technique with copies of another's passes,
 * under the source's id.
 */
#include "renderer/core/Technique.h"

#include "renderer/core/Pass.h"

namespace kite {
namespace renderer {

namespace {
int32_t takeTechniqueId() {
    static int32_t counter = 0;
    return counter++;
}
}  // namespace

Technique::Technique(const std::string& name, const Vector<Pass>& passes) : _id(takeTechniqueId()), _passes(passes) {}

Technique::Technique() = default;

Technique::~Technique() = default;

void Technique::copy(const Technique& other) {
    _id = other._id;
    // Emptied first, so the result holds only the new copies.
    _passes.clear();
    Pass::appendCopies(other._passes, _passes);
}

}  // namespace renderer
}  // namespace kite
