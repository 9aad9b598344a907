#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Mat4.h"
#include "renderer/core/DrawItem.h"
#include "renderer/core/ItemPool.h"
#include "renderer/core/ProgramLib.h"
#include "renderer/core/Technique.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {
namespace renderer {

class DeviceGraphics;
class EffectBase;
class InputAssembler;
class Model;
class Pass;
class Program;
class Scene;
class Texture;
class Texture2D;
class View;

// Draws one view of a scene: binds its target, clears, turns visible models into draw
// items, sorts them into the view's stages by their passes' stage names and hands each
// stage to the callback registered for its name. draw is the one routine that draws a
// stage item: program variant, uniforms and render state for each pass.
class BaseRenderer : public Ref {
public:
    struct StageItem {
        Model* model = nullptr;
        InputAssembler* ia = nullptr;
        EffectBase* effect = nullptr;
        std::vector<Pass*> passes;  // the effect's passes of this stage, in pass order
        int32_t sortKey = -1;
        uint32_t order = 0;  // position before sorting, the tie-break that keeps sorts stable
    };

    struct StageInfo {
        std::vector<StageItem> items;
        std::string stage;
        // Items of earlier frames, kept with their pass lists so that filling a stage
        // again allocates nothing.
        std::vector<StageItem> spare;
    };

    using StageCallback = std::function<void(const View&, std::vector<StageItem>&)>;

    // The hashes of the uniforms the renderers set themselves.
    struct BuiltinUniforms {
        uint64_t matWorld, matWorldIT, matView, matViewInv, matProj, matViewProj, cameraPos, time;
        uint64_t lightDirection, lightColor, lightPositionAndRange;
        uint64_t shadowMapLightViewProjMatrix, shadowMapInfo, shadowMapBias;
        uint64_t shadowLightViewProjMatrix, shadowInfo;
        uint64_t shadowMaps[4];
    };
    static const BuiltinUniforms& builtinUniforms();

    BaseRenderer();
    ~BaseRenderer() override;

    bool init(DeviceGraphics* device, std::vector<ProgramLib::Template>& templates);
    // The default texture stands in for 2D texture properties that have none.
    bool init(DeviceGraphics* device, std::vector<ProgramLib::Template>& templates, Texture2D* defaultTexture);
    ProgramLib* getProgramLib() const { return _programLib.get(); }
    DeviceGraphics* getDevice() const { return _device; }

    // The first registration of a name stays.
    void addStageCallback(const std::string& stage, const StageCallback& callback);
    void renderView(const View& view, Scene& scene);
    void draw(const StageItem& item);
    void applyProperty(const Technique::Parameter& parameter);
    // Uploads to the uniform nameHash: a property is found by its key, and the parameter's
    // own name may be empty (a texture handed over by itself).
    void applyProperty(const Technique::Parameter& parameter, uint64_t nameHash);
    int32_t nextTextureUnit();
    void resetPools();
    View* newView();

    const ProgramLib::DefineMap& getDefines() const { return _defines; }
    uint64_t getDefinesHash() const { return _definesHash; }
    const std::string& getDefinesKey() const { return _definesKey; }

protected:
    void fillStage(StageInfo& info, const std::string& stage);
    void drawPass(const StageItem& item, Pass& pass);
    void applyRenderState(const Pass& pass);
    void applyProgramProperties(const Pass& pass);

    int32_t _usedTextureUnits = 0;
    DeviceGraphics* _device = nullptr;
    std::unique_ptr<ProgramLib> _programLib;
    Program* _program = nullptr;
    Texture2D* _defaultTexture = nullptr;
    std::unordered_map<std::string, StageCallback> _stageCallbacks;
    ItemPool<DrawItem> _drawItems;
    ItemPool<StageInfo> _stageInfos;
    ItemPool<View> _views;
    std::vector<Texture*> _textureScratch;
    std::vector<int32_t> _unitScratch;
    Mat4 _tmpMat4;
    // The world matrix _tmpMat4 holds the inverse transpose of.
    Mat4 _lastWorld;
    bool _hasLastWorld = false;
    ProgramLib::DefineMap _defines;
    uint64_t _definesHash = 0;
    std::string _definesKey;
};

}  // namespace renderer
}  // namespace kite
