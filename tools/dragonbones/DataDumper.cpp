#include "tools/dragonbones/DataDumper.h"

namespace dragonBones {

std::string DataDumper::write(const DragonBonesData&, const TextureAtlasData*) {
    return std::string();
}

}  // namespace dragonBones
