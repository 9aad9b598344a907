#pragma once

#include "spine/runtime/Attachment.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/HasRendererObject.h"
#include "spine/runtime/Vector.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace spine {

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
    // Inline: renderers ask once per region slot per frame, nearly always with the stride of
    // two, which a call would have to test again.
    inline void computeWorldVertices(Bone& bone, float* worldVertices, size_t offset, size_t stride = 2);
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
    // What drawing reads every frame first: with the base classes' type and renderer object
    // it all lies in the object's first 128 bytes, two cache lines where it took three.
    Color _color;
    Vector<float> _vertexOffset;
    float _x, _y, _rotation, _scaleX, _scaleY, _width, _height;
    float _regionOffsetX, _regionOffsetY, _regionWidth, _regionHeight, _regionOriginalWidth, _regionOriginalHeight;
    Vector<float> _uvs;
    String _path;
};

void RegionAttachment::computeWorldVertices(Bone& bone, float* worldVertices, size_t offset, size_t stride) {
    // Everything is read before the first write: the output may not alias the bone or the
    // offsets, but the compiler cannot know that and would read them again per corner.
    const float x = bone.getWorldX(), y = bone.getWorldY();
    const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    const float* corners = _vertexOffset.buffer();
#if defined(__SSE2__)
    // Interleaved output, as every renderer asks: each half of a register is one corner.
    if (stride == 2) {
        // The bone's matrix and position loaded whole and spread by shuffles.
        const float* world = bone.worldTransform();
        const __m128 matrix = _mm_loadu_ps(world);
        const __m128 ac = _mm_shuffle_ps(matrix, matrix, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 bd = _mm_shuffle_ps(matrix, matrix, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 position = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(world + 4));
        const __m128 xy = _mm_movelh_ps(position, position);
        for (int half = 0; half < 2; ++half) {
            __m128 pair = _mm_loadu_ps(corners + 4 * half);
            __m128 cornerX = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(2, 2, 0, 0));
            __m128 cornerY = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(3, 3, 1, 1));
            __m128 world = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cornerX, ac), _mm_mul_ps(cornerY, bd)), xy);
            _mm_storeu_ps(worldVertices + offset + 4 * half, world);
        }
        return;
    }
#endif
    const float blx = corners[BLX], bly = corners[BLY], ulx = corners[ULX], uly = corners[ULY];
    const float urx = corners[URX], ury = corners[URY], brx = corners[BRX], bry = corners[BRY];
    float* out = worldVertices + offset;
    out[0] = blx * a + bly * b + x;
    out[1] = blx * c + bly * d + y;
    out[stride] = ulx * a + uly * b + x;
    out[stride + 1] = ulx * c + uly * d + y;
    out[2 * stride] = urx * a + ury * b + x;
    out[2 * stride + 1] = urx * c + ury * d + y;
    out[3 * stride] = brx * a + bry * b + x;
    out[3 * stride + 1] = brx * c + bry * d + y;
}

}  // namespace spine
