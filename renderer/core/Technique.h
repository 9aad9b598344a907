#pragma once

#include "foundation/Ref.h"
#include "foundation/RefVector.h"

#include <cstdint>
#include <string>

namespace kite {
namespace renderer {

class Pass;

// An ordered list of passes with a numeric id; clones share the id of their source.
class Technique final : public Ref {
public:
    class Parameter;

    // Takes the next id (the first technique made gets 0) and retains every pass. The
    // name only identifies the technique to script; it is not kept.
    Technique(const std::string& name, const Vector<Pass>& passes);
    // Id 0 and no passes: the target of copy.
    Technique();
    ~Technique() override;

    // Same id; the passes become new copies of the source's passes.
    void copy(const Technique& other);

    int32_t getId() const { return _id; }
    Vector<Pass>& getPasses() { return _passes; }
    const Vector<Pass>& getPasses() const { return _passes; }

private:
    int32_t _id = 0;
    Vector<Pass> _passes;
};

}  // namespace renderer
}  // namespace kite

#include "renderer/core/TechniqueParameter.h"
