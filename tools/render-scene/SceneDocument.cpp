/*
 * Turns the text of a JSON scene into live nodes in two steps. parse checks the text and the
 * canvas settings and keeps the parsed document; build then makes the effects through the stage
 * and walks the node list recursively, handing nodes, sprites and masks to the builder. Both steps
 * share one Impl, so build may run only after parse has created it. Effects are made before the
 * nodes because a sprite finds its effect by name. A failure fills the caller's error text and
 * ends the walk, while nodes made by then stay with the builder.
 */
#include "tools/render-scene/SceneDocument.h"

#include "renderer/scene/NodeProxy.h"
#include "tools/render-scene/HeadlessStage.h"

#include <rapidjson/document.h>

#include <memory>

namespace kite {
namespace tools {

using renderer::EffectBase;
using renderer::NodeProxy;

namespace {
// Deeper trees than this are refused instead of exhausting the stack.
constexpr int kMaxDepth = 256;

// A missing key counts as success and leaves out as it was, so callers put their defaults there
// first. A key that is present must hold exactly N numbers.
template <size_t N, typename T>
bool readNumbers(const rapidjson::Value& object, const char* key, std::array<T, N>* out) {
    // rapidjson's operator[] requires the member to exist, so this test has to come before the
    // lookup.
    if (!object.HasMember(key)) return true;
    const rapidjson::Value& array = object[key];
    if (!array.IsArray() || array.Size() != N) return false;
    for (rapidjson::SizeType i = 0; i < N; ++i) {
        // Elements before the bad one are already overwritten, so out is not usable after false.
        if (!array[i].IsNumber()) return false;
        (*out)[i] = static_cast<T>(array[i].GetDouble());
    }
    return true;
}

// More lenient than readNumbers: a value of the wrong type yields the fallback, just as a missing
// one does, and raises no error.
float readFloat(const rapidjson::Value& object, const char* key, float fallback) {
    return object.HasMember(key) && object[key].IsNumber() ? static_cast<float>(object[key].GetDouble()) : fallback;
}
}  // namespace

struct SceneDocument::Impl {
    // Kept after parse because build reads the nodes and effects straight from it.
    rapidjson::Document document;
    std::map<std::string, EffectBase*> effects;
    EffectBase* maskEffect = nullptr;
    EffectBase* clearEffect = nullptr;

