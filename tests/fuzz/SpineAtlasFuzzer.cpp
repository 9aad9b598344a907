// Spine texture atlases: pages and regions read without loading textures, each region
// then looked up by name as attachments find them.
#include <cstdint>
#include <vector>

#include "spine/runtime/Atlas.h"
#include "spine/runtime/AtlasRegion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> text(data, data + size);
    spine::Atlas atlas(text.data(), static_cast<int>(text.size()), "", nullptr, false);
    spine::Vector<spine::AtlasRegion*>& regions = atlas.getRegions();
    for (size_t i = 0; i < regions.size() && i < 64; ++i) {
        atlas.findRegion(regions[i]->name);
    }
    return 0;
}
