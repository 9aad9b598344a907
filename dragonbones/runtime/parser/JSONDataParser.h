#pragma once

#include <cstddef>
#include <string>

namespace dragonBones {

class DragonBonesData;
class TextureAtlasData;

// Reads DragonBones JSON (data versions 4.0 to 5.6) and texture atlas JSON. Outside
// files are checked as they are read: a file with wrong types, missing or duplicate
// names, dangling references, parent loops or out-of-range indices is refused with one
// log line, and nothing of it is kept.
class JSONDataParser {
public:
    // Null on failure.
    DragonBonesData* parseDragonBonesData(const char* rawData, std::size_t length, float scale = 1.0f);
    // The JSON header of a binary file, read into data whose arrays are already filled
    // from the file's blocks. Null on failure (data is then returned to its pool).
    DragonBonesData* parseBinaryHeader(const char* header, std::size_t length, DragonBonesData* data, float scale);
    // Fills the given (empty) atlas; false on failure, leaving regions already filed to
    // the caller's clear.
    bool parseTextureAtlasData(const char* rawData, std::size_t length, TextureAtlasData& textureAtlasData,
                               float scale = 1.0f);
};

}  // namespace dragonBones
