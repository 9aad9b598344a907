#pragma once

#include <string>
#include <vector>

namespace se {

// What a context of the running machine holds before any binding adds to it: the
// language's own globals, which a listing of what the runtime defines leaves out.
class FreshContext {
public:
    // The own property names of a new context's global object; empty without a machine.
    static std::vector<std::string> globalNames();
};

}  // namespace se
