#pragma once

#include <string>

namespace kite {
namespace apidocs {

// The one-line meanings of the reference, and the declared signatures of the functions no
// binding table describes (hand-written ones), by script path ("jsb.loadImage").
class ApiDescriptions {
public:
    struct Description {
        const char* path;
        const char* signature;  // "(path: string): any", or null: from the tables or any arguments
        const char* meaning;
    };
    // Null when the path has none.
    static const Description* find(const std::string& path);
};

}  // namespace apidocs
}  // namespace kite
