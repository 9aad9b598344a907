#pragma once

#include "spine/runtime/Attachment.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/HasRendererObject.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Bone;
class Slot;

// A textured quad placed relative to its bone.
class RegionAttachment : public Attachment, public HasRendererObject {
public:
    explicit RegionAttachment(const String& name);
    ~RegionAttachment() override;

    // Corner order of the offsets and UVs: bottom-left, upper-left, upper-right, bottom-right.
    enum { BLX = 0, BLY, ULX, ULY, URX, URY, BRX, BRY };

    void updateOffset();
    void setUVs(float u, float v, float u2, float v2, bool rotate);
    void setUVs(float u, float v, float u2, float v2, int degrees);
    void computeWorldVertices(Bone& bone, float* worldVertices, size_t offset, size_t stride = 2);
    void computeWorldVertices(Bone& bone, Vector<float>& worldVertices, size_t offset, size_t stride = 2);

    float getX() const { return _x; }
    void setX(float value) { _x = value; }
    float getY() const { return _y; }
    void setY(float value) { _y = value; }
    float getRotation() const { return _rotation; }
    void setRotation(float value) { _rotation = value; }
    float getScaleX() const { return _scaleX; }
    void setScaleX(float value) { _scaleX = value; }
    float getScaleY() const { return _scaleY; }
    void setScaleY(float value) { _scaleY = value; }
    float getWidth() const { return _width; }
    void setWidth(float value) { _width = value; }
    float getHeight() const { return _height; }
    void setHeight(float value) { _height = value; }
    Color& getColor() { return _color; }
    const String& getPath() const { return _path; }
    void setPath(const String& value) { _path = value; }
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
    Vector<float>& getOffset() { return _vertexOffset; }
    Vector<float>& getUVs() { return _uvs; }

    Attachment* copy() override;

private:
    float _x, _y, _rotation, _scaleX, _scaleY, _width, _height;
    float _regionOffsetX, _regionOffsetY, _regionWidth, _regionHeight, _regionOriginalWidth, _regionOriginalHeight;
    Vector<float> _vertexOffset;
    Vector<float> _uvs;
    String _path;
    Color _color;
};

}  // namespace spine
