#pragma once

#include "renderer/gfx/GraphicsHandle.h"
#include "renderer/gfx/UniformSetters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace renderer {

class DeviceGraphics;

// One linked GLSL ES program. Linking records the active attributes and uniforms and
// gives every uniform the setter of its GL type, so the device commits stored values
// without knowing their types.
class Program final : public GraphicsHandle {
public:
    struct Attribute {
        std::string name;
        uint64_t hashName = 0;
        int32_t size = 0;
        int32_t location = -1;
        uint32_t type = 0;
    };

    struct Uniform {
        std::string name;  // without the "[...]" of arrays
        uint64_t hashName = 0;
        int32_t size = -1;  // GL's size for arrays, -1 for single values
        int32_t location = -1;
        uint32_t type = 0;
        UniformSetterInfo setter;

        // Sends valueCount values (at most what the uniform holds, and never more than
        // byteSize bytes of data) through the uniform's setter.
        void setUniform(const void* data, uint32_t byteSize, uint8_t elementType, int32_t valueCount) const;
    };

    Program() = default;
    ~Program() override;

    // Keeps copies of both sources and takes the next program id; always true.
    bool init(DeviceGraphics* device, const char* vertSource, const char* fragSource);
    // Compiles and links once; a failed link may be retried.
    void link();

    uint32_t getID() const { return _id; }
    bool isLinked() const { return _linked; }
    const std::vector<Attribute>& getAttributes() const { return _attributes; }
    const std::vector<Uniform>& getUniforms() const { return _uniforms; }
    uint64_t getKey() const { return _key; }
    void setKey(uint64_t key) { _key = key; }

private:
    void readAttributes();
    void readUniforms();

    DeviceGraphics* _device = nullptr;
    std::vector<Attribute> _attributes;
    std::vector<Uniform> _uniforms;
    std::string _vertSource;
    std::string _fragSource;
    uint32_t _id = 0;
    bool _linked = false;
    uint64_t _key = 0;
};

}  // namespace renderer
}  // namespace kite
