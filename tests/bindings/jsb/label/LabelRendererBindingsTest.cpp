// `jsb.LabelRenderer` seen from script: `init` and the records it makes, the published
// field descriptions, the component, and the records staying alive while the native
// renderer reads them.
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/ModuleCallbacks.h"
#include "bindings/jsb/auto/jsb_kite_auto.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "renderer/core/EffectVariant.h"
#include "scripting/jswrapper/SeApi.h"
#include "text-and-canvas/label/LabelRenderer.h"

namespace {

// Starts the engine with the engine module alone; no surface or graphics device is set up, so
// these tests look at records, properties and log output and not at pixels. The engine is shared,
// and globals such as `r` and `held` remain from one script to the next.
class LabelRendererBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kite::testing::startEngineWith(registerEngineModule, registerEngineManualBindings));
    }
    static void TearDownTestSuite() { se::ScriptEngine::getInstance()->cleanup(); }

    // Passes the fixed script name "label.js" along and returns the result as text, with the error
    // output in `errors`.
    static std::string eval(const std::string& code, std::string* errors) {
        return kite::testing::evalCapturing(code, "label.js", errors);
    }
};

// Bytes of a record as text, to compare whole records at once.
const char* const kHelpers = R"(
function bytesOf(buffer) { return Array.from(new Uint8Array(buffer)).join(','); }
function floatAt(buffer, offset) { return new DataView(buffer).getFloat32(offset, true); }
function intAt(buffer, offset) { return new DataView(buffer).getInt32(offset, true); }
)";

// The offsets in these scripts are those of the native records. The configuration takes 12 bytes:
// an integer at 0 and floats at 4 and 8, starting as -1, 20 and 0. The layout takes 60: its last
// field, `overflow`, sits at 58 with size 1, so the fields end at 59 and one byte remains unused.
// A field added or moved means changing these rows. In the patterns, `[^]*` matches across line
// breaks, which a dot would not.
const kite::testing::ScriptCase kCases[] = {
    {"init makes the configuration record with its start values",
     "var r = new jsb.LabelRenderer(); r.init({});"
     "[r._cfg.byteLength, intAt(r._cfg, 0), floatAt(r._cfg, 4), floatAt(r._cfg, 8)].join()",
     "12,-1,20,0", ""},
    {"init makes the layout record with its start values",
     "var r = new jsb.LabelRenderer(); r.init({}); var b = new Uint8Array(r._layout);"
     "var rest = true; for (var i = 0; i < 60; ++i) if ((i < 20 || (i >= 28 && i < 36) || i >= 40) && i != 56 &&"
     " i != 57 && b[i] != 0) rest = false;"
     "[r._layout.byteLength, floatAt(r._layout, 20), floatAt(r._layout, 24), intAt(r._layout, 36), b[56], b[57],"
     " rest].join()",
     "60,0.5,0.5,-1,1,1,true", ""},
    {"init again makes fresh records",
     "var r = new jsb.LabelRenderer(); r.init({}); var first = r._cfg; new DataView(first).setInt32(0, 0, true);"
     "r.init({}); [r._cfg !== first, intAt(r._cfg, 0)].join()",
     "true,-1", ""},
    {"init without arguments is refused and makes nothing",
     "var r = new jsb.LabelRenderer(); r.init(); String(r._cfg)", "undefined",
     "wrong number of arguments: 0, was expecting 1[^]*Failed to invoke js_engine_LabelRenderer_init"},
    {"init with two arguments is refused", "var r = new jsb.LabelRenderer(); r.init({}, {}); String(r._layout)",
     "undefined", "wrong number of arguments: 2, was expecting 1"},
    {"init with a number is refused with the count message",
     "var r = new jsb.LabelRenderer(); r.init(3); String(r._cfg)", "undefined",
     "^\\[ERROR\\] \\([^\n]*\\): wrong number of arguments: 1, was expecting 1\n"
     "\\[ERROR\\] Failed to invoke js_engine_LabelRenderer_init"},
    {"init on an object without a renderer", "jsb.LabelRenderer.prototype.init.call({}, {})", "undefined",
     "js_engine_LabelRenderer_init : Invalid Native Object[^]*Failed to invoke"},
    {"the configuration fields in order",
     "Object.keys(jsb.LabelRenderer._cfgFields).join()", "updateFlags,fontSize,fontSizeRetina", ""},
    {"a layout field's description",
     "JSON.stringify(jsb.LabelRenderer._layoutFields.overflow)", "{\"type\":\"int8\",\"offset\":58,\"size\":1}", ""},
    {"every layout field, in order, tiling the record up to byte 59",
     "var f = jsb.LabelRenderer._layoutFields, end = 0, ok = true;"
     "for (var k in f) { if (f[k].offset != end) ok = false; end += f[k].size; }"
     "[Object.keys(f).length, end, ok, f.color.type, f.shadowBlur.type, f.wrap.type].join()",
     "20,59,true,Color4B,int32,bool", ""},
    {"the byte order is published", "jsb.__isLittleEndian__", "true", ""},
    {"init binds the component", "var c = {}; var r = new jsb.LabelRenderer(); r.init(c); r.getJsComponent() === c",
     "true", ""},
    {"the component is kept as the same object",
     "var c = { n: 1 }; var r = new jsb.LabelRenderer(); r.setJsComponent(c); r.getJsComponent() === c", "true", ""},
    {"null drops the component",
     "var r = new jsb.LabelRenderer(); r.setJsComponent({}); r.setJsComponent(null); r.getJsComponent()", "null",
     ""},
    {"a number is no component",
     "var c = {}; var r = new jsb.LabelRenderer(); r.setJsComponent(c); r.setJsComponent(5); r.getJsComponent() === c",
     "true", "js_engine_LabelRenderer_setJsComponent : Error processing arguments"},
    {"an effect that is a number is refused", "var r = new jsb.LabelRenderer(); r.setEffect(3)", "undefined",
     "js_engine_LabelRenderer_setEffect : Error processing arguments"},
    {"render before init draws nothing", "var r = new jsb.LabelRenderer(); r.render(); 'ok'", "ok", ""},
    {"render without an effect leaves the flags",
     "var r = new jsb.LabelRenderer(); r.init({}); r.string = 'Hi'; r.fontPath = 'none.ttf'; r.render();"
     "intAt(r._cfg, 0)",
     "-1", ""},
    {"a script subclass gets its renderer from ctor",
     "var Sub = function () { this.ctor(); }; Sub.prototype = Object.create(jsb.LabelRenderer.prototype);"
     "var s = new Sub(); s.init({}); s._cfg.byteLength",
     "12", ""},
};

