/*
 * Sorts out which kind of shape an attachment is, and produces vertex positions and colours for
 * it. The header settles exact regions inline and leaves the rest to takeOther;
 * computeWorldVertices then uses whichever of region and mesh was set, so it needs a shape that
 * was taken successfully. The colour and clipping helpers are static and keep no state.
 */
#include "spine/integration/DrawnShape.h"

#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/Slot.h"

namespace spine {

bool DrawnShape::takeOther(Attachment* attachment) {
    if (auto* subclassed = dynamic_cast<RegionAttachment*>(attachment)) {
        takeRegion(subclassed);
        return true;
    }
    // The exact type check spares plain meshes the cast. A null result means neither kind, with
    // the other fields still as take cleared them.
    mesh = typeid(*attachment) == typeid(MeshAttachment) ? static_cast<MeshAttachment*>(attachment)
                                                         : dynamic_cast<MeshAttachment*>(attachment);
    if (mesh == nullptr) return false;
    vertices = static_cast<AttachmentVertices*>(mesh->getRendererObject());
    color = &mesh->getColor();
    return true;
}

void DrawnShape::computeWorldVertices(Slot& slot, float* positions, size_t stride) const {
    if (region != nullptr) {
        region->computeWorldVertices(slot.getBone(), positions, 0, stride);
    } else {
        mesh->computeWorldVertices(slot, 0, mesh->getWorldVerticesLength(), positions, 0, stride);
    }
}

void DrawnShape::slotColors(Slot& slot, float red, float green, float blue, float (&light)[4], float (&dark)[4]) {
    const Color& slotColor = slot.getColor();
    // The base carries the scale: red 255 with a slot red of 0.5 gives 127.5, left unrounded here.
    light[0] = red * slotColor.r;
    light[1] = green * slotColor.g;
    light[2] = blue * slotColor.b;
    if (slot.hasDarkColor()) {
        const Color& darkColor = slot.getDarkColor();
        dark[0] = red * darkColor.r;
        dark[1] = green * darkColor.g;
        dark[2] = blue * darkColor.b;
    } else {
        dark[0] = dark[1] = dark[2] = 0;
    }
}

void DrawnShape::writeClippedVertices(SkeletonClipping& clipper, uint8_t* destination, size_t vertexBytes) {
    Vector<float>& clippedVertices = clipper.getClippedVertices();
    Vector<float>& clippedUVs = clipper.getClippedUVs();
    const size_t count = clippedVertices.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        // Only the first 16 bytes of each vertex are written; the colours behind them are not
        // touched.
        auto* vertex = reinterpret_cast<float*>(destination + i * vertexBytes);
        vertex[0] = clippedVertices[2 * i];
        vertex[1] = clippedVertices[2 * i + 1];
        vertex[2] = clippedUVs[2 * i];
        vertex[3] = clippedUVs[2 * i + 1];
    }
}

}  // namespace spine
