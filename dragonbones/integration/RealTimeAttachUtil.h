#pragma once

#include "dragonbones/integration/AttachUtilBase.h"

namespace dragonBones {

// Moves the attached nodes of a live armature after its display wrote it.
class RealTimeAttachUtil final : public AttachUtilBase {
public:
    RealTimeAttachUtil() = default;
    ~RealTimeAttachUtil() override = default;

    void updateAttachedNodes(kite::renderer::NodeProxy* armatureNode);
};

}  // namespace dragonBones