    bool buildNode(HeadlessStage& stage, SceneBuilder& builder, NodeProxy* parent, const rapidjson::Value& desc,
                   int depth, std::string* error);
};

// Starts from a new Impl, so a second parse drops the effects gathered for the document before it.
bool SceneDocument::parse(const std::string& text, std::string* error) {
    _impl = std::make_shared<Impl>();
    rapidjson::Document& doc = _impl->document;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        *error = "the scene is not a JSON object";
        return false;
    }
    // The cast drops the fraction before the range check, so a width of 0.5 becomes 0 and is
    // refused, while 1.9 becomes 1.
    _canvas.width = static_cast<int>(readFloat(doc, "width", 128));
    _canvas.height = static_cast<int>(readFloat(doc, "height", 128));
    if (_canvas.width < 1 || _canvas.height < 1 || _canvas.width > 4096 || _canvas.height > 4096) {
        *error = "width and height must lie between 1 and 4096";
        return false;
    }
    if (!readNumbers(doc, "clear", &_canvas.clear)) {
        *error = "\"clear\" must be four numbers";
        return false;
    }
    return true;
}

NodeProxy* SceneDocument::build(HeadlessStage& stage, SceneBuilder& builder, std::string* error) {
    const rapidjson::Document& doc = _impl->document;
    if (doc.HasMember("effects") && doc["effects"].IsObject()) {
        for (auto it = doc["effects"].MemberBegin(); it != doc["effects"].MemberEnd(); ++it) {
            std::array<float, 4> color = {1, 1, 1, 1};
            if (!it->value.IsObject() || !readNumbers(it->value, "color", &color)) {
                *error = std::string("effect \"") + it->name.GetString() + "\" needs a colour of four numbers";
                return nullptr;
            }
            const bool premultiplied = it->value.HasMember("premultiplied") && it->value["premultiplied"].IsBool() &&
                                       it->value["premultiplied"].GetBool();
            // If a name occurs twice in the JSON object, the later effect replaces the earlier one
            // in the map.
            _impl->effects[it->name.GetString()] = stage.makeEffect(color, premultiplied);
        }
    }
    // These two serve every mask of the scene, and buildNode reads them, so they must be set
    // before the first node is built.
    _impl->maskEffect = stage.makeEffect({1, 1, 1, 1}, false);
    _impl->clearEffect = stage.makeEffect({0, 0, 0, 0}, false);
    // An untransformed root gives the caller one node to render, even when the scene lists no
    // nodes.
    NodeProxy* root = builder.addNode(nullptr, SceneBuilder::NodeDesc());
    if (doc.HasMember("nodes") && doc["nodes"].IsArray()) {
        for (const rapidjson::Value& node : doc["nodes"].GetArray()) {
            if (!_impl->buildNode(stage, builder, root, node, 1, error)) return nullptr;
        }
    }
    return root;
}

// Makes the node first, then its mask or sprite, then its children, since each of these needs the
// finished parent. Any false passes straight up through the recursion to build.
bool SceneDocument::Impl::buildNode(HeadlessStage& stage, SceneBuilder& builder, NodeProxy* parent,
                                    const rapidjson::Value& desc, int depth, std::string* error) {
    if (!desc.IsObject()) {
        *error = "every node must be a JSON object";
        return false;
    }
    // The scene's top nodes have depth 1, so 256 nested levels pass and the 257th is refused.
    if (depth > kMaxDepth) {
        *error = "the node tree is deeper than 256 levels";
        return false;
    }
    SceneBuilder::NodeDesc node;
    std::array<float, 2> position = {0, 0}, scale = {1, 1}, skew = {0, 0};
    if (!readNumbers(desc, "position", &position) || !readNumbers(desc, "scale", &scale) ||
        !readNumbers(desc, "skew", &skew)) {
        *error = "\"position\", \"scale\" and \"skew\" must be two numbers";
        return false;
    }
    node.x = position[0], node.y = position[1], node.scaleX = scale[0], node.scaleY = scale[1];
    node.skewX = skew[0], node.skewY = skew[1];
    node.rotation = readFloat(desc, "rotation", 0);
    const float opacity = readFloat(desc, "opacity", 255);
    // Clamped while still a float, because converting a float outside 0-255 to uint8_t is
    // undefined. 300 becomes 255, -5 becomes 0 and 127.9 becomes 127.
    node.opacity = static_cast<uint8_t>(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity);
    NodeProxy* made = builder.addNode(parent, node);
    // A node carries one or the other: when both are given, the mask is built and the sprite is
    // not even looked at.
    if (desc.HasMember("mask") && desc["mask"].IsObject()) {
        SceneBuilder::Rect rect = {0, 0, 0, 0};
        const rapidjson::Value& mask = desc["mask"];
        if (!readNumbers(mask, "rect", &rect)) {
            *error = "a mask's \"rect\" must be four numbers";
            return false;
        }
        const bool inverted = mask.HasMember("inverted") && mask["inverted"].IsBool() && mask["inverted"].GetBool();
        builder.addMask(made, maskEffect, clearEffect, rect, inverted);
    } else if (desc.HasMember("sprite") && desc["sprite"].IsObject()) {
        const rapidjson::Value& sprite = desc["sprite"];
        const std::string effectName =
            sprite.HasMember("effect") && sprite["effect"].IsString() ? sprite["effect"].GetString() : "";
        auto effect = effects.find(effectName);
        if (effect == effects.end()) {
            *error = "a sprite names the effect \"" + effectName + "\", which the scene does not define";
            return false;
        }
        SceneBuilder::Rect rect = {0, 0, 0, 0};
        // Read as int rather than as bytes so that the clamp below still sees values out of range:
        // 300 ends as 255 instead of being squeezed into a byte first.
        std::array<int, 4> color = {255, 255, 255, 255};
        if (!readNumbers(sprite, "rect", &rect) || !readNumbers(sprite, "color", &color)) {
            *error = "a sprite's \"rect\" and \"color\" must be four numbers";
            return false;
        }
        SceneBuilder::Color bytes;
        for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(color[i] < 0 ? 0 : color[i] > 255 ? 255 : color[i]);
        builder.addSprite(made, effect->second, rect, bytes);
    }
    if (desc.HasMember("children") && desc["children"].IsArray()) {
        for (const rapidjson::Value& child : desc["children"].GetArray()) {
            if (!buildNode(stage, builder, made, child, depth + 1, error)) return false;
        }
    }
    return true;
}

}  // namespace tools
}  // namespace kite
