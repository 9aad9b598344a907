#pragma once

#include "foundation/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {
namespace renderer {

// The layout of one interleaved vertex: named attributes with component count, GL
// component type and normalisation; offsets and stride are computed. Immutable once built.
class VertexFormat : public Ref {
public:
    struct Element {
        std::string name;
        uint64_t offset = 0;
        uint32_t stride = 0;
        int32_t stream = -1;
        uint32_t num = 0;
        uint32_t bytes = 0;
        uint16_t type = 0;
        bool normalize = false;
    };

    struct Info {
        std::string name;
        uint32_t num = 0;
        uint16_t type = 0;
        bool normalize = false;
    };

    // The formats of the middleware mesh buffers: 24 and 20 bytes per vertex.
    static VertexFormat* PosUvTwoColor;
    static VertexFormat* PosUvColor;

    explicit VertexFormat(const std::vector<Info>& infos);

    // Null when no attribute of that name hash is in the format.
    const Element* getElement(uint64_t nameHash) const;
    const std::vector<std::string>& getNames() const { return _names; }

    // Bytes per vertex.
    uint32_t _bytes = 0;

private:
    std::vector<std::string> _names;
    std::unordered_map<uint64_t, Element> _elements;
};

}  // namespace renderer
}  // namespace kite
