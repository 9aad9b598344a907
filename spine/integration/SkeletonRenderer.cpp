/*
 * Gives a Spine skeleton a place in the engine's node rendering and manages the lifetime of what
 * it is built from. The init paths obtain a skeleton or its data from the caller, a shared record
 * or files, note in ownership flags what must later be deleted, and end in initialize, which poses
 * the skeleton and registers the renderer with the middleware manager. dropSkeleton undoes this by
 * the same flags, so they must be set to match where the objects came from. Drawing itself is
 * handed to SkeletonDrawing. The pose and lookup calls do nothing or return null while there is no
 * skeleton. The rest measures the posed skeleton and points an attachment at another texture area.
 */
#include "spine/integration/SkeletonRenderer.h"

#include "foundation/Log.h"
#include "middleware/IOBuffer.h"
#include "middleware/IOTypedArray.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/AttachUtilBase.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/KiteAtlasAttachmentLoader.h"
#include "spine/integration/KiteTextureLoader.h"
#include "spine/integration/SkeletonDataInfo.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/integration/SkeletonDrawing.h"
#include "spine/integration/VertexEffectDelegate.h"
#include "spine/runtime/Atlas.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/Prefetch.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonBinary.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "spine/runtime/Slot.h"

#include <algorithm>
#include <cstring>

namespace spine {

namespace {
// Atlases read from files by renderers: their pages get no texture (no resolver is set).
KiteTextureLoader& fileTextureLoader() {
    // Built on first use and kept for the rest of the run, because the atlases are handed its
    // address.
    static KiteTextureLoader loader;
    return loader;
}

// A name the runtime reads as "none" when empty.
String runtimeName(const std::string& name) { return name.empty() ? String() : String(name.c_str()); }

// Swaps a reference-counted field: the old object is released, the new one retained. Either may be
// null, so passing null just lets go of the current object.
template <typename T>
void replaceRetained(T** field, T* value) {
    // Without this check, setting the same object again could release its last reference and
    // destroy it before the retain below.
    if (*field == value) return;
    if (*field != nullptr) (*field)->release();
    *field = value;
    if (value != nullptr) value->retain();
}
}  // namespace

// The new renderer is autoreleased: a caller that wants to keep it must retain it.
SkeletonRenderer* SkeletonRenderer::create() {
    auto* renderer = new SkeletonRenderer();
    renderer->autorelease();
    return renderer;
}

SkeletonRenderer::SkeletonRenderer() = default;

SkeletonRenderer::SkeletonRenderer(Skeleton* skeleton, bool ownsSkeleton, bool ownsSkeletonData, bool ownsAtlas) {
    initWithSkeleton(skeleton, ownsSkeleton, ownsSkeletonData, ownsAtlas);
}

// Ownership of the skeleton is set here because setSkeletonData makes a new one but leaves that
// flag to its callers. The data is deleted with the renderer only if ownsSkeletonData says so.
SkeletonRenderer::SkeletonRenderer(SkeletonData* skeletonData, bool ownsSkeletonData) {
    if (skeletonData == nullptr) {
        kite::log("Spine: a skeleton renderer was given no skeleton data; it stays empty");
        return;
    }
    _ownsSkeleton = true;
    setSkeletonData(skeletonData, ownsSkeletonData);
    initialize();
}

SkeletonRenderer::SkeletonRenderer(const std::string& skeletonDataFile, Atlas* atlas, float scale) {
    initWithJsonFile(skeletonDataFile, atlas, scale);
}

SkeletonRenderer::SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
    initWithJsonFile(skeletonDataFile, atlasFile, scale);
}

