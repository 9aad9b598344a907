#pragma once

#include <string>

namespace dragonBones {

// Writes DragonBones JSON data in the binary "DBDT" form: the runtime's own reading of the
// JSON fills the vertex, frame and timeline arrays, which become the file's blocks; the
// JSON, with meshes and animations replaced by where their records lie, becomes the header.
class BinaryExporter {
public:
    // False with a reason in error when the JSON is unreadable or refused by the runtime.
    static bool convert(const std::string& json, std::string& out, std::string& error);
};

}  // namespace dragonBones
