/*
 * Keeps one label's layout in step with the records and texts that script owns, and passes the
 * result on for drawing. render takes the outcall guard and runs layOut, which makes a layout when
 * there is none and then lets update act on the change bits; submit hands the quads to the node's
 * assembler. The bits in _config->updateFlags are the shared state: script and setEffect raise
 * them, layOut and update clear them. init, setEffect and bindNodeProxy must have supplied their
 * parts before a render can show anything.
 */
#include "text-and-canvas/label/LabelRenderer.h"

#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptOutcall.h"
#include "scripting/jswrapper/Value.h"

namespace kite {

namespace {

const se::ScriptOutcall kTextRead("jsb.LabelRenderer: this.string and this.fontPath");
const se::ScriptOutcall kNodeRead("jsb.LabelRenderer: component.node");
const se::ScriptOutcall kContentSizeCall("jsb.LabelRenderer: node.setContentSize");

}  // namespace

LabelRenderer::LabelRenderer() = default;

// The layout goes before the buffers, because it keeps a pointer to the layout record and that
// record may lie inside _layoutBuffer. _jsThis is not released here since it was never counted.
LabelRenderer::~LabelRenderer() {
    if (_effect != nullptr) _effect->release();
    if (_nodeProxy != nullptr) _nodeProxy->release();
    if (_jsComponent != nullptr) _jsComponent->decRef();
    _layout.reset();
    holdBuffers(nullptr, nullptr);
}

bool LabelRenderer::init(se::Object* jsThis, LabelRendererConfig* config, LabelLayoutInfo* layoutInfo) {
    if (refusesInit()) return false;
    // A layout keeps the record it was made with: one made over the old record must not
    // outlive it, whatever the new flags say.
    if (layoutInfo != _layoutInfo) _layout.reset();
    _jsThis = jsThis;
    _config = config;
    _layoutInfo = layoutInfo;
    return true;
}

namespace {

// Gives the buffer's own bytes, not a copy, so the pointer is good only while the buffer lives.
// Null, a value of another kind, a failed read and a wrong length all give null; the length must
// match exactly, since the caller lays a struct over the bytes.
uint8_t* arrayBufferBytes(se::Object* buffer, size_t expectedLength) {
    uint8_t* data = nullptr;
    size_t length = 0;
    if (buffer == nullptr || !buffer->isArrayBuffer() || !buffer->getArrayBufferData(&data, &length)) return nullptr;
    return length == expectedLength ? data : nullptr;
}

}  // namespace

// Both buffers and the guard are checked before anything is stored. The guard has to be asked
// before holdBuffers: if only the inner init refused, the old buffers would be gone while _config
// and _layoutInfo still pointed into them.
bool LabelRenderer::init(se::Object* jsThis, se::Object* configBuffer, se::Object* layoutBuffer) {
    uint8_t* config = arrayBufferBytes(configBuffer, sizeof(LabelRendererConfig));
    uint8_t* layoutInfo = arrayBufferBytes(layoutBuffer, sizeof(LabelLayoutInfo));
    if (config == nullptr || layoutInfo == nullptr || refusesInit()) return false;
    holdBuffers(configBuffer, layoutBuffer);
    return init(jsThis, reinterpret_cast<LabelRendererConfig*>(config), reinterpret_cast<LabelLayoutInfo*>(layoutInfo));
}

// Takes the new pair before letting go of the old one, so a buffer that is passed in again does
// not drop to no owner in between. Two nulls simply release what is held, as the destructor does.
void LabelRenderer::holdBuffers(se::Object* configBuffer, se::Object* layoutBuffer) {
    for (se::Object* buffer : {configBuffer, layoutBuffer}) {
        if (buffer == nullptr) continue;
        buffer->root();
        buffer->incRef();
    }
    for (se::Object* held : {_configBuffer, _layoutBuffer}) {
        if (held == nullptr) continue;
        held->unroot();
        held->decRef();
    }
    _configBuffer = configBuffer;
    _layoutBuffer = layoutBuffer;
}

// The early return matters for the order below: releasing first is fine only because the two
// objects are known to differ.
void LabelRenderer::setJsComponent(se::Object* component) {
    if (component == _jsComponent) return;
    if (_jsComponent != nullptr) _jsComponent->decRef();
    if (component != nullptr) component->incRef();
    _jsComponent = component;
}

void LabelRenderer::bindNodeProxy(renderer::NodeProxy* proxy) { renderer::assignRetained(_nodeProxy, proxy); }

// Marks the change in the record itself, so the next render rebuilds the layout with the new
// effect. Before init there is no record to mark. Setting the same effect again costs no rebuild.
void LabelRenderer::setEffect(renderer::EffectVariant* effect) {
    if (effect == _effect) return;
    renderer::assignRetained(_effect, effect);
    if (_config != nullptr) _config->updateFlags |= LabelRendererConfig::EffectChanged;
}

// A failed read and a value that is no string both come back as an empty string, which layOut and
// createLayout take as nothing to lay out.
std::string LabelRenderer::stringProperty(const char* name) const {
    se::Value value;
    if (!kTextRead.read(_jsThis, name, &value) || !value.isString()) return std::string();
    return value.toString();
}

// The scope lasts for all of layOut, so script reached from a property read or from setContentSize
// cannot start a second render or an init on the same renderer.
void LabelRenderer::render() {
    if (_outcalls.refuses("render")) return;
    se::OutcallGuard::Scope callingOut(_outcalls, this);
    layOut();
}

void LabelRenderer::layOut() {
    if (_effect == nullptr || _config == nullptr) return;
    // Laid out and nothing changed since: the script's text is not read (a copy of all of
    // it, each frame) only to find that nothing is to be done.
    if (_layout != nullptr && _config->updateFlags == 0) return;
    // Leaves updateFlags as they are, so the pending change is tried again at the next render.
    if (stringProperty("string").empty() || stringProperty("fontPath").empty()) return;
    // A new layout has already taken in the record and the effect is handed over by submit, so
    // those two bits are cleared or update would throw the layout away and build it twice.
    // StringChanged stays: flags of -1 become -7, whose lowest bit still sends update into the
    // branch that submits.
    if (_layout == nullptr) {
        createLayout();
        _config->updateFlags &= ~(LabelRendererConfig::LayoutChanged | LabelRendererConfig::EffectChanged);
    }
    update();
}

// Reads the texts afresh and tests every condition after the reads, because reading a script
// property can run script. When a text is empty by then, _layout stays null and submit does
// nothing.
void LabelRenderer::createLayout() {
    const std::string fontPath = stringProperty("fontPath");
    const std::string text = stringProperty("string");
    if (fontPath.empty() || text.empty() || _layout != nullptr || _config == nullptr) return;
    _layout = std::make_unique<LabelLayout>();
    // Set before init so that a size found during init can already be reported. Capturing this is
    // sound because the renderer owns the layout.
    _layout->setContentSizeReporter([this](float width, float height) { reportContentSize(width, height); });
    _layout->init(fontPath, text, _layoutInfo, _config->fontSize, _config->fontSizeRetina);
}

// A changed layout record or effect means a rebuild; a changed text alone is given to the existing
// layout. Flags of 3 (text and layout) take the first branch only, which is enough because
// createLayout reads the text anyway. The flags are cleared at the end whichever branch ran.
void LabelRenderer::update() {
    if (_layout == nullptr) return;
    const int32_t flags = _config->updateFlags;
    if ((flags & (LabelRendererConfig::LayoutChanged | LabelRendererConfig::EffectChanged)) != 0) {
        _layout.reset();
        createLayout();
        submit();
    } else if ((flags & LabelRendererConfig::StringChanged) != 0 && _layout->isInited()) {
        _layout->setString(stringProperty("string"), true);
        submit();
    }
    _config->updateFlags = 0;
}

// Each missing part means nothing is handed over; the layout itself is kept.
void LabelRenderer::submit() {
    if (_layout == nullptr || _effect == nullptr || _nodeProxy == nullptr) return;
    // Only a custom assembler takes per-page buffers; any other kind is left alone.
    auto* assembler = dynamic_cast<renderer::CustomAssembler*>(_nodeProxy->getAssembler());
    if (assembler != nullptr) _layout->fillAssembler(assembler, _effect);
}

// Reads the node from the component at each report instead of keeping it, so a component moved to
// another node reports to the new one. Without a component or a node object the size is dropped.
void LabelRenderer::reportContentSize(float width, float height) {
    if (_jsComponent == nullptr) return;
    se::Value node;
    if (!kNodeRead.read(_jsComponent, "node", &node) || !node.isObject()) return;
    kContentSizeCall.callMethod(node.toObject(), "setContentSize", {se::Value(width), se::Value(height)});
}

}  // namespace kite
