#pragma once

#include "dragonbones/integration/ArmatureCache.h"
#include "dragonbones/integration/AttachUtilBase.h"

namespace dragonBones {

// Moves the attached nodes of a cached display with the bone matrices of the frame it drew.
class CacheModeAttachUtil final : public AttachUtilBase {
public:
    CacheModeAttachUtil() = default;
    ~CacheModeAttachUtil() override = default;

    void updateAttachedNodes(kite::renderer::NodeProxy* armatureNode, const ArmatureCache::CachedFrame& frame);
};

}  // namespace dragonBones
