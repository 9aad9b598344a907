/*
 * Maps a mesh's image-relative UVs into its texture page, and makes copies and linked meshes. A
 * linked mesh gets its geometry through setParentMesh as arrays of its own, so a later change to
 * the parent's arrays does not reach it. Both ways of copying pass the region, path and colour
 * through copyRegionTo. Page UVs are derived values: updateUVs has to run again after the region
 * or the region UVs change.
 */
#include "spine/runtime/MeshAttachment.h"

namespace spine {

// The region starts empty at (0, 0), so updateUVs maps every UV to that one point until a region
// is set.
MeshAttachment::MeshAttachment(const String& name)
    : VertexAttachment(name), _parentMesh(nullptr), _regionU(0), _regionV(0), _regionU2(0), _regionV2(0),
      _regionDegrees(0), _regionOffsetX(0), _regionOffsetY(0), _regionWidth(0), _regionHeight(0),
      _regionOriginalWidth(0), _regionOriginalHeight(0), _hullLength(0), _width(0), _height(0), _color(1, 1, 1, 1) {}

MeshAttachment::~MeshAttachment() { SpineExtension::forget(&_color, __FILE__, __LINE__); }

// Region UVs are fractions of the attachment's image; a region packed turned in the page
// swaps and mirrors the axes.
void MeshAttachment::updateUVs() {
    size_t n = _regionUVs.size();
    if (_uvs.size() != n) _uvs.setSize(n, 0);
    float u = _regionU, v = _regionV, width = _regionU2 - _regionU, height = _regionV2 - _regionV;
    for (size_t i = 0; i + 1 < n; i += 2) {
        float x = _regionUVs[i], y = _regionUVs[i + 1];
        // At 90 degrees the image's (0, 0) lands on (u, v + height) and its (1, 0) on (u, v): x
        // runs against v, and y runs along u. An angle other than 90, 180 or 270 is mapped as
        // unturned.
        switch (_regionDegrees) {
            case 90:
                _uvs[i] = u + y * width;
                _uvs[i + 1] = v + height - x * height;
                break;
            case 180:
                _uvs[i] = u + width - x * width;
                _uvs[i + 1] = v + height - y * height;
                break;
            case 270:
                _uvs[i] = u + width - y * width;
                _uvs[i + 1] = v + x * height;
                break;
            default:
                _uvs[i] = u + x * width;
                _uvs[i + 1] = v + y * height;
                break;
        }
    }
}

// Passing null only unlinks; geometry taken earlier stays. The page UVs are not recomputed here,
// so updateUVs has to follow, as it does in newLinkedMesh.
void MeshAttachment::setParentMesh(MeshAttachment* parent) {
    _parentMesh = parent;
    if (!parent) return;
    _bones.clearAndAddAll(parent->_bones);
    _vertices.clearAndAddAll(parent->_vertices);
    _worldVerticesLength = parent->_worldVerticesLength;
    _regionUVs.clearAndAddAll(parent->_regionUVs);
    _triangles.clearAndAddAll(parent->_triangles);
    _hullLength = parent->_hullLength;
    _edges.clearAndAddAll(parent->_edges);
}

void MeshAttachment::copyRegionTo(MeshAttachment& copy) {
    copy.setRendererObject(getRendererObject());
    copy._regionU = _regionU;
    copy._regionV = _regionV;
    copy._regionU2 = _regionU2;
    copy._regionV2 = _regionV2;
    copy._regionDegrees = _regionDegrees;
    copy._regionOffsetX = _regionOffsetX;
    copy._regionOffsetY = _regionOffsetY;
    copy._regionWidth = _regionWidth;
    copy._regionHeight = _regionHeight;
    copy._regionOriginalWidth = _regionOriginalWidth;
    copy._regionOriginalHeight = _regionOriginalHeight;
    copy._path = _path;
    copy._color.set(_color);
}

Attachment* MeshAttachment::copy() {
    // A linked mesh is duplicated as another link, with its geometry taken afresh from the parent.
    if (_parentMesh) return newLinkedMesh();
    MeshAttachment* copy = new (__FILE__, __LINE__) MeshAttachment(getName());
    copyRegionTo(*copy);
    copyTo(copy);
    copy->_regionUVs.clearAndAddAll(_regionUVs);
    copy->_uvs.clearAndAddAll(_uvs);
    copy->_triangles.clearAndAddAll(_triangles);
    copy->_hullLength = _hullLength;
    copy->_edges.clearAndAddAll(_edges);
    copy->_width = _width;
    copy->_height = _height;
    return copy;
}

MeshAttachment* MeshAttachment::newLinkedMesh() {
    MeshAttachment* copy = new (__FILE__, __LINE__) MeshAttachment(getName());
    copyRegionTo(*copy);
    copy->_deformAttachment = _deformAttachment;
    // A mesh that is itself linked hands on its own parent, so links made from links do not form a
    // longer chain.
    copy->setParentMesh(_parentMesh ? _parentMesh : this);
    // Comes last because it needs both the region from copyRegionTo and the region UVs from the
    // parent.
    copy->updateUVs();
    return copy;
}

}  // namespace spine
