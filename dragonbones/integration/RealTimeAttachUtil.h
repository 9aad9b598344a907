#pragma once

#include "dragonbones/integration/AttachUtilBase.h"

namespace dragonBones {

// Moves the attached nodes of a live armature after its display wrote it.
class RealTimeAttachUtil final : public AttachUtilBase {
public:
    RealTimeAttachUtil() = default;
    ~RealTimeAttachUtil() override = default;

    // armature is the one the display holds now; a held bone no longer in its tree is
    // never read, since a full or cleared pool may have deleted it.
    void updateAttachedNodes(kite::renderer::NodeProxy* armatureNode, Armature* armature);
};

}  // namespace dragonBones