// Runs the whole table in one test and one engine. Each script makes its own objects, so no row
// relies on what an earlier one left behind.
TEST_F(LabelRendererBindingsTest, RecordsFieldsAndComponent) {
    // The helpers must be defined first, because rows of the table call `intAt` and `floatAt`.
    ASSERT_TRUE(se::ScriptEngine::getInstance()->evalString(kHelpers));
    kite::testing::expectCases(kCases, "label.js");
}

// The native renderer reads and writes the records in place; script dropping them from
// the renderer's properties must not free the bytes it holds.
TEST_F(LabelRendererBindingsTest, RecordsOutliveTheirProperties) {
    std::string errors;
    // One record is set to null and the other replaced by a new buffer of the same size, which
    // covers both ways in which script can drop its reference. After this the properties no longer
    // keep the original buffers alive.
    ASSERT_EQ(eval("var held = new jsb.LabelRenderer(); held.init({});"
                   "new DataView(held._cfg).setFloat32(4, 33, true);"
                   "held._cfg = null; held._layout = new ArrayBuffer(60); 'ok'",
                  &errors),
              "ok");
    // Several passes, so that buffers which one collection leaves behind still get their chance to
    // be freed before the renderer writes to them.
    for (int i = 0; i < 4; ++i) se::ScriptEngine::getInstance()->garbageCollect();
    se::Value held;
    ASSERT_TRUE(se::ScriptEngine::getInstance()->getGlobalObject()->getProperty("held", &held));
    // The renderer is fetched after the collections; the global `held` has kept its script object,
    // and so the native one, alive.
    auto* renderer = static_cast<kite::LabelRenderer*>(held.toObject()->getPrivateData());
    ASSERT_NE(renderer, nullptr);
    // A new effect marks the configuration record: a write into the dropped buffer.
    auto* effect = new kite::renderer::EffectVariant();
    // The write goes to the original record although script can no longer reach it, so it is valid
    // only if the renderer itself kept that buffer alive.
    renderer->setEffect(effect);
    // Makes the renderer let go of the effect before the test gives up its own reference on the
    // next line.
    renderer->setEffect(nullptr);
    effect->release();
    EXPECT_EQ(errors, "");
}

