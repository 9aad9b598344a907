#include "bindings/jsb/manual/CanvasBindings.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "bindings/core/ClassBinding.h"
#include "bindings/jsb/manual/EngineConversions.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "foundation/Data.h"
#include "platform/EventDispatcher.h"
#include "scripting/jswrapper/SeApi.h"
#include "text-and-canvas/canvas/CanvasRenderingContext2D.h"

namespace kite {
namespace bindings {

namespace {

using Canvas = CanvasRenderingContext2D;

// Contexts that hand their pixels to script, flushed at the end of every frame.
std::unordered_set<Canvas*>& deliveringCanvases() {
    static auto* canvases = new std::unordered_set<Canvas*>();
    return *canvases;
}

uint32_t afterTickListener = 0;

// Whether `canvas` still is a context that script holds: a collected one was deleted by
// its finalizer, and its address may since belong to something else.
bool isLiveCanvas(Canvas* canvas) {
    auto paired = se::NativePtrToSeObjectMap::find(canvas);
    return paired != se::NativePtrToSeObjectMap::end() && KeptClass<Canvas>::cls != nullptr &&
           paired->second->getClass() == KeptClass<Canvas>::cls;
}

// The script function that receives a context's pixels, called with the context's script
// object as `this`. Both are held by counted references that root neither: script keeps
// the function alive through the context (registerNativeRef).
class ScriptBufferCallback {
public:
    ScriptBufferCallback(se::Object* context, se::Object* function) : _context(context), _function(function) {
        _context->incRef();
        _function->incRef();
    }
    ~ScriptBufferCallback() {
        _function->decRef();
        _context->decRef();
    }
    ScriptBufferCallback(const ScriptBufferCallback&) = delete;
    ScriptBufferCallback& operator=(const ScriptBufferCallback&) = delete;

    void deliver(const Data& pixels) const {
        se::ScriptEngine::getInstance()->clearException();
        se::AutoHandleScope scope;
        se::ValueArray args(1);
        Data_to_seval(pixels, &args[0]);
        // A throwing function does not fail the drawing; the engine has reported it.
        if (!_function->call(args, _context)) se::ScriptEngine::getInstance()->clearException();
    }

private:
    se::Object* _context;
    se::Object* _function;
};

void setBufferUpdatedCallback(Canvas* canvas, const se::Value& callback) {
    auto paired = se::NativePtrToSeObjectMap::find(canvas);
    const bool isFunction = callback.isObject() && callback.toObject()->isFunction();
    if (!isFunction || paired == se::NativePtrToSeObjectMap::end()) {
        canvas->setCanvasBufferUpdatedCallback(nullptr);
        deliveringCanvases().erase(canvas);
        return;
    }
    se::Object* context = paired->second;
    context->registerNativeRef(callback.toObject());
    // Shared, so that a callback replacing itself while it runs finishes its delivery.
    auto held = std::make_shared<ScriptBufferCallback>(context, callback.toObject());
    canvas->setCanvasBufferUpdatedCallback([held](const Data& pixels) {
        std::shared_ptr<ScriptBufferCallback> running = held;
        running->deliver(pixels);
    });
    deliveringCanvases().insert(canvas);
}

void flushCanvases() {
    const std::vector<Canvas*> canvases(deliveringCanvases().begin(), deliveringCanvases().end());
    for (Canvas* canvas : canvases) {
        // Checked one by one: a delivery runs script, which may let other contexts go.
        if (isLiveCanvas(canvas)) {
            canvas->flush();
        } else {
            deliveringCanvases().erase(canvas);
        }
    }
}

using FillStyle = void(const std::string&);

constexpr auto kCanvasAccessors =
    membersOf<EngineAccessorModule, Canvas>()
        .rows(property("_width", "_width", &Canvas::getWidth, &Canvas::setWidth),
              property("_height", "_height", &Canvas::getHeight, &Canvas::setHeight),
              property("lineWidth", "lineWidth", &Canvas::getLineWidth, &Canvas::setLineWidth),
              property("lineJoin", "lineJoin", &Canvas::getLineJoin, &Canvas::setLineJoin),
              property("lineCap", "lineCap", &Canvas::getLineCap, &Canvas::setLineCap),
              property("font", "font", &Canvas::getFont, &Canvas::setFont),
              property("textAlign", "textAlign", &Canvas::getTextAlign, &Canvas::setTextAlign),
              property("textBaseline", "textBaseline", &Canvas::getTextBaseline, &Canvas::setTextBaseline),
              property("fillStyle", "fillStyle", &Canvas::getFillStyle, pick<FillStyle>(&Canvas::setFillStyle)),
              property("strokeStyle", "strokeStyle", &Canvas::getStrokeStyle, pick<FillStyle>(&Canvas::setStrokeStyle)),
              property("globalCompositeOperation", "globalCompositeOperation", &Canvas::getGlobalCompositeOperation,
                       &Canvas::setGlobalCompositeOperation));

constexpr auto kCanvasFunctions =
    membersOf<EngineManualModule, Canvas>()
        .rows(method("_setCanvasBufferUpdatedCallback", "setCanvasBufferUpdatedCallback", &setBufferUpdatedCallback),
              method("_setPremultiply", "setPremultiply", &Canvas::setPremultiply));

void stopFlushing() {
    if (afterTickListener != 0) {
        EventDispatcher::removeCustomEventListener(EventDispatcher::EVENT_AFTER_TICK, afterTickListener);
    }
    afterTickListener = 0;
    deliveringCanvases().clear();
}

}  // namespace

void registerCanvasManualBindings() {
    addMembers<kCanvasAccessors>();
    addMembers<kCanvasFunctions>();
    stopFlushing();
    afterTickListener = EventDispatcher::addCustomEventListener(EventDispatcher::EVENT_AFTER_TICK,
                                                                [](const CustomEvent&) { flushCanvases(); });
    se::ScriptEngine::getInstance()->addBeforeCleanupHook(stopFlushing);
}

void flushCanvasDeliveries() { flushCanvases(); }

}  // namespace bindings
}  // namespace kite