// The skeleton goes first among the large parts, while the flags still tell what is owned. The
// calls are qualified with the class name, so they run this class's versions.
SkeletonRenderer::~SkeletonRenderer() {
    if (_effectDelegate != nullptr) _effectDelegate->release();
    _effectDelegate = nullptr;
    SkeletonRenderer::dropSkeleton();
    delete _clipper;
    _clipper = nullptr;
    delete _debugBuffer;
    _debugBuffer = nullptr;
    if (_attachUtil != nullptr) _attachUtil->release();
    if (_nodeProxy != nullptr) _nodeProxy->release();
    if (_effect != nullptr) _effect->release();
    _attachUtil = nullptr;
    _nodeProxy = nullptr;
    _effect = nullptr;
    // The manager holds this renderer by pointer, so it must be taken off before the memory goes.
    // _debugBuffer is already null here, which makes stopSchedule skip its clearing step.
    SkeletonRenderer::stopSchedule();
}

// Returns the renderer to its empty state, deleting what the flags mark as owned and merely
// forgetting the rest. It can be called repeatedly, since the pointers and flags are cleared. The
// clipper, node, effect and registration with the manager stay as they are.
void SkeletonRenderer::dropSkeleton() {
    // The data is reached through the skeleton, so this has to come before the skeleton is
    // deleted.
    if (_ownsSkeletonData && _skeleton != nullptr) delete _skeleton->getData();
    if (_ownsSkeleton) delete _skeleton;
    _skeleton = nullptr;
    if (_ownsAtlas) delete _atlas;
    _atlas = nullptr;
    delete _attachmentLoader;
    _attachmentLoader = nullptr;
    // Data from a shared record is never marked as owned; giving the record back takes the place
    // of deleting it. This waits until the skeleton using that data is gone.
    if (_dataRecord != nullptr) SkeletonDataMgr::getInstance()->releaseRecord(_dataRecord);
    _dataRecord = nullptr;
    _ownsSkeleton = _ownsSkeletonData = _ownsAtlas = false;
}

void SkeletonRenderer::initialize() {
    // Script can ask a renderer that was never given a skeleton to start.
    if (_skeleton == nullptr) return;
    // The clipper is kept when the skeleton is replaced, so it is made once per renderer.
    if (_clipper == nullptr) _clipper = new SkeletonClipping();
    _skeleton->setToSetupPose();
    // World transforms are worked out from the local pose, so the setup pose has to be in place
    // first.
    _skeleton->updateWorldTransform();
    beginSchedule();
}

// Overwrites _skeleton without freeing the old one and does not touch _ownsSkeleton. Callers start
// from an empty renderer or call dropSkeleton first, and set _ownsSkeleton themselves.
void SkeletonRenderer::setSkeletonData(SkeletonData* skeletonData, bool ownsSkeletonData) {
    _skeleton = new Skeleton(skeletonData);
    _ownsSkeletonData = ownsSkeletonData;
}

// The three flags hand over ownership separately: with ownsSkeleton true and ownsSkeletonData
// false, for example, the skeleton is deleted later but its data is left to the caller.
void SkeletonRenderer::initWithSkeleton(Skeleton* skeleton, bool ownsSkeleton, bool ownsSkeletonData,
                                        bool ownsAtlas) {
    if (skeleton == nullptr) {
        kite::log("Spine: a skeleton renderer was given no skeleton; it stays empty");
        return;
    }
    _skeleton = skeleton;
    _ownsSkeleton = ownsSkeleton;
    _ownsSkeletonData = ownsSkeletonData;
    _ownsAtlas = ownsAtlas;
    initialize();
}

// Takes skeleton data already loaded under this id. On failure it returns before dropSkeleton, so
// whatever the renderer held is untouched.
void SkeletonRenderer::initWithUUID(const std::string& uuid) {
    SkeletonDataMgr* manager = SkeletonDataMgr::getInstance();
    SkeletonDataInfo* record = manager->retainRecord(uuid);
    if (record == nullptr || record->skeletonData == nullptr) {
        // A record can exist without data; it was retained all the same and must be given back.
        if (record != nullptr) manager->releaseRecord(record);
        kite::log("Spine: no skeleton data is loaded as %s; the skeleton stays empty", uuid.c_str());
        return;
    }
    // The new record is retained before the old one is released, so asking for the id already in
    // use does not give up its data in between.
    dropSkeleton();
    _dataRecord = record;
    _uuid = uuid;
    _ownsSkeleton = true;
    // Passing false leaves the data to the record, which dropSkeleton releases.
    setSkeletonData(record->skeletonData, false);
    initialize();
}

