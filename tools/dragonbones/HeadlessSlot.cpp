/*
 * Computes the mesh vertices a slot would draw and counts the runtime's calls to its hooks.
 * rebuildFrame fills vertices with the mesh as stored; deformMesh replaces them with the scaled,
 * deformed and, for a weighted mesh, bone-blended ones. Both count the call before they look for
 * mesh data.
 */
#include "tools/dragonbones/HeadlessSlot.h"

#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/VerticesData.h"
#include "dragonbones/runtime/model/WeightData.h"

namespace dragonBones {

void HeadlessSlot::rebuildFrame() {
    ++hookCalls[Frame];
    vertices.clear();
    const VerticesData* data = _deformVertices ? _deformVertices->verticesData : nullptr;
    if (!data || _display != _meshDisplay || !data->data) {
        return;
    }
    const auto& ints = data->data->intArray;
    const auto& floats = data->data->floatArray;
    const int count = ints[data->offset + MeshLayout::VertexCount];
    const int floatOffset = unsignedOffset(ints[data->offset + MeshLayout::FloatOffset]);
    // Two floats a vertex: a count of 4 copies 8 floats, starting at floatOffset.
    vertices.assign(floats.begin() + floatOffset, floats.begin() + floatOffset + count * 2);
}

void HeadlessSlot::deformMesh() {
    ++hookCalls[Deform];
    const VerticesData* data = _deformVertices ? _deformVertices->verticesData : nullptr;
    if (!data || !data->data) {
        return;
    }
    const auto& ints = data->data->intArray;
    const auto& floats = data->data->floatArray;
    const auto& offsets = _deformVertices->vertices;
    const auto& bones = _deformVertices->bones;
    const float scale = _armature->getArmatureData()->scale;
    const int count = ints[data->offset + MeshLayout::VertexCount];
    vertices.assign(static_cast<std::size_t>(count) * 2, 0.0f);
    if (data->weight) {
        const unsigned int weightOffset = data->weight->offset;
        int floatCursor = unsignedOffset(ints[weightOffset + WeightLayout::FloatOffset]);
        // Skips the mesh's own bone list; after it, each vertex has its entry count followed by
        // that many bone indices.
        std::size_t intCursor = weightOffset + WeightLayout::BoneIndices + bones.size();
        std::size_t deformCursor = 0;
        for (int v = 0; v < count; ++v) {
            const int entries = ints[intCursor++];
            float x = 0.0f, y = 0.0f;
            for (int k = 0; k < entries; ++k) {
                // The index counts in this mesh's bone list, not in the armature's. Each entry
                // also takes three floats: weight, x and y. A vertex tied to 2 bones thus uses 3
                // ints, 6 floats and, when deformed, 4 offsets.
                const Bone* bone = bones[static_cast<std::size_t>(ints[intCursor++])];
                const float weight = floats[static_cast<std::size_t>(floatCursor)];
                float localX = floats[static_cast<std::size_t>(floatCursor + 1)] * scale;
                float localY = floats[static_cast<std::size_t>(floatCursor + 2)] * scale;
                floatCursor += 3;
                if (!offsets.empty()) {
                    // Deform offsets come one pair per bone entry here, and are added after
                    // scaling, so scale does not change them.
                    localX += offsets[deformCursor];
                    localY += offsets[deformCursor + 1];
                    deformCursor += 2;
                }
                // A missing bone adds nothing, but its data has already been passed over, so the
                // cursors stay in step.
                if (bone) {
                    const Matrix& m = bone->globalTransformMatrix;
                    x += (m.a * localX + m.c * localY + m.tx) * weight;
                    y += (m.b * localX + m.d * localY + m.ty) * weight;
                }
            }
            vertices[static_cast<std::size_t>(v) * 2] = x;
            vertices[static_cast<std::size_t>(v) * 2 + 1] = y;
        }
        return;
    }
    const int floatOffset = unsignedOffset(ints[data->offset + MeshLayout::FloatOffset]);
    // Without weights there is one offset pair per vertex, and no bone matrix is applied.
    for (int i = 0; i < count * 2; ++i) {
        vertices[static_cast<std::size_t>(i)] = floats[static_cast<std::size_t>(floatOffset + i)] * scale +
                                                (offsets.empty() ? 0.0f : offsets[static_cast<std::size_t>(i)]);
    }
}

void HeadlessSlot::clearObject() {
    Slot::clearObject();
    // Slots are pooled, so a reused one has to start with zero counts and no vertices.
    for (auto& calls : hookCalls) {
        calls = 0;
    }
    vertices.clear();
}

}  // namespace dragonBones
