#pragma once

#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace spine {

class Attachment;
class AttachmentVertices;
class Color;
class MeshAttachment;
class RegionAttachment;
class SkeletonClipping;
class Slot;

// Whether the attachment is exactly a region. The type records are compared by address
// first, which settles it for nearly every slot in a few instructions; different addresses
// take the full comparison, which also matches a copy of the record another library holds.
inline bool isExactlyRegion(Attachment& attachment) {
    const std::type_info& type = typeid(attachment);
    return &type == &typeid(RegionAttachment) || type == typeid(RegionAttachment);
}

// A region or mesh attachment as the drawing and baking paths see it: its ready-made
// vertices, its own colour, and how its world positions are computed.
struct DrawnShape {
    RegionAttachment* region = nullptr;
    MeshAttachment* mesh = nullptr;
    AttachmentVertices* vertices = nullptr;
    Color* color = nullptr;

    // False, with the shape left empty, for any other kind of attachment. Inline, with the
    // exact type checked first: it runs for every slot of every frame, and a full cast per
    // slot is a measurable share of drawing; subclasses still take the cast.
    bool take(Attachment* attachment) {
        *this = DrawnShape();
        if (isExactlyRegion(*attachment)) {
            takeRegion(static_cast<RegionAttachment*>(attachment));
            return true;
        }
        return takeOther(attachment);
    }
    // The shape of an attachment known to be exactly a region.
    static DrawnShape ofRegion(RegionAttachment* attachment) {
        DrawnShape shape;
        shape.takeRegion(attachment);
        return shape;
    }
    Attachment* attachment() const {
        return region != nullptr ? static_cast<Attachment*>(region) : static_cast<Attachment*>(mesh);
    }
    // x, y of each vertex into positions, stride floats apart.
    void computeWorldVertices(Slot& slot, float* positions, size_t stride) const;

    // The light colour (base times the slot colour) and the dark one (base times the slot's
    // dark colour, black without one) of r, g, b; alphas are left to the caller.
    static void slotColors(Slot& slot, float red, float green, float blue, float (&light)[4], float (&dark)[4]);
    // The clipper's output as x, y, u, v at the start of each vertex of vertexBytes bytes.
    static void writeClippedVertices(SkeletonClipping& clipper, uint8_t* destination, size_t vertexBytes);

private:
    void takeRegion(RegionAttachment* attachment) {
        region = attachment;
        vertices = static_cast<AttachmentVertices*>(attachment->getRendererObject());
        color = &attachment->getColor();
    }
    bool takeOther(Attachment* attachment);
};

}  // namespace spine
