#pragma once

#include <map>
#include <string>

#include "tools/api-docs/ApiModel.h"

namespace kite {
namespace apidocs {

// docs/script-api: README.md (the index), globals.md (the global object's own names) and one
// page per namespace object, each class with its constructor, methods (every count form with
// its conversions), properties and constants.
class ReferenceWriter {
public:
    // File name to content.
    static std::map<std::string, std::string> write(const ApiModel& model);
};

}  // namespace apidocs
}  // namespace kite
