#pragma once

#include "renderer/scene/Assembler.h"

namespace kite {
namespace renderer {

// 3D particles: record 0 is the particles in the assembler's format, every other record
// is trail geometry in the trail format; both are copied untransformed.
class Particle3DAssembler final : public Assembler {
public:
    Particle3DAssembler() = default;
    ~Particle3DAssembler() override;

    void fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index) override;

    void setParticleSpace(int space) { _particleSpace = static_cast<uint8_t>(space); }
    void setTrailSpace(int space) { _trailSpace = static_cast<uint8_t>(space); }
    void setTrailModuleEnable(bool enable) { _trailModuleEnable = enable; }
    void setTrailVertexFormat(VertexFormat* format);

private:
    uint8_t _particleSpace = 1;
    uint8_t _trailSpace = 1;
    uint32_t _trailBytesPerVertex = 0;
    bool _trailModuleEnable = false;
    VertexFormat* _trailVertexFormat = nullptr;
};

}  // namespace renderer
}  // namespace kite
