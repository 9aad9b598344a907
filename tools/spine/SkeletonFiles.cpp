#include "tools/spine/SkeletonFiles.h"

#include "spine/runtime/Atlas.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"

namespace kite {
namespace spinetool {

SkeletonFiles::~SkeletonFiles() {
    delete _data;
    delete _atlas;
}

bool SkeletonFiles::load(const std::string& skeletonPath, const std::string& atlasPath) {
    // Pages keep the size the atlas text gives: dumps need no textures.
    _atlas = new spine::Atlas(spine::String(atlasPath.c_str()), nullptr, false);
    if (!_atlas->getError().isEmpty()) {
        _error = _atlas->getError().buffer();
        return false;
    }
    spine::SkeletonJson json(_atlas);
    _data = json.readSkeletonDataFile(spine::String(skeletonPath.c_str()));
    if (!_data) {
        _error = json.getError().buffer() ? json.getError().buffer() : "unknown error";
        return false;
    }
    return true;
}

}  // namespace spinetool
}  // namespace kite
