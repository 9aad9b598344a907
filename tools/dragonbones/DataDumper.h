#pragma once

#include <string>

namespace dragonBones {

class DragonBonesData;
class TextureAtlasData;

// The parsed data as text, names sorted, in the form the oracle prints.
class DataDumper {
public:
    static std::string write(const DragonBonesData& data, const TextureAtlasData* atlas);
};

}  // namespace dragonBones
