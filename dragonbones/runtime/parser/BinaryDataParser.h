#pragma once

#include <cstddef>

#include "dragonbones/runtime/parser/JSONDataParser.h"

namespace dragonBones {

class DragonBonesData;

// Reads the binary "DBDT" form: tag, version, header length, JSON header, then the
// 16-bit integer, float, frame integer, frame float, frame and timeline blocks the header's
// "offset" list places. Takes bytes and their length (binary data holds NULs); every
// length and offset is checked before use and a truncated or lying file is refused with
// one log line.
class BinaryDataParser {
public:
    static bool isBinary(const char* bytes, std::size_t length);

    DragonBonesData* parseDragonBonesData(const char* bytes, std::size_t length, float scale = 1.0f);

private:
    JSONDataParser _headerParser;
};

}  // namespace dragonBones
