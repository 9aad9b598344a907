/*
 * Turns a list of attribute descriptions into an interleaved vertex layout. The constructor walks
 * the list once to place each attribute behind the previous one, then gives all of them the final
 * stride. Lookups go by name hash, so callers can hash a name once and reuse the key.
 */
#include "renderer/gfx/VertexFormat.h"

#include "renderer/gfx/GLTypeSize.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/RendererLog.h"

#include <GLES3/gl3.h>

namespace kite {
namespace renderer {

namespace {

// Vertex elements take the seven types from GL_BYTE to GL_FLOAT only.
uint32_t componentSize(uint16_t type) {
    // An unknown type counts as 0 bytes, so the attribute takes no room and the next one gets the
    // same offset.
    const uint32_t size = type >= GL_BYTE && type <= GL_FLOAT ? glTypeSize(type) : 0;
    if (size == 0) rendererLog('W', 47, "Unknown ATTR_TYPE: %u", type);
    return size;
}

}  // namespace

// Built before main and never released: every mesh buffer of the middleware uses them.
VertexFormat* VertexFormat::PosUvTwoColor = new VertexFormat({
    {"a_position", 2, GL_FLOAT, false},
    {"a_uv0", 2, GL_FLOAT, false},
    {"a_color", 4, GL_UNSIGNED_BYTE, true},
    {"a_color0", 4, GL_UNSIGNED_BYTE, true},
});

// Two floats, two floats and four bytes put the attributes at offsets 0, 8 and 16, with a stride
// of 20.
VertexFormat* VertexFormat::PosUvColor = new VertexFormat({
    {"a_position", 2, GL_FLOAT, false},
    {"a_uv0", 2, GL_FLOAT, false},
    {"a_color", 4, GL_UNSIGNED_BYTE, true},
});

VertexFormat::VertexFormat(const std::vector<Info>& infos) {
    _elements.max_load_factor(1.0f);
    uint64_t offset = 0;
    for (const Info& info : infos) {
        Element element;
        element.name = info.name;
        element.offset = offset;
        element.num = info.num;
        element.type = info.type;
        element.normalize = info.normalize;
        element.bytes = info.num * componentSize(info.type);
        _names.push_back(info.name);
        // A repeated name replaces the earlier element here, though both still add to the vertex
        // size and to the name list.
        _elements[hashName(info.name)] = element;
        _bytes += element.bytes;
        offset += element.bytes;
    }
    // The stride is the sum of all attributes, so it can be set only after the loop above has
    // finished.
    for (auto& entry : _elements) entry.second.stride = _bytes;
}

// The pointer leads into this format's own map, so it is valid only while the format lives.
const VertexFormat::Element* VertexFormat::getElement(uint64_t nameHash) const {
    auto found = _elements.find(nameHash);
    return found == _elements.end() ? nullptr : &found->second;
}

}  // namespace renderer
}  // namespace kite
