/*
 * Makes attachments, filling region and mesh ones from the atlas region found under their path.
 * The region's UVs, turn, offsets and sizes are copied in, and a path with no region gives null
 * instead of an attachment. The other kinds take nothing from the atlas and are made from the name
 * alone. The skin is not used.
 */
#include "spine/runtime/AtlasAttachmentLoader.h"

#include "spine/runtime/Atlas.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"

namespace spine {

AtlasAttachmentLoader::AtlasAttachmentLoader(Atlas* atlas) : _atlas(atlas) {}

// With no atlas, each lookup gives null, so no region or mesh attachment can be made.
AtlasRegion* AtlasAttachmentLoader::findRegion(const String& name) { return _atlas ? _atlas->findRegion(name) : nullptr; }

// The path picks the region and the name goes to the attachment, so attachments with different
// names can share one region.
RegionAttachment* AtlasAttachmentLoader::newRegionAttachment(Skin&, const String& name, const String& path) {
    AtlasRegion* region = findRegion(path);
    if (!region) return nullptr;
    RegionAttachment* attachment = new (__FILE__, __LINE__) RegionAttachment(name);
    // The atlas still owns the region and deletes it in its destructor, so it must outlive any use
    // of this pointer.
    attachment->setRendererObject(region);
    attachment->setUVs(region->u, region->v, region->u2, region->v2, region->degrees);
    attachment->setRegionOffsetX(region->offsetX);
    attachment->setRegionOffsetY(region->offsetY);
    attachment->setRegionWidth((float)region->width);
    attachment->setRegionHeight((float)region->height);
    attachment->setRegionOriginalWidth((float)region->originalWidth);
    attachment->setRegionOriginalHeight((float)region->originalHeight);
    return attachment;
}

MeshAttachment* AtlasAttachmentLoader::newMeshAttachment(Skin&, const String& name, const String& path) {
    AtlasRegion* region = findRegion(path);
    if (!region) return nullptr;
    MeshAttachment* attachment = new (__FILE__, __LINE__) MeshAttachment(name);
    attachment->setRendererObject(region);
    // A mesh takes the region's corners and turn through separate setters, where a region
    // attachment takes them in one setUVs call.
    attachment->setRegionU(region->u);
    attachment->setRegionV(region->v);
    attachment->setRegionU2(region->u2);
    attachment->setRegionV2(region->v2);
    attachment->setRegionDegrees(region->degrees);
    attachment->setRegionOffsetX(region->offsetX);
    attachment->setRegionOffsetY(region->offsetY);
    attachment->setRegionWidth((float)region->width);
    attachment->setRegionHeight((float)region->height);
    attachment->setRegionOriginalWidth((float)region->originalWidth);
    attachment->setRegionOriginalHeight((float)region->originalHeight);
    return attachment;
}

BoundingBoxAttachment* AtlasAttachmentLoader::newBoundingBoxAttachment(Skin&, const String& name) {
    return new (__FILE__, __LINE__) BoundingBoxAttachment(name);
}

PathAttachment* AtlasAttachmentLoader::newPathAttachment(Skin&, const String& name) {
    return new (__FILE__, __LINE__) PathAttachment(name);
}

PointAttachment* AtlasAttachmentLoader::newPointAttachment(Skin&, const String& name) {
    return new (__FILE__, __LINE__) PointAttachment(name);
}

ClippingAttachment* AtlasAttachmentLoader::newClippingAttachment(Skin&, const String& name) {
    return new (__FILE__, __LINE__) ClippingAttachment(name);
}

// Does nothing, so the atlas region set above stays the renderer object.
void AtlasAttachmentLoader::configureAttachment(Attachment*) {}

}  // namespace spine
