// DragonBones skeleton data in the binary "DBDT" form, parsed, built and played.
#include <cstdint>
#include <vector>

#include "tests/fuzz/DragonBonesPlay.h"
#include "tools/dragonbones/HeadlessFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(data, data + size);
    dragonBones::HeadlessFactory factory;
    if (factory.parseDragonBonesData(bytes.data(), bytes.size(), "fuzz")) kite::fuzz::playEveryArmature(factory, "fuzz");
    return 0;
}
