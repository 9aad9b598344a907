#pragma once

#include "foundation/Ref.h"
#include "scripting/jswrapper/OutcallGuard.h"
#include "text-and-canvas/label/LabelLayout.h"
#include "text-and-canvas/label/LabelLayoutInfo.h"
#include "text-and-canvas/label/LabelRendererConfig.h"

#include <memory>
#include <string>

namespace se {
class Object;
}

namespace kite {
namespace renderer {
class EffectVariant;
class NodeProxy;
}  // namespace renderer

// The native side of a script label. Script owns the string, the font path and the two
// records it writes in place ("_cfg" and "_layout"); render brings the layout up to date
// with what changed and hands the quads to the custom assembler of the label's node.
// Laying out calls out to script (the records' string and font path, the component's node
// and its setContentSize), so render and init are refused while it does, by the rule of
// scripting/jswrapper/ScriptOutcall.h. Main thread only.
class LabelRenderer : public Ref {
public:
    LabelRenderer();
    ~LabelRenderer() override;

    // The records stay alive as properties of jsThis; jsThis itself is not counted here.
    // False (nothing changed) while the renderer calls out to script.
    bool init(se::Object* jsThis, LabelRendererConfig* config, LabelLayoutInfo* layoutInfo);
    // As above over two script array buffers of the records' sizes, which stay rooted and
    // counted here until replaced: script assigning other values to the properties that
    // held them cannot free the bytes read here. False (nothing changed) when either is
    // no array buffer of its record's size, or while the renderer calls out to script.
    bool init(se::Object* jsThis, se::Object* configBuffer, se::Object* layoutBuffer);
    // True, with a log line, while the renderer calls out to script: init would then do
    // nothing, so its caller makes nothing for it either.
    bool refusesInit() const { return _outcalls.refuses("init"); }
    // The label component, whose "node" is told the content size of auto-sized labels.
    void setJsComponent(se::Object* component);
    se::Object* getJsComponent() const { return _jsComponent; }
    void bindNodeProxy(renderer::NodeProxy* proxy);
    void setEffect(renderer::EffectVariant* effect);
    void render();

    LabelLayout* getLayout() const { return _layout.get(); }

private:
    std::string stringProperty(const char* name) const;
    void createLayout();
    void update();
    void submit();
    void reportContentSize(float width, float height);
    void holdBuffers(se::Object* configBuffer, se::Object* layoutBuffer);
    void layOut();

    std::unique_ptr<LabelLayout> _layout;
    se::Object* _jsThis = nullptr;
    se::Object* _jsComponent = nullptr;
    LabelRendererConfig* _config = nullptr;
    LabelLayoutInfo* _layoutInfo = nullptr;
    se::Object* _configBuffer = nullptr;
    se::Object* _layoutBuffer = nullptr;
    renderer::NodeProxy* _nodeProxy = nullptr;
    renderer::EffectVariant* _effect = nullptr;
    se::OutcallGuard _outcalls{"LabelRenderer"};
};

}  // namespace kite
