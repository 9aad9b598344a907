/*
 * Passes touches, frame ticks, size and rotation changes and pause or resume to script functions,
 * and runs native listeners registered by event name. A script call first needs a valid engine and
 * a handle scope; the function then comes from the global jsb object, except for the tick's, which
 * is a cached global. Event objects are created on first use, rooted and reused until destroy
 * releases them, which must happen while the engine still exists. Native listeners live in a
 * separate registry that destroy leaves alone.
 */
#include "platform/EventDispatcher.h"

#include <unordered_map>
#include <vector>

#include "scripting/jswrapper/SeApi.h"

namespace kite {

namespace {

// One listener in the singly linked list of its event name. The registry owns the nodes, and
// removeCustomEventListener deletes them.
struct Node {
    EventDispatcher::CustomEventListener listener;
    uint32_t id = 0;
    Node* next = nullptr;
};

// The map is created on first use and is not destroyed at exit, so static constructors and
// destructors elsewhere can still reach it.
std::unordered_map<std::string, Node*>& listeners() {
    static auto* map = [] {
        auto* created = new std::unordered_map<std::string, Node*>();
        created->max_load_factor(1.0f);
        return created;
    }();
    return *map;
}

// Incremented before use, so the first id is 1; removeCustomEventListener ignores 0.
uint32_t listenerIdCounter = 0;

// The cached objects are overwritten by the next event of their kind, so a script handler that
// wants to keep the values must copy them.
se::Object* touchArray = nullptr;
std::vector<se::Object*> touchObjectPool;
se::Object* resizeEventObject = nullptr;
se::Object* orientationEventObject = nullptr;
se::Value tickFunction;

const char* touchFunctionName(uint8_t type) {
    switch (type) {
        case TouchEvent::BEGAN: return "onTouchStart";
        case TouchEvent::MOVED: return "onTouchMove";
        case TouchEvent::ENDED: return "onTouchEnd";
        default: return "onTouchCancel";
    }
}

// Rooting stops the garbage collector from taking an object that just native code points to. Each
// object made here needs both unroot and decRef later.
se::Object* createRooted(se::Object* object) {
    object->root();
    return object;
}

// The property of the jsb object; undefined when either is missing.
se::Value jsbProperty(const char* name) {
    se::Value jsb;
    se::Value property;
    se::Object* global = se::ScriptEngine::getInstance()->getGlobalObject();
    if (global != nullptr && global->getProperty("jsb", &jsb) && jsb.isObject()) {
        jsb.toObject()->getProperty(name, &property);
    }
    return property;
}

// Takes the pointer by reference to null the cache variable itself, which makes a second destroy
// harmless and lets the next dispatch create a new object. The decRef comes last because it may
// free the object.
void releaseCached(se::Object*& object) {
    if (object == nullptr) return;
    object->unroot();
    object->decRef();
    object = nullptr;
}

// The caller must have checked the engine and opened a handle scope. The function is looked up on
// each call, so a script may replace it at any time; without one, the event is dropped and fill
// doesn't run.
void callWithEventObject(const char* functionName, se::Object*& eventObject,
                         const std::function<void(se::Object*)>& fill) {
    if (eventObject == nullptr) eventObject = createRooted(se::Object::createPlainObject());
    se::Value function = jsbProperty(functionName);
    if (!function.isObject() || !function.toObject()->isFunction()) return;
    fill(eventObject);
    se::ValueArray arguments;
    arguments.push_back(se::Value(eventObject));
    function.toObject()->call(arguments, nullptr);
}

}  // namespace

void EventDispatcher::init() {
    // Covers an engine cleanup that doesn't come from the Application destructor, which calls
    // destroy itself.
    se::ScriptEngine::getInstance()->addBeforeCleanupHook([] { EventDispatcher::destroy(); });
}

void EventDispatcher::destroy() {
    for (se::Object* object : touchObjectPool) {
        object->unroot();
        object->decRef();
    }
    touchObjectPool.clear();
    releaseCached(touchArray);
    releaseCached(resizeEventObject);
    releaseCached(orientationEventObject);
    // Makes the next tick look gameTick up again, in place of calling a function of the old script
    // state.
    tickFunction.setUndefined();
}

void EventDispatcher::dispatchTouchEvent(const TouchEvent& touchEvent) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    if (!engine->isValid()) return;
    se::AutoHandleScope scope;
    if (touchArray == nullptr) touchArray = createRooted(se::Object::createArrayObject(0));
    // Setting the length first cuts off leftovers of the previous event. After three touches, an
    // event with one touch leaves an array of length 1, while the pool keeps its three objects for
    // later.
    touchArray->setProperty("length", se::Value(static_cast<uint32_t>(touchEvent.touches.size())));
    while (touchObjectPool.size() < touchEvent.touches.size()) {
        touchObjectPool.push_back(createRooted(se::Object::createPlainObject()));
    }
    for (size_t i = 0; i < touchEvent.touches.size(); ++i) {
        const TouchInfo& touch = touchEvent.touches[i];
        se::Object* touchObject = touchObjectPool[i];
        touchObject->setProperty("identifier", se::Value(touch.index));
        touchObject->setProperty("clientX", se::Value(touch.x));
        touchObject->setProperty("pageX", se::Value(touch.x));
        touchObject->setProperty("clientY", se::Value(touch.y));
        touchObject->setProperty("pageY", se::Value(touch.y));
        touchArray->setArrayElement(static_cast<uint32_t>(i), se::Value(touchObject));
    }
    se::Value function = jsbProperty(touchFunctionName(touchEvent.type));
    if (!function.isObject()) return;
    se::ValueArray arguments;
    arguments.push_back(se::Value(touchArray));
    function.toObject()->call(arguments, nullptr);
}

