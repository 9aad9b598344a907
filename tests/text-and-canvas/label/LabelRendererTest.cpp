/*
 * Drives a label renderer through whole frames against a running script engine and graphics
 * device, and checks what it reads from script, what it lays out and what reaches its node's
 * assembler. The label's configuration and layout sit in script array buffers and the renderer
 * gets raw pointers into them, so a test changes a field from script and the next render() sees
 * it. Flags in the first word of the configuration say what changed; tests set them before a
 * render and read them back to see that it cleared them.
 */
#include "LabelEffectSupport.h"
#include "LabelTestSupport.h"
#include "tests/renderer/gfx/GfxTestSupport.h"
#include "tests/scripting/jswrapper/EngineFixture.h"

#include "renderer/gfx/GLStateCache.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "text-and-canvas/label/LabelRenderer.h"

#include <gtest/gtest.h>

namespace kite {
namespace {

// A started script engine and a fresh graphics device per test. The label's script
// object holds the two records as array buffers, written through data views as the
// script side of the label does.
class LabelRendererTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The GL context must be current before the device is created below.
        renderer::test::sharedSurface().makeCurrent();
        pool = std::make_unique<AutoreleasePool>("label renderer test pool");
        renderer::glStateCache::reset();
        {
            renderer::test::CapturedLog quiet;
            renderer::DeviceGraphics::getInstance();
            proxy = new renderer::NodeProxy(999999, 0, "label-node", "label");  // no pool slot: not drawn
        }
        assembler = new renderer::CustomAssembler();
        proxy->setAssembler(assembler);
        effect = test::makeLabelEffect();
        // The byte offsets must match the two C++ records of 12 and 60 bytes, and the last true of
        // each 32-bit write asks for the little-endian order the host reads. The flags start at
        // -1, every bit set, so the first render finds everything changed.
        ASSERT_TRUE(run(std::string("var label = { string: 'Hello', fontPath: '") + test::kSansPath + "' };"
                        "label._cfg = new ArrayBuffer(12);"
                        "label._layout = new ArrayBuffer(60);"
                        "var cfg = new DataView(label._cfg), lay = new DataView(label._layout);"
                        "cfg.setInt32(0, -1, true); cfg.setFloat32(4, 20, true); cfg.setFloat32(8, 0, true);"
                        "lay.setFloat32(0, 24, true); lay.setFloat32(20, 0.5, true); lay.setFloat32(24, 0.5, true);"
                        "lay.setInt32(36, -1, true); lay.setInt8(56, 1); lay.setInt8(57, 1);"
                        "var component = { node: { setContentSize(w, h) { this.calls = (this.calls || 0) + 1;"
                        " this.w = w; this.h = h; } } };"));
        se::Value value;
        ASSERT_TRUE(global()->getProperty("label", &value));
        jsLabel = value.toObject();
        // The fixture keeps this pointer until TearDown, so it takes a reference of its own and
        // roots the object against garbage collection; TearDown undoes both in reverse order.
        jsLabel->incRef();
        jsLabel->root();
        label = new LabelRenderer();
        // These pointers lead into script memory and hold only while label._cfg and label._layout
        // keep their buffers, so tests write through cfg and lay and do not replace the buffers.
        label->init(jsLabel, record<LabelRendererConfig>("_cfg"), record<LabelLayoutInfo>("_layout"));
        ASSERT_TRUE(global()->getProperty("component", &value));
        label->setJsComponent(value.toObject());
        label->bindNodeProxy(proxy);
    }
    void TearDown() override {
        // The renderer goes before the node and assembler it works with, the pool then drops what
        // was autoreleased, and the device and the script engine go last.
        label->release();
        proxy->release();
        assembler->release();
        jsLabel->unroot();
        jsLabel->decRef();
        pool.reset();
        renderer::DeviceGraphics::destroy();
        EngineFixture::TearDown();
    }
    template <typename Record>
    Record* record(const char* name) {
        se::Value buffer;
        uint8_t* data = nullptr;
        size_t length = 0;
        EXPECT_TRUE(jsLabel->getProperty(name, &buffer));
        EXPECT_TRUE(buffer.toObject()->getArrayBufferData(&data, &length));
        // A different length means that the offsets written in SetUp no longer fit the C++ record.
        EXPECT_EQ(length, sizeof(Record));
        return reinterpret_cast<Record*>(data);
    }
    int32_t flags() { return int32_t(number("cfg.getInt32(0, true)")); }
    // Submitting refills the assembler: emptied by hand, it shows whether one happened.
    bool submitted() {
        const bool any = assembler->getIACount() > 0;
        assembler->reset();
        return any;
    }

