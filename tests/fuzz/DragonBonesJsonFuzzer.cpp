// DragonBones skeleton data in JSON, parsed, built and played.
#include <cstdint>
#include <string>

#include "tests/fuzz/DragonBonesPlay.h"
#include "tools/dragonbones/HeadlessFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    dragonBones::HeadlessFactory factory;
    if (factory.parseDragonBonesData(text.c_str(), "fuzz")) kite::fuzz::playEveryArmature(factory, "fuzz");
    return 0;
}
