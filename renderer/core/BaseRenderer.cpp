/*
 * Turns a view and a scene into device calls in two phases: renderView binds and clears the target
 * and gathers draw items into per-stage lists, then callbacks registered by stage name get those
 * lists and can pass each item back to draw. From there drawPass picks a program for the pass,
 * uploads the properties that program asks for, sets render state and issues the draw. init must
 * come before either, since both go through _device. The pools, scratch vectors, cached world
 * matrix and texture unit counter are shared between calls, so views are rendered one at a time.
 */
#include "renderer/core/BaseRenderer.h"

#include <cstring>

#include "renderer/core/EffectBase.h"
#include "renderer/core/Model.h"
#include "renderer/core/Pass.h"
#include "renderer/core/Scene.h"
#include "renderer/core/View.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/InputAssembler.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Program.h"
#include "renderer/gfx/RendererLog.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/gfx/Texture2D.h"

#include <new>

namespace kite {
namespace renderer {

using Parameter = Technique::Parameter;
using ParameterType = Technique::Parameter::Type;

namespace {

// Reused by every draw, so choosing a program variant allocates nothing.
ProgramLib::DefineMaps& scratchDefineList() {
    // One list serves every renderer in the process, so draws must not overlap. It still holds the
    // previous pass's pointers until the next user clears it.
    static ProgramLib::DefineMaps list;
    return list;
}

}  // namespace

const BaseRenderer::BuiltinUniforms& BaseRenderer::builtinUniforms() {
    // The names are hashed on the first call only; later calls, from whichever renderer, return
    // the same table, so draw can ask for it per item at no cost.
    static const BuiltinUniforms hashes = [] {
        BuiltinUniforms made{};
        made.matWorld = hashName("kt_matWorld");
        made.matWorldIT = hashName("kt_matWorldIT");
        made.matView = hashName("kt_matView");
        made.matViewInv = hashName("kt_matViewInv");
        made.matProj = hashName("kt_matProj");
        made.matViewProj = hashName("kt_matViewProj");
        made.cameraPos = hashName("kt_cameraPos");
        made.time = hashName("kt_time");
        made.lightDirection = hashName("kt_lightDirection");
        made.lightColor = hashName("kt_lightColor");
        made.lightPositionAndRange = hashName("kt_lightPositionAndRange");
        made.shadowMapLightViewProjMatrix = hashName("kt_shadow_map_lightViewProjMatrix");
        made.shadowMapInfo = hashName("kt_shadow_map_info");
        made.shadowMapBias = hashName("kt_shadow_map_bias");
        made.shadowLightViewProjMatrix = hashName("kt_shadow_lightViewProjMatrix");
        made.shadowInfo = hashName("kt_shadow_info");
        for (int i = 0; i < 4; ++i) made.shadowMaps[i] = hashName("kt_shadow_map_" + std::to_string(i));
        return made;
    }();
    return hashes;
}

BaseRenderer::BaseRenderer()
    : _drawItems([] { return new DrawItem(); }, 100),
      _stageInfos([] { return new StageInfo(); }, 10),
      _views([] { return new View(); }, 8) {}

BaseRenderer::~BaseRenderer() {
    // The program library was built with the device, so it is destroyed while this renderer still
    // retains that device.
    _programLib.reset();
    assignRetained(_defaultTexture, nullptr);
    assignRetained(_device, nullptr);
}

bool BaseRenderer::init(DeviceGraphics* device, std::vector<ProgramLib::Template>& templates) {
    assignRetained(_device, device);
    // A failed allocation gives null here instead of throwing, and drawPass checks for that null
    // before it draws.
    _programLib.reset(new (std::nothrow) ProgramLib(device, templates));
    return true;
}

bool BaseRenderer::init(DeviceGraphics* device, std::vector<ProgramLib::Template>& templates,
                        Texture2D* defaultTexture) {
    init(device, templates);
    assignRetained(_defaultTexture, defaultTexture);
    return true;
}

void BaseRenderer::addStageCallback(const std::string& stage, const StageCallback& callback) {
    _stageCallbacks.emplace(stage, callback);
}

void BaseRenderer::resetPools() {
    // Draw items are not reset here because renderView does that itself for each view. Views are
    // taken back here and nowhere else in this class, so a pointer from newView should not be kept
    // across this call.
    _stageInfos.reset();
    _views.reset();
}

View* BaseRenderer::newView() { return _views.add(); }

void BaseRenderer::renderView(const View& view, Scene& scene) {
    _device->setFrameBuffer(view.frameBuffer);
    _device->setViewport(static_cast<int32_t>(view.rect.x), static_cast<int32_t>(view.rect.y),
                         static_cast<int32_t>(view.rect.w), static_cast<int32_t>(view.rect.h));
    static const float kTransparentBlack[4] = {0, 0, 0, 0};
    // Without the colour flag, the view's own colour is not passed on and zeros fill the argument.
    const float* clearColor = (view.clearFlags & DeviceGraphics::kClearColor) ? view.color : kTransparentBlack;
    _device->clear(view.clearFlags, clearColor, static_cast<double>(view.depth), view.stencil);

    _drawItems.reset();
    for (Model* model : scene.getModels()) {
        // One shared bit is enough: a model mask of 6 is drawn by a view mask of 4 (6 & 4 = 4) but
        // skipped by a view mask of 1.
        if ((model->getCullingMask() & view.cullingMask) == 0) continue;
        model->fillDrawItem(*_drawItems.add());
    }

    _stageInfos.reset();
    // Every stage is filled before the first callback runs, and callbacks follow the order of
    // view.stages. A stage nobody registered for is filled and then passed over.
    for (const std::string& stage : view.stages) fillStage(*_stageInfos.add(), stage);

    for (size_t i = 0; i < _stageInfos.getLength(); ++i) {
        StageInfo& info = *_stageInfos.getData(i);
        auto callback = _stageCallbacks.find(info.stage);
        if (callback != _stageCallbacks.end()) callback->second(view, info.items);
    }
}

void BaseRenderer::fillStage(StageInfo& info, const std::string& stage) {
    info.stage = stage;
    // The pooled entry may still hold the items of an earlier view, possibly of another stage.
    // Moving them to spare carries their pass vectors along, so the capacity those vectors have
    // grown is used again below.
    for (StageItem& used : info.items) info.spare.push_back(std::move(used));
    info.items.clear();
    for (size_t i = 0; i < _drawItems.getLength(); ++i) {
        const DrawItem& drawItem = *_drawItems.getData(i);
        if (drawItem.effect == nullptr) continue;
        StageItem item;
        if (!info.spare.empty()) {
            item = std::move(info.spare.back());
            info.spare.pop_back();
        }
        // A recycled item arrives with its old passes; clearing empties the list but keeps its
        // storage.
        item.passes.clear();
        for (Pass* pass : drawItem.effect->getPasses()) {
            if (pass->getStage() == stage) item.passes.push_back(pass);
        }
        if (item.passes.empty()) {
            // An effect with no pass in this stage adds no item, so listed items have at least one
            // pass; the unused item goes back for the next model.
            info.spare.push_back(std::move(item));
            continue;
        }
        item.model = drawItem.model;
        item.ia = drawItem.ia;
        item.effect = drawItem.effect;
        item.sortKey = -1;
        info.items.push_back(std::move(item));
    }
}

void BaseRenderer::draw(const StageItem& item) {
    const BuiltinUniforms& names = builtinUniforms();
    const Mat4& world = item.model->getWorldMatrix();
    _device->setUniformMat4(names.matWorld, world);
    // Batches mostly share one world matrix (identity for world-space vertices): its
    // inverse transpose is worked out again only when it changes.
    if (!_hasLastWorld || std::memcmp(_lastWorld.m, world.m, sizeof(world.m)) != 0) {
        // The flag forces this branch on the first draw, when _lastWorld has not yet been given a
        // matrix. The comparison is by bytes, so equal values with different bits, such as 0 and
        // -0, merely cost one extra inversion.
        _lastWorld = world;
        _hasLastWorld = true;
        _tmpMat4 = world;
        _tmpMat4.inverse();
        _tmpMat4.transpose();
    }
    _device->setUniformMat4(names.matWorldIT, _tmpMat4);
    for (Pass* pass : item.passes) drawPass(item, *pass);
}

void BaseRenderer::drawPass(const StageItem& item, Pass& pass) {
    // A model without geometry of its own (a dynamic input assembler) has nothing this
    // routine could draw.
    if (item.ia == nullptr || _programLib == nullptr) return;
    const InputAssembler& ia = *item.ia;
    _device->setVertexBuffer(0, ia.getVertexBuffer(), 0);
    if (ia.getIndexBuffer() != nullptr) _device->setIndexBuffer(ia.getIndexBuffer());
    _device->setPrimitiveType(static_cast<uint16_t>(ia.getPrimitiveType()));

    ProgramLib::DefineMaps& defineList = scratchDefineList();
    defineList.clear();
    // The hash starts from the renderer's own defines and the pass adds to this local copy,
    // leaving _definesHash as it was for the next pass. _defines goes into the list as well, so
    // that hash and list describe the same set.
    uint64_t definesHash = _definesHash;
    pass.collectDefines(definesHash, defineList);
    defineList.push_back(&_defines);
    _program = _programLib->getProgram(pass.getHashName(), definesHash, defineList);
    _device->setProgram(_program);
    if (_program != nullptr) applyProgramProperties(pass);
    applyRenderState(pass);
    _device->draw(static_cast<uint32_t>(ia.getStart()), static_cast<int32_t>(ia.getPrimitiveCount()));
    // Resetting after the draw, not before it, keeps units that a caller took through
    // nextTextureUnit ahead of this pass from being handed out again while the pass binds its own
    // textures.
    _usedTextureUnits = 0;
}

void BaseRenderer::applyProgramProperties(const Pass& pass) {
    // Walking the program's uniforms, not the pass's properties, skips uploads the chosen variant
    // has no use for. A uniform without a property, such as a matrix set in draw, keeps the value
    // it already has.
    for (const Program::Uniform& uniform : _program->getUniforms()) {
        const Parameter* property = pass.getProperty(uniform.hashName);
        if (property != nullptr) applyProperty(*property, uniform.hashName);
    }
}

void BaseRenderer::applyRenderState(const Pass& pass) {
    auto word = [&](int index) { return pass.getState(index); };
    auto enumWord = [&](int index) { return static_cast<uint16_t>(word(index)); };
    // Write and compare masks keep only their low 8 bits, so a word of 0x1FF becomes 0xFF.
    auto maskWord = [&](int index) { return static_cast<uint8_t>(word(index)); };
    _device->setCullMode(enumWord(Pass::CULL_MODE));
    // A zero switch word makes no device call at all, here and for depth and stencil below, so
    // each of these states must already be off on entry if the pass wants it off.
    if (word(Pass::BLEND) != 0) {
        _device->enableBlend();
        _device->setBlendFuncSeparate(enumWord(Pass::BLEND_SRC), enumWord(Pass::BLEND_DST),
                                      enumWord(Pass::BLEND_SRC_ALPHA), enumWord(Pass::BLEND_DST_ALPHA));
        _device->setBlendEquationSeparate(enumWord(Pass::BLEND_EQ), enumWord(Pass::BLEND_ALPHA_EQ));
        _device->setBlendColor(static_cast<uint32_t>(word(Pass::BLEND_COLOR)));
    }
    if (word(Pass::DEPTH_TEST) != 0) {
        _device->enableDepthTest();
        _device->setDepthFunc(enumWord(Pass::DEPTH_FUNC));
    }
    if (word(Pass::DEPTH_WRITE) != 0) _device->enableDepthWrite();
    if (word(Pass::STENCIL_TEST) != 0) {
        _device->enableStencilTest();
        _device->setStencilFuncFront(enumWord(Pass::STENCIL_FUNC_FRONT), word(Pass::STENCIL_REF_FRONT),
                                     maskWord(Pass::STENCIL_MASK_FRONT));
        _device->setStencilOpFront(enumWord(Pass::STENCIL_FAIL_OP_FRONT), enumWord(Pass::STENCIL_ZFAIL_OP_FRONT),
                                   enumWord(Pass::STENCIL_ZPASS_OP_FRONT), maskWord(Pass::STENCIL_WRITE_MASK_FRONT));
        _device->setStencilFuncBack(enumWord(Pass::STENCIL_FUNC_BACK), word(Pass::STENCIL_REF_BACK),
                                    maskWord(Pass::STENCIL_MASK_BACK));
        _device->setStencilOpBack(enumWord(Pass::STENCIL_FAIL_OP_BACK), enumWord(Pass::STENCIL_ZFAIL_OP_BACK),
                                  enumWord(Pass::STENCIL_ZPASS_OP_BACK), maskWord(Pass::STENCIL_WRITE_MASK_BACK));
    }
}

void BaseRenderer::applyProperty(const Parameter& parameter) { applyProperty(parameter, parameter.getHashName()); }

void BaseRenderer::applyProperty(const Parameter& parameter, uint64_t nameHash) {
    const ParameterType type = parameter.getType();
    if (type == ParameterType::UNKNOWN) {
        rendererLog('W', 209, "Failed to set technique property, type unknown");
        return;
    }
    const Parameter* used = &parameter;
    // Declared at this level because used may point to it until the upload at the end of the
    // method.
    Parameter fallback;
    if (parameter.getValue() == nullptr) {
        fallback = Parameter(parameter.getName(), type);
        if (type == ParameterType::TEXTURE_2D) fallback.setTexture(_defaultTexture);
        used = &fallback;
    }
    // This second test catches types for which even the fallback has no value; the uniform is then
    // left alone.
    if (used->getValue() == nullptr) {
        rendererLog('W', 225, "Failed to set technique property %s, value not found", parameter.getName().c_str());
        return;
    }
    if (Parameter::isTextureType(type)) {
        const uint8_t count = used->getCount();
        if (count == 1) {
            _device->setTexture(nameHash, used->getTexture(), nextTextureUnit());
        } else if (count > 1) {
            // Each texture of the array takes its own unit, in order: with two units already used,
            // three textures get 2, 3 and 4. A count of zero reaches neither branch and binds
            // nothing.
            _textureScratch.clear();
            _unitScratch.clear();
            for (Texture2D* texture : used->getTextureArray()) {
                _textureScratch.push_back(texture);
                _unitScratch.push_back(nextTextureUnit());
            }
            _device->setTextureArray(nameHash, _textureScratch, _unitScratch);
        }
        return;
    }
    // Both int32_t and float take 4 bytes, so 64 bytes of matrix data make 16 elements. Types not
    // named in the test below are sent as floats.
    const size_t elements = used->getBytes() / 4;
    if (type == ParameterType::INT || type == ParameterType::INT2 || type == ParameterType::INT4) {
        _device->setUniformiv(nameHash, elements, static_cast<const int32_t*>(used->getValue()), used->getCount());
    } else {
        _device->setUniformfv(nameHash, elements, static_cast<const float*>(used->getValue()), used->getCount());
    }
}

int32_t BaseRenderer::nextTextureUnit() {
    const int32_t maxUnits = _device->getCapacity().maxTextureUints;
    // The limit is reported, not enforced: with 8 units, the calls returning 0 to 7 are silent,
    // and the ninth logs and still returns 8.
    if (_usedTextureUnits >= maxUnits) {
        rendererLog('W', 376, "Trying to use %d texture uints while this GPU only supports %d", _usedTextureUnits,
                    maxUnits);
    }
    return _usedTextureUnits++;
}

}  // namespace renderer
}  // namespace kite
