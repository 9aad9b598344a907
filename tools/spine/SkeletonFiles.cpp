/*
 * Reads an atlas and then a skeleton from disk and keeps both for one owner. The atlas comes first
 * since either skeleton reader needs it, and a failed step leaves its reason in _error for the
 * caller.
 */
#include "tools/spine/SkeletonFiles.h"

#include "spine/runtime/Atlas.h"
#include "spine/runtime/SkeletonBinary.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"

namespace kite {
namespace spinetool {

// Attachments in the data may point into the atlas, so the data goes first.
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
    spine::String path(skeletonPath.c_str());
    // The test is case-sensitive, and a bare ".skel" counts as JSON.
    bool binary = skeletonPath.size() > 5 && skeletonPath.compare(skeletonPath.size() - 5, 5, ".skel") == 0;
    if (binary) {
        spine::SkeletonBinary reader(_atlas);
        _data = reader.readSkeletonDataFile(path);
        if (!_data) _error = reader.getError().buffer() ? reader.getError().buffer() : "unknown error";
    } else {
        spine::SkeletonJson reader(_atlas);
        _data = reader.readSkeletonDataFile(path);
        if (!_data) _error = reader.getError().buffer() ? reader.getError().buffer() : "unknown error";
    }
    return _data != nullptr;
}

}  // namespace spinetool
}  // namespace kite