    std::unique_ptr<AutoreleasePool> pool;
    renderer::NodeProxy* proxy = nullptr;
    renderer::CustomAssembler* assembler = nullptr;
    renderer::EffectVariant* effect = nullptr;
    se::Object* jsLabel = nullptr;
    LabelRenderer* label = nullptr;
};

TEST_F(LabelRendererTest, NothingHappensWithoutEffectStringOrFont) {
    label->render();
    EXPECT_EQ(label->getLayout(), nullptr);
    // The flags stay set, so the work is still pending when an effect arrives.
    EXPECT_EQ(flags(), -1);
    label->setEffect(effect);
    // The changes add up: the second puts a string back so that only the font path is empty, and
    // the third keeps that string and makes the path a number.
    for (const char* change : {"label.string = ''", "label.string = 'a'; label.fontPath = ''",
                               "label.fontPath = 5"}) {
        run(change);
        label->render();
        EXPECT_EQ(label->getLayout(), nullptr) << change;
    }
}

TEST_F(LabelRendererTest, FirstRenderLaysOutAndSubmitsOnce) {
    label->setEffect(effect);
    label->render();
    ASSERT_NE(label->getLayout(), nullptr);
    EXPECT_EQ(flags(), 0);
    EXPECT_TRUE(submitted());
    EXPECT_EQ(assembler->getEffectCount(), 1u);
    // With the flags at 0 the second render has nothing to do and must leave the emptied assembler
    // alone.
    label->render();
    EXPECT_FALSE(submitted());
}

// A label's text may be long: a frame that changes nothing does not copy it out of script.
TEST_F(LabelRendererTest, AnUnchangedLabelDoesNotReadItsTextAgain) {
    // A counting getter takes the place of the plain property, so each read from C++ shows up in
    // script.
    run("var reads = 0; Object.defineProperty(label, 'string', { get() { reads += 1; return 'Hello'; } });");
    label->setEffect(effect);
    label->render();
    ASSERT_NE(label->getLayout(), nullptr);
    // The first render had to read the text; only reads from here on count.
    run("reads = 0;");
    for (int frame = 0; frame < 10; ++frame) label->render();
    EXPECT_EQ(number("reads"), 0);
    // Flag value 1 announces a new string, so the getter must run again even though it returns the
    // same text.
    run("cfg.setInt32(0, 1, true);");
    label->render();
    EXPECT_GT(number("reads"), 0);
}

TEST_F(LabelRendererTest, StringChangeReusesTheLayoutAndAtlas) {
    label->setEffect(effect);
    label->render();
    LabelLayout* layout = label->getLayout();
    auto atlas = layout->getAtlas();
    // Called only to empty the assembler, so that the later check sees the second render alone.
    submitted();
    run("label.string = 'Changed'; cfg.setInt32(0, 1, true);");
    label->render();
    EXPECT_EQ(label->getLayout(), layout);
    EXPECT_EQ(layout->getAtlas(), atlas);
    EXPECT_EQ(layout->getText(), "Changed");
    EXPECT_TRUE(submitted());
    EXPECT_EQ(flags(), 0);
}

