#pragma once

#include "spine/runtime/AttachmentLoader.h"

namespace spine {

class Atlas;
class AtlasRegion;

// Cuts region and mesh attachments from an atlas's regions by path; the region becomes the
// attachment's renderer object until configureAttachment replaces it.
class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(Atlas* atlas);

    RegionAttachment* newRegionAttachment(Skin& skin, const String& name, const String& path) override;
    MeshAttachment* newMeshAttachment(Skin& skin, const String& name, const String& path) override;
    BoundingBoxAttachment* newBoundingBoxAttachment(Skin& skin, const String& name) override;
    PathAttachment* newPathAttachment(Skin& skin, const String& name) override;
    PointAttachment* newPointAttachment(Skin& skin, const String& name) override;
    ClippingAttachment* newClippingAttachment(Skin& skin, const String& name) override;
    void configureAttachment(Attachment* attachment) override;

    AtlasRegion* findRegion(const String& name);

private:
    Atlas* _atlas;
};

}  // namespace spine
