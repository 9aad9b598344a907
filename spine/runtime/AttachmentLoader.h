#pragma once

#include "spine/runtime/SpineObject.h"

namespace spine {

class Attachment;
class BoundingBoxAttachment;
class ClippingAttachment;
class MeshAttachment;
class PathAttachment;
class PointAttachment;
class RegionAttachment;
class Skin;
class String;

// Makes the attachments a skeleton reader asks for; null refuses one (the reader fails).
class AttachmentLoader : public SpineObject {
public:
    AttachmentLoader();
    ~AttachmentLoader() override;

    virtual RegionAttachment* newRegionAttachment(Skin& skin, const String& name, const String& path) = 0;
    virtual MeshAttachment* newMeshAttachment(Skin& skin, const String& name, const String& path) = 0;
    virtual BoundingBoxAttachment* newBoundingBoxAttachment(Skin& skin, const String& name) = 0;
    virtual PathAttachment* newPathAttachment(Skin& skin, const String& name) = 0;
    virtual PointAttachment* newPointAttachment(Skin& skin, const String& name) = 0;
    virtual ClippingAttachment* newClippingAttachment(Skin& skin, const String& name) = 0;
    // Called once an attachment is completely read.
    virtual void configureAttachment(Attachment* attachment) = 0;
};

}  // namespace spine