TEST_F(LabelRendererTest, NewEffectRebuildsTheLayoutTheSameEffectDoesNot) {
    label->setEffect(effect);
    label->render();
    label->setEffect(effect);
    EXPECT_EQ(flags(), 0);
    run("label.string = 'Rebuilt';");  // no string flag: only a new layout reads it
    label->setEffect(test::makeLabelEffect());
    // The flag is raised by setEffect itself, before any render.
    EXPECT_EQ(flags(), LabelRendererConfig::EffectChanged);
    label->render();
    EXPECT_EQ(label->getLayout()->getText(), "Rebuilt");
    EXPECT_TRUE(submitted());
}

TEST_F(LabelRendererTest, LayoutRecordChangeRebuildsWithTheNewFontSize) {
    label->setEffect(effect);
    label->render();
    // Flag value 2 goes with the new size at byte 4; the atlas must then report 33 in place of the
    // 20 from SetUp.
    run("cfg.setFloat32(4, 33, true); cfg.setInt32(0, 2, true);");
    label->render();
    EXPECT_EQ(label->getLayout()->getAtlas()->getFontSize(), 33.0f);
}

TEST_F(LabelRendererTest, AutoSizedLabelTellsItsNode) {
    label->setEffect(effect);
    label->render();
    // One line is as high as the 24 at byte 0 of the layout record, not the font size of 20.
    EXPECT_EQ(number("component.node.h"), 24.0);
    EXPECT_NEAR(number("component.node.w"), label->getLayout()->getLines()[0].width(), 1e-4);
    EXPECT_EQ(number("component.node.calls"), 2.0);  // laid out by the new layout, then by the string
}

TEST_F(LabelRendererTest, ComponentWithoutNodeOrSetterIsSkipped) {
    se::Value value;
    // In turn: no node at all, a node that is not an object, and a setter that cannot be called.
    for (const char* component : {"({})", "({ node: 3 })", "({ node: { setContentSize: 1 } })"}) {
        ASSERT_TRUE(run(component, &value));
        label->setJsComponent(value.toObject());
        // All flags and a new effect force a full layout in each turn, so the unusable component
        // is really reached.
        run("cfg.setInt32(0, -1, true);");
        label->setEffect(test::makeLabelEffect());
        label->render();
        EXPECT_NE(label->getLayout(), nullptr);
    }
}

TEST_F(LabelRendererTest, ReplacedComponentIsReleasedOnce) {
    se::Object* first = label->getJsComponent();
    first->incRef();  // keep it for the check
    // The count includes the reference just taken, so the object outlives the renderer's release
    // and can still be asked for its count.
    const int32_t held = first->getRefCount();
    se::Value other;
    ASSERT_TRUE(run("({})", &other));
    label->setJsComponent(other.toObject());
    EXPECT_EQ(first->getRefCount(), held - 1);
    // Setting the same component again must not release the first one a second time.
    label->setJsComponent(other.toObject());
    EXPECT_EQ(first->getRefCount(), held - 1);
    first->decRef();
}

TEST_F(LabelRendererTest, GarbageSizesDrawNothing) {
    label->setEffect(effect);
    run("cfg.setFloat32(4, NaN, true); cfg.setFloat32(8, Infinity, true);");
    label->render();
    ASSERT_NE(label->getLayout(), nullptr);
    // The layout object exists, but a NaN font size gives it no atlas and so nothing to submit.
    EXPECT_EQ(label->getLayout()->getAtlas(), nullptr);
    EXPECT_FALSE(submitted());
}

TEST_F(LabelRendererTest, NodeWithoutCustomAssemblerGetsNothing) {
    auto* plain = new renderer::AssemblerBase();
    proxy->setAssembler(plain);
    // The node holds its own reference by now, so the test gives up the one from new.
    plain->release();
    label->setEffect(effect);
    label->render();
    EXPECT_NE(label->getLayout(), nullptr);
    // The flags are cleared although there was no suitable assembler to fill.
    EXPECT_EQ(flags(), 0);
}

}  // namespace
}  // namespace kite
