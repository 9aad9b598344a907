// DragonBones texture atlases (the "_tex.json" files): pages and their sub-textures.
#include <cstdint>
#include <string>

#include "tools/dragonbones/HeadlessFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    dragonBones::HeadlessFactory factory;
    factory.parseTextureAtlasData(text.c_str(), nullptr, "fuzz");
    return 0;
}