// The caller owns the returned atlas. An atlas without pages counts as unreadable and gives null.
Atlas* SkeletonRenderer::loadAtlasFile(const std::string& atlasFile) {
    auto* atlas = new Atlas(String(atlasFile.c_str()), &fileTextureLoader(), true);
    if (atlas->getPages().size() == 0) {
        kite::log("Spine: atlas %s could not be read", atlasFile.c_str());
        delete atlas;
        return nullptr;
    }
    return atlas;
}

// Reads the data and builds the skeleton, but leaves posing and scheduling to the caller. The
// members change only on success; a failed read deletes the loader and returns false.
bool SkeletonRenderer::loadSkeletonFile(const std::string& skeletonDataFile, Atlas* atlas, float scale, bool binary) {
    if (atlas == nullptr) {
        kite::log("Spine: skeleton %s has no atlas; the skeleton stays empty", skeletonDataFile.c_str());
        return false;
    }
    auto* loader = new KiteAtlasAttachmentLoader(atlas);
    SkeletonData* data = nullptr;
    String error;
    if (binary) {
        SkeletonBinary reader(loader);
        reader.setScale(scale);
        data = reader.readSkeletonDataFile(String(skeletonDataFile.c_str()));
        // The error text is copied out because the reader is gone at the end of this block.
        error = reader.getError();
    } else {
        SkeletonJson reader(loader);
        reader.setScale(scale);
        data = reader.readSkeletonDataFile(String(skeletonDataFile.c_str()));
        error = reader.getError();
    }
    if (data == nullptr) {
        kite::log("Spine: skeleton %s could not be read: %s", skeletonDataFile.c_str(),
                  error.isNull() ? "" : error.buffer());
        delete loader;
        return false;
    }
    // The loader is kept beside the data it helped build and is deleted in dropSkeleton after it.
    _attachmentLoader = loader;
    _ownsSkeleton = true;
    setSkeletonData(data, true);
    return true;
}

// The atlas stays the caller's: dropSkeleton has cleared _ownsAtlas and nothing here sets it. It
// must therefore not be an atlas this renderer owns, which would be deleted before the read.
void SkeletonRenderer::initWithFile(const std::string& skeletonDataFile, Atlas* atlas, float scale, bool binary) {
    dropSkeleton();
    _atlas = atlas;
    if (loadSkeletonFile(skeletonDataFile, atlas, scale, binary)) initialize();
}

void SkeletonRenderer::initWithFiles(const std::string& skeletonDataFile, const std::string& atlasFile, float scale,
                                     bool binary) {
    dropSkeleton();
    _atlas = loadAtlasFile(atlasFile);
    // Set before the skeleton is read, so that the dropSkeleton on the failure path deletes the
    // atlas too. A null atlas makes loadSkeletonFile fail and takes the same path.
    _ownsAtlas = true;
    if (loadSkeletonFile(skeletonDataFile, _atlas, scale, binary)) {
        initialize();
    } else {
        dropSkeleton();
    }
}

void SkeletonRenderer::initWithJsonFile(const std::string& skeletonDataFile, Atlas* atlas, float scale) {
    initWithFile(skeletonDataFile, atlas, scale, false);
}

void SkeletonRenderer::initWithJsonFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                        float scale) {
    initWithFiles(skeletonDataFile, atlasFile, scale, false);
}

void SkeletonRenderer::initWithBinaryFile(const std::string& skeletonDataFile, Atlas* atlas, float scale) {
    initWithFile(skeletonDataFile, atlas, scale, true);
}

