#pragma once

#include "spine/integration/AttachUtilBase.h"
#include "spine/integration/SkeletonCache.h"

namespace spine {

// Moves the attached nodes of a cache-mode skeleton with the bone matrices of the frame
// just drawn, never with the cache's own skeleton, which may be posed elsewhere for baking.
class CacheModeAttachUtil final : public AttachUtilBase {
public:
    CacheModeAttachUtil() = default;
    ~CacheModeAttachUtil() override = default;

    // A node past the frame's bones is only hidden: a later frame may carry more bones.
    void updateAttachedNodes(kite::renderer::NodeProxy* node, const SkeletonCache::CachedFrame* frame);
};

}  // namespace spine
