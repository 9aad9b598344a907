// Attachments: the base, the vertex attachments and their kinds, points and regions.
#include "bindings/core/ClassBinding.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "bindings/spine/manual/UnownedAttachments.h"
#include "spine/runtime/Attachment.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/VertexAttachment.h"

namespace {

namespace kb = kite::bindings;
using kb::SpineModule;
using namespace spine;

// Every class's "copy" is the runtime's virtual one, so the copy is of the receiver's own
// kind whichever class's "copy" was called.
Attachment* copyAttachment(Attachment* self) {
    // Takes the base type, so this one function can serve the copy row of each attachment class
    // below; the virtual call then picks the right kind. A mesh bound through kMeshAttachment, for
    // example, still comes back as a mesh.
    Attachment* copy = self->copy();
    // A fresh copy belongs to no skin or slot yet, and the classes here have no finalizer that
    // would free it with its script object. It is therefore handed over to be kept before script
    // sees it; without this step nothing would be responsible for it.
    kb::keepUntilOwned(copy);
    return copy;
}

MeshAttachment* newLinkedMesh(MeshAttachment* self) {
    // The other way besides copy by which script makes a new attachment in this file. In Spine a
    // linked mesh takes its geometry from a parent mesh instead of holding its own, so it depends
    // on that parent staying alive.
    MeshAttachment* linked = self->newLinkedMesh();
    // The linked mesh starts out without an owner just as a copy does. The row in kMeshAttachment
    // must go on naming this function: bound to the runtime's member directly, it would skip this
    // step.
    kb::keepUntilOwned(linked);
    return linked;
}

// The runtime copies into a target; there is nothing to copy into without one.
constexpr auto kCopyTo = kb::method("copyTo", &VertexAttachment::copyTo).args<kb::AsPresentObject>();

// The reference count is open to script through reference and dereference. With no finalizer, a
// script object that is collected does not lower the count, so each reference made from script has
// to be matched by a dereference from script, and one too many takes away a count that another
// holder relies on.
constexpr auto kAttachment = kb::bindClass<SpineModule, Attachment>("Attachment", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getRefCount", &Attachment::getRefCount),
          kb::method("reference", &Attachment::reference),
          kb::method("getName", &Attachment::getName),
          kb::method("dereference", &Attachment::dereference),
          kb::method("copy", &copyAttachment));

// Naming Attachment as the base lets the rows for the name, the count and copy stand in
// kAttachment alone. The kinds derived from this class get their vertex rows from here in the same
// way, so a row for all of them belongs in this table.
constexpr auto kVertexAttachment = kb::bindClass<SpineModule, VertexAttachment, Attachment>("VertexAttachment", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getVertices", &VertexAttachment::getVertices),
          kb::method("getDeformAttachment", &VertexAttachment::getDeformAttachment),
          kb::method("getId", &VertexAttachment::getId),
          kCopyTo,
          kb::method("setDeformAttachment", &VertexAttachment::setDeformAttachment),
          kb::method("getWorldVerticesLength", &VertexAttachment::getWorldVerticesLength),
          kb::method("setWorldVerticesLength", &VertexAttachment::setWorldVerticesLength));

// A bounding box adds no data of its own to what script can reach: its polygon is the vertex list
// of the base class.
constexpr auto kBoundingBoxAttachment = kb::bindClass<SpineModule, BoundingBoxAttachment, VertexAttachment>("BoundingBoxAttachment", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("copy", &copyAttachment));

// The end slot is SlotData, the setup description, and not the live slot of one skeleton. Clipping
// begins at the slot that holds this attachment and runs through the draw order to the end slot,
// so changing it alters which slots are clipped.
constexpr auto kClippingAttachment = kb::bindClass<SpineModule, ClippingAttachment, VertexAttachment>("ClippingAttachment", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setEndSlot", &ClippingAttachment::setEndSlot),
          kb::method("copy", &copyAttachment),
          kb::method("getEndSlot", &ClippingAttachment::getEndSlot));

// The region setters only store values. In Spine the texture coordinates that getUVs returns are
// computed by updateUVs from the region's rectangle, its rotation and the coordinates from
// getRegionUVs. After a change to the region, script has to call updateUVs, or the mesh goes on
// drawing with the old coordinates. Set all the region values first and call it once at the end.
constexpr auto kMeshAttachment = kb::bindClass<SpineModule, MeshAttachment, VertexAttachment>("MeshAttachment", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setRegionOriginalHeight", &MeshAttachment::setRegionOriginalHeight),
          kb::method("setRegionOffsetY", &MeshAttachment::setRegionOffsetY),
          kb::method("setRegionOffsetX", &MeshAttachment::setRegionOffsetX),
          kb::method("copy", &copyAttachment),
          kb::method("getRegionOriginalWidth", &MeshAttachment::getRegionOriginalWidth),
          kb::method("getWidth", &MeshAttachment::getWidth),
          kb::method("setParentMesh", &MeshAttachment::setParentMesh),
          kb::method("setWidth", &MeshAttachment::setWidth),
          kb::method("setRegionRotate", &MeshAttachment::setRegionRotate),
          kb::method("setRegionDegrees", &MeshAttachment::setRegionDegrees),
          kb::method("getUVs", &MeshAttachment::getUVs),
          kb::method("getRegionDegrees", &MeshAttachment::getRegionDegrees),
          kb::method("getRegionHeight", &MeshAttachment::getRegionHeight),
          kb::method("getRegionU2", &MeshAttachment::getRegionU2),
          kb::method("getHeight", &MeshAttachment::getHeight),
          kb::method("getPath", &MeshAttachment::getPath),
          kb::method("setRegionV2", &MeshAttachment::setRegionV2),
          kb::method("setRegionWidth", &MeshAttachment::setRegionWidth),
          kb::method("setRegionV", &MeshAttachment::setRegionV),
          kb::method("setPath", &MeshAttachment::setPath),
          kb::method("setRegionU", &MeshAttachment::setRegionU),
          kb::method("setHullLength", &MeshAttachment::setHullLength),
          kb::method("getColor", &MeshAttachment::getColor),
          kb::method("getRegionOriginalHeight", &MeshAttachment::getRegionOriginalHeight),
          kb::method("getEdges", &MeshAttachment::getEdges),
          kb::method("getRegionUVs", &MeshAttachment::getRegionUVs),
          kb::method("getRegionV2", &MeshAttachment::getRegionV2),
          kb::method("getRegionWidth", &MeshAttachment::getRegionWidth),
          kb::method("setHeight", &MeshAttachment::setHeight),
          kb::method("setRegionOriginalWidth", &MeshAttachment::setRegionOriginalWidth),
          kb::method("newLinkedMesh", &newLinkedMesh),
          kb::method("updateUVs", &MeshAttachment::updateUVs),
          kb::method("setRegionU2", &MeshAttachment::setRegionU2),
          kb::method("getHullLength", &MeshAttachment::getHullLength),
          kb::method("setRegionHeight", &MeshAttachment::setRegionHeight),
          kb::method("getTriangles", &MeshAttachment::getTriangles),
          kb::method("getRegionOffsetY", &MeshAttachment::getRegionOffsetY),
          kb::method("getRegionOffsetX", &MeshAttachment::getRegionOffsetX),
          kb::method("getRegionV", &MeshAttachment::getRegionV),
          kb::method("getRegionRotate", &MeshAttachment::getRegionRotate),
          kb::method("getParentMesh", &MeshAttachment::getParentMesh),
          kb::method("getRegionU", &MeshAttachment::getRegionU));

// The control points are the vertices of the base class. The two flags can be changed from script,
// but the curve lengths have a getter only: setClosed and setConstantSpeed do not come with a row
// for supplying matching lengths.
constexpr auto kPathAttachment = kb::bindClass<SpineModule, PathAttachment, VertexAttachment>("PathAttachment", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("isConstantSpeed", &PathAttachment::isConstantSpeed),
          kb::method("isClosed", &PathAttachment::isClosed),
          kb::method("setConstantSpeed", &PathAttachment::setConstantSpeed),
          kb::method("setClosed", &PathAttachment::setClosed),
          kb::method("getLengths", &PathAttachment::getLengths),
          kb::method("copy", &copyAttachment));

// Derives from Attachment directly, since a point has a position and a rotation but no vertices.
// The values are relative to the bone that carries the point; no row here gives a world position,
// so script has to work that out from the bone.
constexpr auto kPointAttachment = kb::bindClass<SpineModule, PointAttachment, Attachment>("PointAttachment", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getX", &PointAttachment::getX),
          kb::method("getY", &PointAttachment::getY),
          kb::method("getRotation", &PointAttachment::getRotation),
          kb::method("setRotation", &PointAttachment::setRotation),
          kb::method("copy", &copyAttachment),
          kb::method("setX", &PointAttachment::setX),
          kb::method("setY", &PointAttachment::setY));

// A region is a textured rectangle, not a vertex attachment, so the vertex rows are absent. As
// with the mesh, setters only store: in Spine the corner positions behind getOffset are computed
// by updateOffset, which must follow a change of size, scale, rotation or region. The corners and
// the coordinates from getUVs are lists of eight floats, two for each of the four corners. For
// setUVs, pick names the overload with four floats and a flag, as the bare member name need not
// identify one function.
constexpr auto kRegionAttachment = kb::bindClass<SpineModule, RegionAttachment, Attachment>("RegionAttachment", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setRegionOriginalHeight", &RegionAttachment::setRegionOriginalHeight),
          kb::method("setRegionOffsetY", &RegionAttachment::setRegionOffsetY),
          kb::method("setRegionOffsetX", &RegionAttachment::setRegionOffsetX),
          kb::method("getRegionOriginalWidth", &RegionAttachment::getRegionOriginalWidth),
          kb::method("setUVs", kb::pick<void(float, float, float, float, bool)>(&RegionAttachment::setUVs)),
          kb::method("getWidth", &RegionAttachment::getWidth),
          kb::method("getY", &RegionAttachment::getY),
          kb::method("getRotation", &RegionAttachment::getRotation),
          kb::method("setWidth", &RegionAttachment::setWidth),
          kb::method("setRegionWidth", &RegionAttachment::setRegionWidth),
          kb::method("getUVs", &RegionAttachment::getUVs),
          kb::method("getRegionHeight", &RegionAttachment::getRegionHeight),
          kb::method("getScaleY", &RegionAttachment::getScaleY),
          kb::method("getScaleX", &RegionAttachment::getScaleX),
          kb::method("getHeight", &RegionAttachment::getHeight),
          kb::method("getPath", &RegionAttachment::getPath),
          kb::method("setRotation", &RegionAttachment::setRotation),
          kb::method("setPath", &RegionAttachment::setPath),
          kb::method("getRegionWidth", &RegionAttachment::getRegionWidth),
          kb::method("setScaleY", &RegionAttachment::setScaleY),
          kb::method("setScaleX", &RegionAttachment::setScaleX),
          kb::method("setRegionOriginalWidth", &RegionAttachment::setRegionOriginalWidth),
          kb::method("getColor", &RegionAttachment::getColor),
          kb::method("copy", &copyAttachment),
          kb::method("setX", &RegionAttachment::setX),
          kb::method("setY", &RegionAttachment::setY),
          kb::method("setHeight", &RegionAttachment::setHeight),
          kb::method("getX", &RegionAttachment::getX),
          kb::method("getOffset", &RegionAttachment::getOffset),
          kb::method("setRegionHeight", &RegionAttachment::setRegionHeight),
          kb::method("updateOffset", &RegionAttachment::updateOffset),
          kb::method("getRegionOriginalHeight", &RegionAttachment::getRegionOriginalHeight),
          kb::method("getRegionOffsetY", &RegionAttachment::getRegionOffsetY),
          kb::method("getRegionOffsetX", &RegionAttachment::getRegionOffsetX));

}  // namespace

// The functions are listed with bases ahead of the classes derived from them, the order in which
// the tables name each other.
bool registerSpineAttachmentClass(se::Object* ns) { return kb::registerClass<kAttachment>(ns); }
bool registerSpineVertexAttachmentClass(se::Object* ns) { return kb::registerClass<kVertexAttachment>(ns); }
// This and the three functions after it register kinds whose table names VertexAttachment as base;
// the last two build on Attachment itself.
bool registerSpineBoundingBoxAttachmentClass(se::Object* ns) { return kb::registerClass<kBoundingBoxAttachment>(ns); }
bool registerSpineClippingAttachmentClass(se::Object* ns) { return kb::registerClass<kClippingAttachment>(ns); }
bool registerSpineMeshAttachmentClass(se::Object* ns) { return kb::registerClass<kMeshAttachment>(ns); }
bool registerSpinePathAttachmentClass(se::Object* ns) { return kb::registerClass<kPathAttachment>(ns); }
bool registerSpinePointAttachmentClass(se::Object* ns) { return kb::registerClass<kPointAttachment>(ns); }
bool registerSpineRegionAttachmentClass(se::Object* ns) { return kb::registerClass<kRegionAttachment>(ns); }