void SkeletonRenderer::initWithBinaryFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                          float scale) {
    initWithFiles(skeletonDataFile, atlasFile, scale, true);
}

void SkeletonRenderer::beginSchedule() { kite::middleware::MiddlewareManager::getInstance()->addMiddleware(this); }

void SkeletonRenderer::stopSchedule() {
    kite::middleware::MiddlewareManager::getInstance()->removeMiddleware(this);
    if (_debugBuffer != nullptr) {
        _debugBuffer->reset();
        // Zeroes the whole capacity, not only the part last written, so no old debug values are
        // left in it.
        if (_debugBuffer->getBuffer() != nullptr) std::memset(_debugBuffer->getBuffer(), 0, _debugBuffer->getCapacity());
    }
}

// Elapsed time changes nothing at this level.
void SkeletonRenderer::update(float) {}

uint32_t SkeletonRenderer::getRenderOrder() const { return _nodeProxy != nullptr ? _nodeProxy->getRenderOrder() : 0; }

void SkeletonRenderer::render(float) { SkeletonDrawing(*this).draw(); }

// Meant to be called with stages 0, 1 and 2 in turn, with other work in between. Each stage reads
// pointers out of memory the one before asked for: this object first, then the skeleton and node
// it points to, then what those point to. Running a later stage too early would wait on the very
// memory it is meant to fetch ahead.
void SkeletonRenderer::prefetchForRender(int stage) const {
    if (stage == 0) {
        prefetchBytes(this, sizeof(SkeletonRenderer));
    } else if (stage == 1) {
        prefetchObject(_skeleton);
        prefetchObject(_nodeProxy);
    } else if (stage == 2 && _skeleton != nullptr && _nodeProxy != nullptr) {
        _skeleton->prefetchDrawing();
        // Drawing takes nothing but the custom assembler.
        prefetchBytes(_nodeProxy->getAssembler(), sizeof(kite::renderer::CustomAssembler));
    }
}

void SkeletonRenderer::updateWorldTransform() {
    if (_skeleton != nullptr) _skeleton->updateWorldTransform();
}

void SkeletonRenderer::setToSetupPose() {
    if (_skeleton != nullptr) _skeleton->setToSetupPose();
}

void SkeletonRenderer::setBonesToSetupPose() {
    if (_skeleton != nullptr) _skeleton->setBonesToSetupPose();
}

void SkeletonRenderer::setSlotsToSetupPose() {
    if (_skeleton != nullptr) _skeleton->setSlotsToSetupPose();
}

Bone* SkeletonRenderer::findBone(const std::string& boneName) const {
    return _skeleton != nullptr ? _skeleton->findBone(String(boneName.c_str())) : nullptr;
}

Slot* SkeletonRenderer::findSlot(const std::string& slotName) const {
    return _skeleton != nullptr ? _skeleton->findSlot(String(slotName.c_str())) : nullptr;
}

// An empty name selects no skin. Resetting the slots makes them take their setup attachments from
// the new skin, which also undoes slot colours and attachments set since.
void SkeletonRenderer::setSkin(const std::string& skinName) {
    if (_skeleton == nullptr) return;
    _skeleton->setSkin(runtimeName(skinName));
    _skeleton->setSlotsToSetupPose();
}

Attachment* SkeletonRenderer::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
    if (_skeleton == nullptr) return nullptr;
    return _skeleton->getAttachment(String(slotName.c_str()), String(attachmentName.c_str()));
}

// An empty attachment name is passed on as none, which empties the slot.
bool SkeletonRenderer::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    if (_skeleton != nullptr) _skeleton->setAttachment(String(slotName.c_str()), runtimeName(attachmentName));
    return true;
}

void SkeletonRenderer::setSlotsRange(int startSlotIndex, int endSlotIndex) {
    _startSlotIndex = startSlotIndex;
    _endSlotIndex = endSlotIndex;
}

