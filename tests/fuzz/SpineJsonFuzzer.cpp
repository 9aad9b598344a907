// Spine skeletons in JSON, read with attachments made without atlas regions (so every
// attachment kind is reached whatever it names), then played.
#include <cstdint>
#include <string>

#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "tests/fuzz/SpinePlay.h"
#include "tools/spine/RegionFreeLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kite::spinetool::RegionFreeLoader loader;
    spine::SkeletonJson json(&loader);
    spine::SkeletonData* skeleton = json.readSkeletonData(text.c_str(), text.size());
    if (skeleton) {
        kite::fuzz::playEveryAnimation(*skeleton);
        delete skeleton;
    }
    return 0;
}
