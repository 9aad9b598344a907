#pragma once

#include "tools/render-scene/SceneBuilder.h"

#include <array>
#include <map>
#include <string>

namespace kite {
namespace renderer {
class EffectBase;
class NodeProxy;
}  // namespace renderer

namespace tools {

class HeadlessStage;

// A scene described in JSON:
//   {"width": 128, "height": 128, "clear": [r, g, b, a],
//    "effects": {"name": {"color": [r, g, b, a], "premultiplied": false}},
//    "nodes": [{"position": [x, y], "scale": [sx, sy], "rotation": degrees, "skew": [x, y],
//               "opacity": 0-255, "sprite": {"effect": "name", "rect": [l, b, r, t],
//               "color": [r, g, b, a]}, "mask": {"rect": [l, b, r, t], "inverted": false},
//               "children": [...]}]}
// Positions are in pixels from the bottom-left corner; colours of effects are 0-1 floats,
// vertex colours 0-255.
class SceneDocument {
public:
    struct Canvas {
        int width = 128;
        int height = 128;
        std::array<float, 4> clear = {0, 0, 0, 1};
    };

    // False with a message in error when the text is not such a document.
    bool parse(const std::string& text, std::string* error);
    const Canvas& getCanvas() const { return _canvas; }
    // Builds the nodes under a root of its own; null with a message in error when the
    // document names an effect it does not define.
    renderer::NodeProxy* build(HeadlessStage& stage, SceneBuilder& builder, std::string* error);

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
    Canvas _canvas;
};

}  // namespace tools
}  // namespace kite