// Scales bytes to the range 0 to 1: an alpha of 51 becomes 0.2.
void SkeletonRenderer::setColor(const kite::Color4B& color) {
    _nodeColor = kite::Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// The batch effects are thrown away only when the node really changes; binding the same node again
// keeps them.
void SkeletonRenderer::bindNodeProxy(kite::renderer::NodeProxy* node) {
    if (node != _nodeProxy) _batchEffects.clear();
    replaceRetained(&_nodeProxy, node);
}

void SkeletonRenderer::setEffect(kite::renderer::EffectVariant* effect) { replaceRetained(&_effect, effect); }

void SkeletonRenderer::setAttachUtil(AttachUtilBase* attachUtil) { replaceRetained(&_attachUtil, attachUtil); }

void SkeletonRenderer::setVertexEffectDelegate(VertexEffectDelegate* effectDelegate) {
    replaceRetained(&_effectDelegate, effectDelegate);
}

se::Object* SkeletonRenderer::getDebugData() const {
    return _debugBuffer != nullptr ? _debugBuffer->getTypeArray() : nullptr;
}

// Bounds the region and mesh attachments now in the slots, in the skeleton's own space. It reads
// the bones' world transforms as they stand, so updateWorldTransform must have run after the last
// pose change. Slot colour and clipping are not considered, so invisible attachments count too.
kite::Rect SkeletonRenderer::getBoundingBox() {
    // One scratch buffer for every renderer: each attachment's vertices start at 0.
    static kite::middleware::IOBuffer scratch(1024);
    constexpr float kMax = 3.4028235e38f;
    // The limits start inside out, so the first vertex replaces them all.
    float minX = kMax, minY = kMax, maxX = -kMax, maxY = -kMax;
    if (_skeleton == nullptr) return kite::Rect();
    Vector<Slot*>& slots = _skeleton->getSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = *slots[i];
        Attachment* attachment = slot.getAttachment();
        size_t floats = 0;
        // An empty slot gives a null attachment, for which both casts give null, and the slot is
        // skipped.
        if (auto* region = dynamic_cast<RegionAttachment*>(attachment)) {
            // Four corners with an x and a y each.
            floats = 8;
            scratch.checkSpace(floats * sizeof(float), false);
            // The buffer is checked again because growing it may fail; the attachment is then left
            // out rather than written past the end.
            if (scratch.getCapacity() < floats * sizeof(float)) continue;
            region->computeWorldVertices(slot.getBone(), reinterpret_cast<float*>(scratch.getBuffer()), 0, 2);
        } else if (auto* mesh = dynamic_cast<MeshAttachment*>(attachment)) {
            // This length counts floats, not vertices: a mesh of 10 vertices gives 20.
            floats = mesh->getWorldVerticesLength();
            if (floats < 1) continue;
            scratch.checkSpace(floats * sizeof(float), false);
            if (scratch.getCapacity() < floats * sizeof(float)) continue;
            mesh->computeWorldVertices(slot, 0, floats, reinterpret_cast<float*>(scratch.getBuffer()), 0, 2);
        } else {
            continue;
        }
        const auto* vertices = reinterpret_cast<const float*>(scratch.getBuffer());
        for (size_t v = 0; v + 1 < floats; v += 2) {
            minX = std::min(minX, vertices[v]);
            maxX = std::max(maxX, vertices[v]);
            minY = std::min(minY, vertices[v + 1]);
            maxY = std::max(maxY, vertices[v + 1]);
        }
    }
    // minX still at its start value means no vertex was seen, so the result is an empty rectangle.
    if (minX == kMax) return kite::Rect();
    // Corners reaching from (-10, 0) to (30, 50) give x -10, y 0, width 40 and height 50.
    return kite::Rect(minX, minY, maxX - minX, maxY - minY);
}

namespace {
// Drawing takes its texture coordinates from the AttachmentVertices, not from the region, so new
// ones have to be copied across.
void copyRegionUVs(RegionAttachment* region, AttachmentVertices* vertices) {
    vertices->copyUVs(region->getUVs().buffer(), region->getUVs().size());
}
}  // namespace

