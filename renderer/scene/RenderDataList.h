#pragma once

#include "foundation/Ref.h"
#include "renderer/scene/RenderData.h"

#include <memory>
#include <vector>

namespace kite {
namespace renderer {

// The meshes of an assembler, by index.
class RenderDataList final : public Ref {
public:
    RenderDataList() = default;
    ~RenderDataList() override = default;

    // Grows the list to reach index, then binds the arrays given (a missing array keeps
    // the one already bound).
    void updateMesh(size_t index, const SharedArray::Source& vertices, const SharedArray::Source& indices);
    void clear();

    RenderData* getRenderData(size_t index) const {
        return index < _datas.size() ? _datas[index].get() : nullptr;
    }
    size_t getMeshCount() const { return _datas.size(); }

private:
    // Held by pointer: a mesh keeps the same arrays however the list grows.
    std::vector<std::unique_ptr<RenderData>> _datas;
};

}  // namespace renderer
}  // namespace kite
