// The hand-written methods that tie cameras and lights to script scene nodes and convert
// points for script: Camera's "setNode", "getNode", "screenToWorld" and "worldToScreen",
// View's "getForward" and "getPosition", Light's "extractView" and "setNode".
//
// A script node carries its node proxy's script object in "_proxy"; that object carries
// the node in "_owner". Script sets both; these methods only read them.
#include <cstdio>
#include <string>
#include <vector>

#include "bindings/core/KeptClass.h"
#include "bindings/core/NativeObjects.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/renderer/manual/RendererManualMethods.h"
#include "foundation/math/Vec3.h"
#include "renderer/core/Camera.h"
#include "renderer/core/Light.h"
#include "renderer/core/View.h"
#include "renderer/scene/NodeProxy.h"
#include "bindings/renderer/manual/RendererModule.h"
#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kRendererManualSource.path;

namespace {

namespace kb = kite::bindings;
using kite::Vec3;
using kite::renderer::Camera;
using kite::renderer::Light;
using kite::renderer::NodeProxy;
using kite::renderer::View;

enum class NodeLookup { Found, NoProxy, InvalidProxy };

// The node proxy of a script node (null for a "_proxy" of undefined or null).
NodeLookup nodeProxyOf(const se::Value& node, NodeProxy** proxy) {
    *proxy = nullptr;
    se::Value held;
    if (!node.isObject() || !node.toObject()->getProperty("_proxy", &held)) return NodeLookup::NoProxy;
    return kb::nativeFromScript(held, proxy) ? NodeLookup::Found : NodeLookup::InvalidProxy;
}

// The precondition lines naming the wrapper, with its name before the text where the
// wording has it; then the wrapper fails.
bool refuse(const char* wrapper, const char* text, bool named = true) {
    fprintf(stderr, "jsb: ERROR: File %s: Line: %d, Function: %s\n", kMessageSource, __LINE__, wrapper);
    if (named) {
        fprintf(stderr, "%s : %s", wrapper, text);
    } else {
        fputs(text, stderr);
    }
    fflush(stderr);
    return false;
}

bool exactCount(se::State& s, size_t expected) {
    if (s.args().size() == expected) return true;
    SE_REPORT_WRONG_ARGC(s.args().size(), expected);
    return false;
}

// Writes x, y and z into the caller's object and hands that object back.
void writePoint(se::State& s, const Vec3& point) {
    se::Object* out = s.args()[0].toObject();
    out->setProperty("x", se::Value(point.x));
    out->setProperty("y", se::Value(point.y));
    out->setProperty("z", se::Value(point.z));
    s.rval().setObject(out);
}

// setNode(node) of a camera or a light.
template <typename T>
bool setNodeOf(se::State& s, const char* wrapper) {
    T* self = kb::nativeThisAs<T>(s);
    if (self == nullptr) return refuse(wrapper, "Invalid Native Object");
    if (!exactCount(s, 1)) return false;
    NodeProxy* proxy = nullptr;
    switch (nodeProxyOf(s.args()[0], &proxy)) {
        case NodeLookup::NoProxy: return refuse(wrapper, "Cannot find node proxy form Node");
        case NodeLookup::InvalidProxy: return refuse(wrapper, "Invalid Node Proxy");
        case NodeLookup::Found: break;
    }
    self->setNode(proxy);
    return true;
}

using PointConversion = void (Camera::*)(Vec3&, const Vec3&, int32_t, int32_t);

// (out, point, width, height): the arguments after out converted in order, up to the first
// that fails; then the converted point written into out.
bool convertPoint(se::State& s, const char* wrapper, PointConversion conversion) {
    Camera* camera = kb::nativeThisAs<Camera>(s);
    if (camera == nullptr) return refuse(wrapper, "Invalid Native Object");
    if (!exactCount(s, 4)) return false;
    const se::ValueArray& args = s.args();
    Vec3 point, result;
    int32_t width = 0, height = 0;
    if (!args[0].isObject()) return refuse(wrapper, "Convert arg0 failed!", false);
    if (!seval_to_Vec3(args[1], &point)) return refuse(wrapper, "Convert arg1 failed!", false);
    if (!seval_to_int32(args[2], &width)) return refuse(wrapper, "Convert arg2 failed!", false);
    if (!seval_to_int32(args[3], &height)) return refuse(wrapper, "Convert arg3 failed!", false);
    (camera->*conversion)(result, point, width, height);
    writePoint(s, result);
    return true;
}

using ViewPoint = void (View::*)(Vec3&) const;

bool viewPoint(se::State& s, const char* wrapper, ViewPoint read) {
    View* view = kb::nativeThisAs<View>(s);
    if (view == nullptr) return refuse(wrapper, "Invalid Native Object");
    if (!exactCount(s, 1)) return false;
    if (!s.args()[0].isObject()) return refuse(wrapper, "Convert arg0 failed!", false);
    Vec3 point;
    (view->*read)(point);
    writePoint(s, point);
    return true;
}

// ---- Camera ----

bool js_renderer_Camera_setNode(se::State& s) { return setNodeOf<Camera>(s, __func__); }
SE_BIND_FUNC(js_renderer_Camera_setNode)

// The script node whose proxy the camera follows; null without one.
bool js_renderer_Camera_getNode(se::State& s) {
    Camera* camera = kb::nativeThisAs<Camera>(s);
    if (camera == nullptr) return refuse(__func__, "Invalid Native Object");
    s.rval().setNull();
    kite::renderer::NodeTransform* node = camera->getNode();
    if (node == nullptr) return true;
    se::Class* cls = se::ClassRegistry::exists() ? se::scriptClassForNative(node) : nullptr;
    if (cls == nullptr) cls = kb::KeptClass<NodeProxy>::cls;
    se::Value proxy, owner;
    if (!kb::nativeToScriptObject(node, cls, &proxy) || !proxy.isObject()) return true;
    if (proxy.toObject()->getProperty("_owner", &owner) && owner.isObject()) s.rval() = owner;
    return true;
}
SE_BIND_FUNC(js_renderer_Camera_getNode)

bool js_renderer_Camera_screenToWorld(se::State& s) { return convertPoint(s, __func__, &Camera::screenToWorld); }
SE_BIND_FUNC(js_renderer_Camera_screenToWorld)

bool js_renderer_Camera_worldToScreen(se::State& s) { return convertPoint(s, __func__, &Camera::worldToScreen); }
SE_BIND_FUNC(js_renderer_Camera_worldToScreen)

// ---- View ----

bool js_renderer_View_getForward(se::State& s) { return viewPoint(s, __func__, &View::getForward); }
SE_BIND_FUNC(js_renderer_View_getForward)

bool js_renderer_View_getPosition(se::State& s) { return viewPoint(s, __func__, &View::getPosition); }
SE_BIND_FUNC(js_renderer_View_getPosition)

// ---- Light ----

bool js_renderer_Light_extractView(se::State& s) {
    Light* light = kb::nativeThisAs<Light>(s);
    if (light == nullptr) return refuse(__func__, "Invalid Native Object");
    if (!exactCount(s, 2)) return false;
    View* view = nullptr;
    // The light draws its shadow view into the view it is given: there must be one.
    if (!kb::nativeFromScript(s.args()[0], &view) || view == nullptr) return refuse(__func__, "Convert arg0 failed!", false);
    std::vector<std::string> stages;
    if (!seval_to_std_vector_string(s.args()[1], &stages)) return refuse(__func__, "Convert arg1 failed!", false);
    light->extractView(*view, stages);
    return true;
}
SE_BIND_FUNC(js_renderer_Light_extractView)

bool js_renderer_Light_setNode(se::State& s) { return setNodeOf<Light>(s, __func__); }
SE_BIND_FUNC(js_renderer_Light_setNode)

}  // namespace

namespace kite {
namespace bindings {

void defineLightMethods(se::Object* lightProto) {
    if (lightProto == nullptr) return;
    lightProto->defineFunction("extractView", _SE(js_renderer_Light_extractView));
    lightProto->defineFunction("setNode", _SE(js_renderer_Light_setNode));
}

void defineViewMethods(se::Object* viewProto) {
    if (viewProto == nullptr) return;
    viewProto->defineFunction("getForward", _SE(js_renderer_View_getForward));
    viewProto->defineFunction("getPosition", _SE(js_renderer_View_getPosition));
}

void defineCameraMethods(se::Object* cameraProto) {
    if (cameraProto == nullptr) return;
    cameraProto->defineFunction("setNode", _SE(js_renderer_Camera_setNode));
    cameraProto->defineFunction("getNode", _SE(js_renderer_Camera_getNode));
    cameraProto->defineFunction("screenToWorld", _SE(js_renderer_Camera_screenToWorld));
    cameraProto->defineFunction("worldToScreen", _SE(js_renderer_Camera_worldToScreen));
}

}  // namespace bindings
}  // namespace kite
