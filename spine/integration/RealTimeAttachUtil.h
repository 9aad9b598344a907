#pragma once

#include "spine/integration/AttachUtilBase.h"

namespace spine {

// Moves the attached nodes of a live skeleton after each render.
class RealTimeAttachUtil final : public AttachUtilBase {
public:
    RealTimeAttachUtil() = default;
    ~RealTimeAttachUtil() override = default;

    void updateAttachedNodes(kite::renderer::NodeProxy* node, Skeleton* skeleton);
};

}  // namespace spine
