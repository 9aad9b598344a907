#pragma once

#include <vector>

namespace dragonBones {

class Bone;
class VerticesData;

// A slot's mesh deformation: the vertices record it shows, the offsets animations add
// to its vertices and, for weighted meshes, the bones its weights name.
class DeformVertices {
public:
    bool verticesDirty = false;
    std::vector<float> vertices;
    std::vector<Bone*> bones;
    const VerticesData* verticesData = nullptr;

    void init(const VerticesData* value, const std::vector<Bone*>& weightBones);
    // Whether a bone that weighs the mesh moved this frame.
    bool isBonesUpdate() const;
    void clear();
};

}  // namespace dragonBones
