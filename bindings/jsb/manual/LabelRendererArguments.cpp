/*
 * Makes the two byte records that a label's script object and its native renderer share, and
 * publishes the tables that tell script where each value lies in them. initLabelRenderer turns two
 * start records into array buffers, sets them on the renderer's script object and binds them to
 * the renderer. publishLabelBlockFields writes the tables as JSON and parses them into objects on
 * the LabelRenderer class. The tables must agree with the record structs byte for byte, because
 * the buffers carry the structs' raw bytes.
 */
#include "bindings/jsb/manual/LabelRendererArguments.h"

#include <string>

#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "text-and-canvas/label/LabelLayoutInfo.h"
#include "text-and-canvas/label/LabelRenderer.h"
#include "text-and-canvas/label/LabelRendererConfig.h"

namespace kite {
namespace bindings {

namespace {

// Offset and size are in bytes, counted from the start of the record.
struct FieldDescription {
    const char* name;
    const char* type;
    int offset;
    int size;
};

// The offsets are written by hand, so a change to the members of LabelRendererConfig needs the
// same change here.
constexpr FieldDescription kConfigFields[] = {
    {"updateFlags", "int32", 0, 4},
    {"fontSize", "float", 4, 4},
    {"fontSizeRetina", "float", 8, 4},
};

// Four-byte values fill bytes 0 to 51 and one-byte values follow, from wrap at 52 to overflow at
// 58. A member put in between shifts the offset of those after it.
constexpr FieldDescription kLayoutFields[] = {
    {"lineHeight", "float", 0, 4},    {"outlineSize", "float", 4, 4},   {"spaceX", "float", 8, 4},
    {"width", "float", 12, 4},        {"height", "float", 16, 4},       {"anchorX", "float", 20, 4},
    {"anchorY", "float", 24, 4},      {"shadowX", "float", 28, 4},      {"shadowY", "float", 32, 4},
    {"shadowBlur", "int32", 36, 4},   {"shadowColor", "Color4B", 40, 4}, {"color", "Color4B", 44, 4},
    {"outlineColor", "Color4B", 48, 4}, {"wrap", "bool", 52, 1},       {"bold", "bool", 53, 1},
    {"italic", "bool", 54, 1},        {"underline", "bool", 55, 1},     {"valign", "int8", 56, 1},
    {"halign", "int8", 57, 1},        {"overflow", "int8", 58, 1},
};

// N is deduced from the table, so a new row needs no count changed. The first config row becomes
// "updateFlags":{"type":"int32","offset":0,"size":4}. Names and types are not escaped, so they
// must hold no quote or backslash.
template <size_t N>
std::string describeFields(const FieldDescription (&fields)[N]) {
    std::string json = "{";
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) json += ",";
        json += std::string("\"") + fields[i].name + "\":{\"type\":\"" + fields[i].type +
                "\",\"offset\":" + std::to_string(fields[i].offset) + ",\"size\":" + std::to_string(fields[i].size) +
                "}";
    }
    return json + "}";
}

void setParsed(se::Object* target, const char* name, const std::string& json) {
    se::Object* parsed = se::Object::createJSONObject(json);
    // Text that does not parse leaves the property unset.
    if (parsed == nullptr) return;
    target->setProperty(name, se::Value(parsed));
    parsed->decRef();
}

LabelRendererConfig startConfig() {
    LabelRendererConfig config{};
    // As an int32, -1 has all 32 bits set.
    config.updateFlags = -1;
    config.fontSize = 20;
    config.fontSizeRetina = 0;
    return config;
}

LabelLayoutInfo startLayout() {
    LabelLayoutInfo layout{};
    layout.anchorX = 0.5f;
    layout.anchorY = 0.5f;
    layout.shadowBlur = -1;
    layout.valign = 1;
    layout.halign = 1;
    return layout;
}

// A new array buffer holding the record, set as the property name of owner.
template <typename Record>
se::Object* recordBuffer(se::Object* owner, const char* name, const Record& start) {
    // The caller owns the reference returned here and must give it back with decRef unless it is
    // null.
    se::Object* buffer = se::Object::createArrayBufferObject(&start, sizeof(Record));
    if (buffer != nullptr) owner->setProperty(name, se::Value(buffer));
    return buffer;
}

}  // namespace

Outcome initLabelRenderer(LabelRenderer* renderer, const se::Value& component) {
    // One argument that is not an object is told as a wrong count, as a missing one is.
    if (!component.isObject()) return Outcome::wrongCount("1");
    auto found = se::NativePtrToSeObjectMap::find(renderer);
    if (found == se::NativePtrToSeObjectMap::end()) return Outcome::refused("Invalid Native Object\n");
    // Records made now would replace the ones the running layout reads from script.
    if (renderer->refusesInit()) return Outcome::unreported();
    se::Object* self = found->second;
    se::Object* config = recordBuffer(self, "_cfg", startConfig());
    se::Object* layout = recordBuffer(self, "_layout", startLayout());
    // The && chain runs init only when both buffers exist; the two references are given back below
    // whether or not it succeeds.
    const bool bound = config != nullptr && layout != nullptr && renderer->init(self, config, layout);
    if (config != nullptr) config->decRef();
    if (layout != nullptr) layout->decRef();
    if (!bound) return Outcome::refused("the label's records could not be made\n");
    // Reached only after a successful init, so a refused call leaves the renderer's component as
    // it was.
    renderer->setJsComponent(component.toObject());
    return Outcome::done();
}

void publishLabelBlockFields(se::Object* global) {
    se::Value jsb;
    if (!global->getProperty("jsb", &jsb) || !jsb.isObject()) {
        se::Object* made = se::Object::createPlainObject();
        jsb.setObject(made);
        global->setProperty("jsb", jsb);
        made->decRef();
    }
    jsb.toObject()->setProperty("__isLittleEndian__", se::Value(true));
    se::Value labelClass;
    // Without a registered class only the flag above is published, so the class has to be
    // registered before this runs.
    if (!jsb.toObject()->getProperty("LabelRenderer", &labelClass) || !labelClass.isObject()) return;
    setParsed(labelClass.toObject(), "_cfgFields", describeFields(kConfigFields));
    setParsed(labelClass.toObject(), "_layoutFields", describeFields(kLayoutFields));
}

}  // namespace bindings
}  // namespace kite