// What script does from inside the calls a layout makes into it (the node's
// setContentSize, the component's node, the renderer's own string): the running layout
// stays whole, a nested render or init is refused with a log line and changes nothing.
struct NestedCall {
    // Shown in failure messages, since all rows run inside one test.
    const char* name;
    const char* component;  // the component, with inside() where the call comes
    const char* inside;     // what is done there, the first time
    // The count covers all calls to `inside()`, not just the one that acts. "kept" means that
    // `_cfg` is still the same buffer object as before the render.
    const char* result;     // calls during one render; whether the records stayed
    const char* printed;    // a pattern in what was printed; "" for no refusal
};

// An undisturbed render calls `inside()` twice, so "2 kept" shows that the outer layout carried on
// after the refusal. Dropping the component during the first call leaves no one to receive the
// second, hence "1 kept"; that step is allowed, so no refusal is expected.
const NestedCall kNestedCalls[] = {
    {"a render from setContentSize", "{node: {setContentSize: inside}}", "r.render()", "2 kept",
     "LabelRenderer.render: refused while it calls out to script"},
    {"an init from setContentSize", "{node: {setContentSize: inside}}", "r.init({})", "2 kept",
     "LabelRenderer.init: refused while it calls out to script"},
    {"the component dropped from setContentSize", "{node: {setContentSize: inside}}", "r.setJsComponent(null)",
     "1 kept", ""},
    {"a render from the node accessor", "{get node() { inside(); return {}; }}", "r.render()", "2 kept",
     "LabelRenderer.render: refused"},
    {"an init from the node accessor", "{get node() { inside(); return {}; }}", "r.init({})", "2 kept",
     "LabelRenderer.init: refused"},
};

// Each row builds a renderer whose component calls back into it, then renders once. The nested
// action runs on the first call only, which the counter in `inside()` ensures, so an action that
// was let through could not recurse without end.
TEST_F(LabelRendererBindingsTest, ScriptCalledFromALayoutCannotPullItAway) {
    // One effect serves all rows. The test holds its own reference until the end, so the effect
    // outlives every renderer that uses it.
    auto* effect = new kite::renderer::EffectVariant();
    for (const NestedCall& c : kNestedCalls) {
        std::string errors, printed;
        // The function declaration is hoisted, so the component's literal can name `inside`
        // directly. `records` remembers the buffer that `init` made, for the comparison after the
        // render. Assigning `r` anew releases the previous row's renderer to the collector.
        ASSERT_EQ(kite::testing::evalCapturing(std::string("var calls = 0; var r = new jsb.LabelRenderer();"
                                                           "function inside() { if (calls++ === 0) ") +
                                                   c.inside + "; } r.init(" + c.component + "); var records = r._cfg;"
                                                   "r.string = 'ab'; r.fontPath = '" KITE_LABEL_FONT "'; 'ok'",
                                               "label.js", &errors, &printed),
                  "ok")
            << c.name << errors;
        se::Value held;
        ASSERT_TRUE(se::ScriptEngine::getInstance()->getGlobalObject()->getProperty("r", &held));
        // The effect is set from native code because this engine has no script class for effects
        // registered. Without an effect `render()` would stop early and the component would not be
        // called at all.
        static_cast<kite::LabelRenderer*>(held.toObject()->getPrivateData())->setEffect(effect);
        // An `init` that got through would have made fresh records, as the table above shows, and
        // the identity check would then give "replaced".
        EXPECT_EQ(kite::testing::evalCapturing("r.render(); calls + (r._cfg === records ? ' kept' : ' replaced')",
                                               "label.js", &errors, &printed),
                  c.result)
            << c.name << errors;
        // The refusal is looked for in the printed text rather than in `errors`, as a refused call
        // is logged and does not fail the script.
        if (c.printed[0] != '\0') {
            EXPECT_NE(printed.find(c.printed), std::string::npos) << c.name << "\nprinted: " << printed;
        } else {
            // Other output is tolerated here; only a refusal would be wrong for a step that is
            // allowed.
            EXPECT_EQ(printed.find("refused"), std::string::npos) << c.name << "\nprinted: " << printed;
        }
    }
    std::string errors;
    // The last renderer is still held by the global. Dropping it and collecting lets it give up
    // the effect before the test releases its own reference.
    kite::testing::evalCapturing("r = null; 'ok'", "label.js", &errors);
    se::ScriptEngine::getInstance()->garbageCollect();
    effect->release();
}

}  // namespace
