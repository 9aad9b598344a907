/*
 * Holds a mesh's triangles, its UVs and the texture region they are drawn from, on top of the
 * vertices its base class keeps. Loading code fills in the region UVs and the region through plain
 * accessors, and updateUVs then combines the two into page UVs. The setters recompute nothing, so
 * the order matters: set everything first, then update. A mesh with a parent takes that parent's
 * geometry when the link is made.
 */
#pragma once

#include "spine/runtime/Color.h"
#include "spine/runtime/HasRendererObject.h"
#include "spine/runtime/VertexAttachment.h"

namespace spine {

// A textured triangle mesh; a linked mesh shares its parent's geometry and keeps its own
// region and colour.
class MeshAttachment : public VertexAttachment, public HasRendererObject {
public:
    explicit MeshAttachment(const String& name);
    ~MeshAttachment() override;

    // Resizes the page UVs to match the region UVs and rewrites them from the current region.
    void updateUVs();

    Vector<float>& getRegionUVs() { return _regionUVs; }
    // Out of date after a region setter or a new parent until updateUVs runs.
    Vector<float>& getUVs() { return _uvs; }
    Vector<unsigned short>& getTriangles() { return _triangles; }
    Vector<unsigned short>& getEdges() { return _edges; }
    Color& getColor() { return _color; }
    const String& getPath() const { return _path; }
    void setPath(const String& value) { _path = value; }
    int getHullLength() const { return _hullLength; }
    void setHullLength(int value) { _hullLength = value; }
    float getWidth() const { return _width; }
    void setWidth(float value) { _width = value; }
    float getHeight() const { return _height; }
    void setHeight(float value) { _height = value; }

    float getRegionU() const { return _regionU; }
    void setRegionU(float value) { _regionU = value; }
    float getRegionV() const { return _regionV; }
    void setRegionV(float value) { _regionV = value; }
    float getRegionU2() const { return _regionU2; }
    void setRegionU2(float value) { _regionU2 = value; }
    float getRegionV2() const { return _regionV2; }
    void setRegionV2(float value) { _regionV2 = value; }
    // True for quarter turns only, where the image's axes are swapped in the page; a region at 180
    // degrees answers false.
    bool getRegionRotate() const { return _regionDegrees == 90 || _regionDegrees == 270; }
    // Can express only 0 and 90: passing true to a region at 270 turns it into 90, so other angles
    // need setRegionDegrees.
    void setRegionRotate(bool value) { _regionDegrees = value ? 90 : 0; }
    int getRegionDegrees() const { return _regionDegrees; }
    void setRegionDegrees(int value) { _regionDegrees = value; }
    float getRegionOffsetX() const { return _regionOffsetX; }
    void setRegionOffsetX(float value) { _regionOffsetX = value; }
    float getRegionOffsetY() const { return _regionOffsetY; }
    void setRegionOffsetY(float value) { _regionOffsetY = value; }
    float getRegionWidth() const { return _regionWidth; }
    void setRegionWidth(float value) { _regionWidth = value; }
    float getRegionHeight() const { return _regionHeight; }
    void setRegionHeight(float value) { _regionHeight = value; }
    float getRegionOriginalWidth() const { return _regionOriginalWidth; }
    void setRegionOriginalWidth(float value) { _regionOriginalWidth = value; }
    float getRegionOriginalHeight() const { return _regionOriginalHeight; }
    void setRegionOriginalHeight(float value) { _regionOriginalHeight = value; }

    MeshAttachment* getParentMesh() const { return _parentMesh; }
    // Takes the parent's geometry; the linked mesh keeps its own region and colour.
    void setParentMesh(MeshAttachment* parent);

    Attachment* copy() override;
    // Makes a mesh with this one's name, region and colour, linked to this mesh or, if this one is
    // linked, to its parent. Its page UVs are already computed.
    MeshAttachment* newLinkedMesh();

private:
    // The region, path and colour: what a copy and a linked mesh both keep of their own.
    void copyRegionTo(MeshAttachment& copy);

    // Null for a mesh that is not linked; copy() tests it to choose between a full copy and a new
    // link.
    MeshAttachment* _parentMesh;
    Vector<float> _uvs;
    // Pairs of x and y as fractions of the image, kept apart from _uvs so that the mesh can be
    // mapped again when its region changes.
    Vector<float> _regionUVs;
    Vector<unsigned short> _triangles;
    Vector<unsigned short> _edges;
    String _path;
    // Two opposite corners of the region in page coordinates; updateUVs uses their differences as
    // width and height.
    float _regionU, _regionV, _regionU2, _regionV2;
    int _regionDegrees;
    float _regionOffsetX, _regionOffsetY, _regionWidth, _regionHeight, _regionOriginalWidth, _regionOriginalHeight;
    int _hullLength;
    float _width, _height;
    Color _color;
};

}  // namespace spine
