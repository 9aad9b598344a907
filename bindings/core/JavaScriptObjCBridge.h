#pragma once

namespace se {
class Object;
}

// The native side of a script's `JavaScriptObjCBridge` instance. It holds nothing: each
// `callStaticMethod` makes its own call record.
class JavaScriptObjCBridge {};

// Module register callback: the script class "JavaScriptObjCBridge" with
// `callStaticMethod` on its prototype.
bool register_javascript_objc_bridge(se::Object* global);
