#pragma once

#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/AssemblerBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

class EffectBase;
class EffectVariant;
class RenderData;
class RenderDataList;

// An assembler of script-built geometry: draw ranges ("records") over render data, each
// with an effect, copied into the batcher's shared buffers every frame. Ranges and
// indices come from script, so each is checked against the render data it addresses; a
// record that does not fit is skipped with a log line.
class Assembler : public AssemblerBase {
public:
    struct IARenderData {
        EffectBase* effect = nullptr;
        // The same object as effect when it is a variant: the batcher compares its hash.
        EffectVariant* variant = nullptr;
        int32_t meshIndex = -1;
        int32_t verticesStart = 0;
        int32_t verticesCount = -1;
        int32_t indicesStart = 0;
        int32_t indicesCount = -1;
        // The node opacity applied to the copied colours, once updateOpacity ran.
        bool opacitySet = false;
        bool premultiplied = false;
        uint8_t opacity = 255;
        // A bad range is reported once, until script changes the record.
        bool reported = false;
    };

    // The vertex and index range of a record after -1 was resolved and every bound checked.
    struct Range {
        RenderData* data = nullptr;
        uint32_t vertexStart = 0;
        uint32_t vertexCount = 0;
        uint32_t indexStart = 0;
        uint32_t indexCount = 0;
    };

    Assembler() = default;
    ~Assembler() override;

    void handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) override;
    void reset() override;
    virtual void prepareFill(size_t index) {}
    virtual void fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index);
    virtual void setRenderDataList(RenderDataList* datas);
    virtual void setVertexFormat(VertexFormat* format);
    virtual void updateOpacity(size_t index, uint8_t opacity);
    virtual void updateEffect(size_t index, EffectBase* effect);

    void updateMeshIndex(size_t index, int32_t meshIndex);
    void updateVerticesRange(size_t index, int32_t start, int32_t count);
    void updateIndicesRange(size_t index, int32_t start, int32_t count);
    void ignoreWorldMatrix(bool ignore) {
        _ignoreWorldMatrix = ignore;
        SceneRevision::bump();
    }
    bool isIgnoreWorldMatrix() const { return _ignoreWorldMatrix; }
    void ignoreOpacityFlag(bool ignore) {
        _ignoreOpacityFlag = ignore;
        SceneRevision::bump();
    }
    bool isIgnoreOpacityFlag() const { return _ignoreOpacityFlag; }

    size_t getIACount() const { return _iaDatas.size(); }
    EffectBase* getEffect(size_t index) const { return index < _iaDatas.size() ? _iaDatas[index].effect : nullptr; }
    const IARenderData* getRecord(size_t index) const { return index < _iaDatas.size() ? &_iaDatas[index] : nullptr; }
    VertexFormat* getVertexFormat() const { return _vfmt; }
    RenderDataList* getRenderDataList() const { return _datas; }
    uint32_t getBytesPerVertex() const { return _bytesPerVertex; }

    // Attribute name hashes, computed once.
    static uint64_t positionKey();
    static uint64_t colorKey();

protected:
    IARenderData& recordAt(size_t index);
    RenderData* renderDataOf(size_t index) const;
    // False (logged once per record) when the record's range leaves its render data or
    // its indices name vertices outside the range.
    bool resolveRange(size_t index, Range* range, uint32_t vertexBytes);
    // Writes the record's opacity into count copied vertices starting at vertices.
    void applyOpacity(const IARenderData& record, uint8_t* vertices, size_t count, uint32_t stride) const {
        applyOpacityTo(record, _vfColor != nullptr, _alphaOffset, vertices, count, stride);
    }

public:
    // Whether applyOpacityTo changes the vertices at all.
    static bool opacityApplies(bool opacitySet, bool hasColor, uint32_t alphaOffset, uint32_t stride) {
        return opacitySet && hasColor && alphaOffset + 1 <= stride;
    }
    // The same for a format with or without a colour whose alpha byte is at alphaOffset.
    static void applyOpacityTo(const IARenderData& record, bool hasColor, uint32_t alphaOffset, uint8_t* vertices,
                               size_t count, uint32_t stride);

protected:
    // A 3-component position as a point (w of 0 taken as 1), a 2-component one as
    // (x, y, 0, 1); in and out may be the same.
    static void transformPoint(const Mat4& world, uint32_t components, const float* in, float* out);
    // Transforms count positions in place by world, per the format's position size.
    void transformPositions(const Mat4& world, uint8_t* vertices, size_t count) const;
    static void rebaseIndices(const uint16_t* source, uint32_t count, uint32_t vertexStart, uint32_t firstVertex,
                              uint16_t* out);

    RenderDataList* _datas = nullptr;
    std::vector<IARenderData> _iaDatas;
    uint32_t _bytesPerVertex = 0;
    uint32_t _posOffset = 0;
    uint32_t _alphaOffset = 0;
    VertexFormat* _vfmt = nullptr;
    const VertexFormat::Element* _vfPos = nullptr;
    const VertexFormat::Element* _vfColor = nullptr;
    bool _ignoreWorldMatrix = false;
    bool _ignoreOpacityFlag = false;
};

}  // namespace renderer
}  // namespace kite
