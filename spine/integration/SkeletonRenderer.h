#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Color4B.h"
#include "foundation/math/Color4F.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Size.h"
#include "foundation/math/Vec2.h"
#include "middleware/IMiddleware.h"
#include "spine/integration/BatchEffects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace se {
class Object;
}

namespace kite {
namespace middleware {
class IOTypedArray;
class Texture2D;
}  // namespace middleware
namespace renderer {
class EffectVariant;
class NodeProxy;
}  // namespace renderer
}  // namespace kite

namespace spine {

class Atlas;
class Attachment;
class AttachmentLoader;
class AttachUtilBase;
class Bone;
class Skeleton;
class SkeletonClipping;
class SkeletonData;
class SkeletonDataInfo;
class SkeletonDrawing;
class Slot;
class VertexEffectDelegate;

// One skeleton on screen: it owns or borrows a posed skeleton, is updated and rendered by
// the middleware manager each frame, and draws its attachments into the shared mesh
// buffers as input-assembler ranges of its node's custom assembler.
class SkeletonRenderer : public kite::middleware::IMiddleware, public kite::Ref {
public:
    // Floats the debug data may hold, end marker included.
    static constexpr size_t kMaxDebugFloats = 102400;

    static SkeletonRenderer* create();

    SkeletonRenderer();
    explicit SkeletonRenderer(Skeleton* skeleton, bool ownsSkeleton = false, bool ownsSkeletonData = false,
                              bool ownsAtlas = false);
    explicit SkeletonRenderer(SkeletonData* skeletonData, bool ownsSkeletonData = false);
    SkeletonRenderer(const std::string& skeletonDataFile, Atlas* atlas, float scale = 1);
    SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    ~SkeletonRenderer() override;

    void update(float dt) override;
    void render(float dt) override;
    uint32_t getRenderOrder() const override;
    // The renderer, then its skeleton and node, then the skeleton's draw order,
    // slots and world entries and the node's assembler.
    void prefetchForRender(int stage) const override;
    virtual kite::Rect getBoundingBox();
    virtual void beginSchedule();
    virtual void stopSchedule();
    // Every initialiser that leaves a skeleton ends here.
    virtual void initialize();

    void initWithSkeleton(Skeleton* skeleton, bool ownsSkeleton = false, bool ownsSkeletonData = false,
                          bool ownsAtlas = false);
    void initWithUUID(const std::string& uuid);
    void initWithJsonFile(const std::string& skeletonDataFile, Atlas* atlas, float scale = 1);
    void initWithJsonFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    void initWithBinaryFile(const std::string& skeletonDataFile, Atlas* atlas, float scale = 1);
    void initWithBinaryFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    void setSkeletonData(SkeletonData* skeletonData, bool ownsSkeletonData);

    void onEnable() { beginSchedule(); }
    void onDisable() { stopSchedule(); }

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    Bone* findBone(const std::string& boneName) const;
    Slot* findSlot(const std::string& slotName) const;
    void setSkin(const std::string& skinName);
    Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    Skeleton* getSkeleton() const { return _skeleton; }

    void setUseTint(bool enabled) { _useTint = enabled; }
    void setBatchEnabled(bool enabled) { _enableBatch = enabled; }
    void setDebugSlotsEnabled(bool enabled) { _debugSlots = enabled; }
    void setDebugBonesEnabled(bool enabled) { _debugBones = enabled; }
    void setDebugMeshEnabled(bool enabled) { _debugMesh = enabled; }
    void paused(bool value) { _paused = value; }
    bool isPaused() const { return _paused; }
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    void setOpacityModifyRGB(bool value) { _premultipliedAlpha = value; }
    bool isOpacityModifyRGB() const { return _premultipliedAlpha; }
    void setSlotsRange(int startSlotIndex, int endSlotIndex);
    void setColor(const kite::Color4B& color);
    const kite::Color4F& getNodeColor() const { return _nodeColor; }

    void bindNodeProxy(kite::renderer::NodeProxy* node);
    void setEffect(kite::renderer::EffectVariant* effect);
    void setAttachUtil(AttachUtilBase* attachUtil);
    void setVertexEffectDelegate(VertexEffectDelegate* effectDelegate);
    // The debug data's script array, or null before the first render that wrote some.
    se::Object* getDebugData() const;
    kite::middleware::IOTypedArray* getDebugBuffer() const { return _debugBuffer; }

    // Swaps the region an attachment shows for one of a texture packed at run time.
    bool updateRegion(const std::string& attachmentName, kite::middleware::Texture2D* texture, const kite::Rect& rect,
                      const kite::Size& untrimmedSize, const kite::Vec2& offset, int degrees);

protected:
    friend class SkeletonDrawing;

    // Frees the skeleton and what came with it, leaving the renderer empty; subclasses
    // first let go of what they built over it.
    virtual void dropSkeleton();
    // Reads skeleton data from a file over the atlas; false (with a log line, and the
    // renderer left empty) when it cannot be read.
    bool loadSkeletonFile(const std::string& skeletonDataFile, Atlas* atlas, float scale, bool binary);
    Atlas* loadAtlasFile(const std::string& atlasFile);
    void initWithFile(const std::string& skeletonDataFile, Atlas* atlas, float scale, bool binary);
    void initWithFiles(const std::string& skeletonDataFile, const std::string& atlasFile, float scale, bool binary);

    bool _ownsSkeletonData = false;
    bool _ownsSkeleton = false;
    bool _ownsAtlas = false;
    Atlas* _atlas = nullptr;
    AttachmentLoader* _attachmentLoader = nullptr;
    Skeleton* _skeleton = nullptr;
    VertexEffectDelegate* _effectDelegate = nullptr;
    float _timeScale = 1;
    bool _paused = false;
    bool _enableBatch = false;
    bool _debugMesh = false;
    bool _debugSlots = false;
    bool _debugBones = false;
    kite::Color4F _nodeColor{1, 1, 1, 1};
    bool _premultipliedAlpha = false;
    SkeletonClipping* _clipper = nullptr;
    bool _useTint = false;
    std::string _uuid;
    SkeletonDataInfo* _dataRecord = nullptr;
    int _startSlotIndex = -1;
    int _endSlotIndex = -1;
    kite::middleware::IOTypedArray* _debugBuffer = nullptr;
    kite::renderer::NodeProxy* _nodeProxy = nullptr;
    kite::renderer::EffectVariant* _effect = nullptr;
    AttachUtilBase* _attachUtil = nullptr;
    BatchEffects _batchEffects;
    bool _reportedMissingTexture = false;
};

}  // namespace spine
