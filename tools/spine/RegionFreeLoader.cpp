/*
 * Creates each kind of attachment with nothing but its name, ignoring the skin and the path it is
 * given. No lookup takes place, so none can fail for want of an atlas, and a skeleton can be
 * loaded without its images. Whatever else an attachment needs has to be set by the caller
 * afterwards.
 */
#include "tools/spine/RegionFreeLoader.h"

#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"

namespace kite {
namespace spinetool {

using namespace spine;

RegionAttachment* RegionFreeLoader::newRegionAttachment(Skin&, const String& name, const String&) {
    return new RegionAttachment(name);
}
MeshAttachment* RegionFreeLoader::newMeshAttachment(Skin&, const String& name, const String&) {
    return new MeshAttachment(name);
}
BoundingBoxAttachment* RegionFreeLoader::newBoundingBoxAttachment(Skin&, const String& name) {
    return new BoundingBoxAttachment(name);
}
PathAttachment* RegionFreeLoader::newPathAttachment(Skin&, const String& name) { return new PathAttachment(name); }
PointAttachment* RegionFreeLoader::newPointAttachment(Skin&, const String& name) { return new PointAttachment(name); }
ClippingAttachment* RegionFreeLoader::newClippingAttachment(Skin&, const String& name) {
    return new ClippingAttachment(name);
}
// Empty because the attachments made here have no region or other resource to finish setting up.
void RegionFreeLoader::configureAttachment(Attachment*) {}

}  // namespace spinetool
}  // namespace kite
