// Spine skeletons in the binary form, read with attachments made without atlas regions,
// then played.
#include <cstdint>
#include <vector>

#include "spine/runtime/SkeletonBinary.h"
#include "spine/runtime/SkeletonData.h"
#include "tests/fuzz/SpinePlay.h"
#include "tools/spine/RegionFreeLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    kite::spinetool::RegionFreeLoader loader;
    spine::SkeletonBinary binary(&loader);
    spine::SkeletonData* skeleton = binary.readSkeletonData(bytes.data(), static_cast<int>(bytes.size()));
    if (skeleton) {
        kite::fuzz::playEveryAnimation(*skeleton);
        delete skeleton;
    }
    return 0;
}