// Points the attachment now held by a slot at another area of a texture, given in pixels.
// attachmentName is looked up as a slot name. Every check comes before the first change, so false
// means nothing was altered. The attachment itself is edited, so the change shows wherever the
// same attachment is used.
bool SkeletonRenderer::updateRegion(const std::string& attachmentName, kite::middleware::Texture2D* texture,
                                    const kite::Rect& rect, const kite::Size& untrimmedSize, const kite::Vec2& offset,
                                    int degrees) {
    if (_nodeProxy == nullptr || _effect == nullptr || _nodeProxy->getAssembler() == nullptr) return false;
    Slot* slot = findSlot(attachmentName);
    Attachment* attachment = slot != nullptr ? slot->getAttachment() : nullptr;
    auto* region = dynamic_cast<RegionAttachment*>(attachment);
    auto* mesh = dynamic_cast<MeshAttachment*>(attachment);
    void* rendererObject = region != nullptr ? region->getRendererObject()
                                             : (mesh != nullptr ? mesh->getRendererObject() : nullptr);
    auto* vertices = static_cast<AttachmentVertices*>(rendererObject);
    kite::renderer::Texture2D* native = texture != nullptr ? texture->getNativeTexture() : nullptr;
    // A null texture ends here as well, through native. Zero sizes are refused because they divide
    // the coordinates below.
    if (vertices == nullptr || native == nullptr || native->getWidth() == 0 || native->getHeight() == 0) return false;
    vertices->setTexture(texture);
    const float width = native->getWidth();
    const float height = native->getHeight();
    // Any non-zero angle counts as turned, and the rectangle then covers its height across the
    // page and its width down it. For a rectangle at (64, 32) sized 128 by 64 on a 512 by 256
    // texture, u runs from 0.125 to 0.375 and v from 0.125 to 0.375 upright; turned, u ends at
    // 0.25 and v at 0.625.
    const bool rotated = degrees != 0;
    const float uLeft = rect.x / width;
    const float vTop = rect.y / height;
    const float uRight = (rect.x + (rotated ? rect.height : rect.width)) / width;
    const float vBottom = (rect.y + (rotated ? rect.width : rect.height)) / height;
    if (region != nullptr) {
        region->setRegionWidth(rect.width);
        region->setRegionHeight(rect.height);
        region->setRegionOriginalWidth(untrimmedSize.width);
        region->setRegionOriginalHeight(untrimmedSize.height);
        region->setRegionOffsetX(offset.x);
        region->setRegionOffsetY(offset.y);
        region->setUVs(uLeft, vTop, uRight, vBottom, rotated);
        copyRegionUVs(region, vertices);
        // Works out the corner offsets from the sizes and offsets set above, so it must follow
        // them; drawing places the quad by these offsets.
        region->updateOffset();
    } else {
        // mesh cannot be null here: vertices was found, and it came from either the region or the
        // mesh.
        mesh->setRegionU(uLeft);
        mesh->setRegionV(vTop);
        mesh->setRegionU2(uRight);
        mesh->setRegionV2(vBottom);
        mesh->setRegionRotate(rotated);
        mesh->setRegionDegrees(degrees);
        mesh->setRegionWidth(rect.width);
        mesh->setRegionHeight(rect.height);
        mesh->setRegionOriginalWidth(untrimmedSize.width);
        mesh->setRegionOriginalHeight(untrimmedSize.height);
        mesh->setRegionOffsetX(offset.x);
        mesh->setRegionOffsetY(offset.y);
        // Maps the mesh's own coordinates into the area set above, so it comes after all the
        // setters and before the copy that drawing reads.
        mesh->updateUVs();
        vertices->copyUVs(mesh->getUVs().buffer(), mesh->getUVs().size());
    }
    slot->setAttachment(attachment);
    return true;
}

}  // namespace spine