void EventDispatcher::dispatchTickEvent(float dt) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    if (!engine->isValid()) return;
    se::AutoHandleScope scope;
    // Retried on each tick until the script has defined gameTick, then kept; a later replacement
    // isn't noticed until destroy clears the cache.
    if (tickFunction.isUndefined()) engine->getGlobalObject()->getProperty("gameTick", &tickFunction);
    // The script gets the engine's elapsed time, not the frame's dt.
    const double milliseconds = engine->getElapsedMilliseconds();
    if (tickFunction.isObject()) {
        se::ValueArray arguments;
        arguments.push_back(se::Value(milliseconds));
        tickFunction.toObject()->call(arguments, nullptr);
    }
    // Sent after the script's tick has returned, and also when there is no gameTick, but not when
    // the engine is invalid.
    dispatchCustomEvent(CustomEvent(EVENT_AFTER_TICK));
}

void EventDispatcher::dispatchResizeEvent(int32_t width, int32_t height) {
    if (!se::ScriptEngine::getInstance()->isValid()) return;
    se::AutoHandleScope scope;
    callWithEventObject("onResize", resizeEventObject, [width, height](se::Object* event) {
        event->setProperty("width", se::Value(width));
        event->setProperty("height", se::Value(height));
    });
}

void EventDispatcher::dispatchOrientationChangeEvent(int32_t rotation) {
    if (!se::ScriptEngine::getInstance()->isValid()) return;
    se::AutoHandleScope scope;
    callWithEventObject("onOrientationChanged", orientationEventObject,
                        [rotation](se::Object* event) { event->setProperty("rotation", se::Value(rotation)); });
}

void EventDispatcher::dispatchLifecycleEvent(const char* nativeName, const char* scriptName) {
    // Native listeners come first and ahead of the engine check, so they hear of pause and resume
    // even without a valid engine.
    dispatchCustomEvent(CustomEvent(nativeName));
    if (!se::ScriptEngine::getInstance()->isValid()) return;
    se::AutoHandleScope scope;
    se::Value function = jsbProperty(scriptName);
    if (!function.isObject() || !function.toObject()->isFunction()) return;
    function.toObject()->call(se::EmptyValueArray, nullptr);
}

void EventDispatcher::dispatchOnPauseEvent() { dispatchLifecycleEvent(EVENT_ON_PAUSE, "onPause"); }

void EventDispatcher::dispatchOnResumeEvent() { dispatchLifecycleEvent(EVENT_ON_RESUME, "onResume"); }

void EventDispatcher::dispatchCustomEvent(const CustomEvent& event) {
    auto found = listeners().find(event.name);
    if (found == listeners().end()) return;
    // The map entry is read once, before a listener runs, so listeners may add other event names.
    // One added to this event goes to the tail and still runs in this round, unless the current
    // node was the last.
    for (Node* node = found->second; node != nullptr;) {
        // Taken first: the listener may remove itself.
        Node* next = node->next;
        node->listener(event);
        node = next;
    }
}

uint32_t EventDispatcher::addCustomEventListener(const std::string& eventName, const CustomEventListener& listener) {
    uint32_t id = ++listenerIdCounter;
    if (id == 0) id = 1;
    Node* node = new Node{listener, id, nullptr};
    auto found = listeners().find(eventName);
    if (found == listeners().end()) {
        listeners().emplace(eventName, node);
        return id;
    }
    // Appending at the tail makes listeners run in the order they were added. Adding the same one
    // twice gives two nodes with separate ids.
    Node* tail = found->second;
    while (tail->next != nullptr) tail = tail->next;
    tail->next = node;
    return id;
}

void EventDispatcher::removeCustomEventListener(const std::string& eventName, uint32_t listenerId) {
    if (eventName.empty() || listenerId == 0) return;
    auto found = listeners().find(eventName);
    if (found == listeners().end()) return;
    // In a list 1, 2, 3, removing 2 links 1 to 3, and removing 1 makes 2 the head. Removing a sole
    // node erases the map entry, so a name in the map has at least one listener. The continue
    // still runs the loop's step, which keeps previous one node behind.
    Node* previous = nullptr;
    for (Node* node = found->second; node != nullptr; previous = node, node = node->next) {
        if (node->id != listenerId) continue;
        if (previous != nullptr) {
            previous->next = node->next;
        } else if (node->next != nullptr) {
            found->second = node->next;
        } else {
            listeners().erase(found);
        }
        delete node;
        return;
    }
}

size_t EventDispatcher::getCustomEventListenerCount(const std::string& eventName) {
    auto found = listeners().find(eventName);
    size_t count = 0;
    if (found == listeners().end()) return count;
    for (Node* node = found->second; node != nullptr; node = node->next) ++count;
    return count;
}

}  // namespace kite
