/*
 * Supplies the engine's own display, slot and atlas objects to the runtime's building steps and
 * manages the single runtime instance that all factories share. A factory constructed while no
 * runtime exists creates it, together with its event display, and registers with the middleware
 * manager, whose update and render calls then drive it; later factories only borrow the pointer.
 * Skeleton and atlas data are parsed into maps keyed by name and have to be there before an
 * armature is built from them. Destroying the runtime waits until no hold is left, then nulls the
 * pointer in every live factory, and the update, render and clock methods do nothing once it is
 * null.
 */
#include "dragonbones/integration/KiteFactory.h"

#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteSlot.h"
#include "dragonbones/integration/KiteTextureAtlasData.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "foundation/Data.h"
#include "foundation/files/FileUtils.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"

#include <algorithm>
#include <vector>

namespace dragonBones {

using kite::middleware::MiddlewareManager;

namespace {
KiteFactory* singleton = nullptr;
// Owned here rather than by a factory: deleting a single factory leaves it alive for the others,
// and destroyNow alone deletes it.
DragonBones* runtime = nullptr;
KiteArmatureDisplay* eventManager = nullptr;
// The one factory registered with the middleware manager: it alone advances the clock.
KiteFactory* scheduled = nullptr;
// Every factory alive, so that all of them forget a destroyed runtime instance.
std::vector<KiteFactory*>& liveFactories() {
    // A function-local static is built on first use, so a factory constructed during static
    // initialization still finds the list ready.
    static std::vector<KiteFactory*> factories;
    return factories;
}
// While the clock advances (or another step holds), events reach script, which may ask
// for the factory to be destroyed; that waits until the last hold ends.
int advancing = 0;
bool destroyRequested = false;
}  // namespace

KiteFactory* KiteFactory::getFactory() {
    if (singleton == nullptr) {
        singleton = new KiteFactory();
        // The constructor registers the new factory only if it also had to create the runtime;
        // otherwise an earlier factory holds the schedule and is replaced here.
        singleton->takeSchedule();
    }
    return singleton;
}

void KiteFactory::destroyFactory() {
    if (advancing > 0) {
        destroyRequested = true;
        return;
    }
    destroyNow();
}

// Holds nest, and each needs its own releaseDestroy. With two holds and a destroy request in
// between, the first release takes the count from 2 to 1 and does nothing, the second reaches 0
// and destroys.
void KiteFactory::holdDestroy() { ++advancing; }

void KiteFactory::releaseDestroy() {
    if (advancing > 0) --advancing;
    if (advancing == 0 && destroyRequested) destroyNow();
}

// The order matters: the runtime goes before the event display it was given, and the factories'
// pointers are nulled before the singleton's destructor runs. Factories other than the singleton
// are not deleted; they stay alive without a runtime.
void KiteFactory::destroyNow() {
    destroyRequested = false;
    if (runtime != nullptr) {
        delete runtime;
        runtime = nullptr;
        for (KiteFactory* factory : liveFactories()) factory->_dragonBones = nullptr;
        if (eventManager != nullptr) eventManager->release();
        eventManager = nullptr;
    }
    if (singleton != nullptr) {
        KiteFactory* factory = singleton;
        // Cleared before the delete, so that nothing running inside the destructor can reach the
        // dying factory through the singleton pointer.
        singleton = nullptr;
        delete factory;
    }
}

bool KiteFactory::isInit() { return singleton != nullptr; }

void KiteFactory::returnPendingObjects() {
    if (runtime != nullptr) runtime->returnPendingObjects();
}

WorldClock* KiteFactory::getSharedClock() { return runtime != nullptr ? runtime->getClock() : nullptr; }

KiteFactory::KiteFactory() {
    if (runtime == nullptr) {
        eventManager = KiteArmatureDisplay::create();
        // This reference keeps the event display alive for as long as the runtime uses it;
        // destroyNow gives it back.
        eventManager->retain();
        runtime = new DragonBones(eventManager);
        MiddlewareManager::getInstance()->addMiddleware(this);
        _scheduled = true;
        scheduled = this;
    }
    _dragonBones = runtime;
    liveFactories().push_back(this);
}

KiteFactory::~KiteFactory() {
    clear(false);
    auto& factories = liveFactories();
    factories.erase(std::remove(factories.begin(), factories.end(), this), factories.end());
    // Covers a singleton deleted directly instead of through destroyNow: the next getFactory then
    // makes a new one.
    if (singleton == this) singleton = nullptr;
    // The manager must not keep calling a deleted factory.
    if (_scheduled) MiddlewareManager::getInstance()->removeMiddleware(this);
    if (scheduled == this) scheduled = nullptr;
}

void KiteFactory::takeSchedule() {
    // Nothing to take if this factory is already scheduled or has no runtime. A null schedule is
    // also left alone, so a clock halted by stopSchedule is not restarted by the singleton being
    // created.
    if (scheduled == nullptr || scheduled == this || _dragonBones == nullptr) return;
    // One factory advances the shared clock per frame: the singleton takes over from the
    // factory that script made first.
    MiddlewareManager* manager = MiddlewareManager::getInstance();
    manager->removeMiddleware(scheduled);
    scheduled->_scheduled = false;
    manager->addMiddleware(this);
    _scheduled = true;
    scheduled = this;
}

// Serves two steps: a null atlas asks for an empty one from the pool, while a filled one gets its
// image path completed and its texture attached.
TextureAtlasData* KiteFactory::makeTextureAtlasData(TextureAtlasData* textureAtlasData, void* textureAtlas) const {
    if (textureAtlasData == nullptr) return BaseObject::borrowObject<KiteTextureAtlasData>();
    const size_t slash = _atlasFilePath.rfind('/');
    if (slash != std::string::npos) {
        // The image path is relative to the atlas file's folder. With _atlasFilePath
        // "res/hero/tex.json" the last slash is at 8, so the first 9 characters, "res/hero/", go
        // in front of "tex.png". Without a slash the path stays as parsed.
        textureAtlasData->imagePath = _atlasFilePath.substr(0, slash + 1) + textureAtlasData->imagePath;
    }
    if (textureAtlas != nullptr) {
        static_cast<KiteTextureAtlasData*>(textureAtlasData)
            ->setRenderTexture(static_cast<kite::middleware::Texture2D*>(textureAtlas));
    }
    return textureAtlasData;
}

Armature* KiteFactory::makeArmature(const BuildArmaturePackage& dataPackage) const {
    auto* armature = BaseObject::borrowObject<Armature>();
    KiteArmatureDisplay* display = KiteArmatureDisplay::create();
    // Released by the display's dbClear when the runtime clears the armature.
    display->retain();
    // The same display is passed as both proxy and display object, which is what lets
    // buildArmatureDisplay cast getDisplay back to KiteArmatureDisplay.
    armature->init(dataPackage.armature, display, display, _dragonBones);
    return armature;
}

Slot* KiteFactory::makeSlot(const BuildArmaturePackage&, const SlotData* slotData, Armature* armature) const {
    auto* slot = BaseObject::borrowObject<KiteSlot>();
    slot->init(slotData, armature, slot, slot);
    return slot;
}

void KiteFactory::update(float dt) {
    DragonBones* instance = _dragonBones;
    if (instance == nullptr) return;
    holdDestroy();
    instance->advanceTime(dt);
    // The last release may delete this very factory if a destroy was requested during the advance,
    // so no member may be touched after it.
    releaseDestroy();
}

void KiteFactory::render(float) {
    if (_dragonBones != nullptr) _dragonBones->render();
}

// A name already loaded returns the existing data, and path and scale are then ignored. An empty
// name skips that lookup and parses each time. A missing or unreadable binary file gives null.
DragonBonesData* KiteFactory::loadDragonBonesFile(const std::string& path, const std::string& name, float scale) {
    if (!name.empty()) {
        DragonBonesData* existing = getDragonBonesData(name);
        if (existing != nullptr) return existing;
    }
    kite::FileUtils* files = kite::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    if (!files->isFileExist(path)) return nullptr;
    // Matches ".json" anywhere in the resolved path, not just at its end. Such files are parsed as
    // text; everything else is passed on as bytes with an explicit size, since binary data may
    // contain zeros.
    if (fullPath.find(".json") != std::string::npos) {
        const std::string text = files->getStringFromFile(path);
        return parseDragonBonesData(text.c_str(), name, scale);
    }
    const kite::Data bytes = files->getDataFromFile(fullPath);
    if (bytes.getBytes() == nullptr) return nullptr;
    return parseDragonBonesData(reinterpret_cast<const char*>(bytes.getBytes()), static_cast<size_t>(bytes.getSize()),
                                name, scale);
}

DragonBonesData* KiteFactory::parseDragonBonesDataByPath(const std::string& path, const std::string& name,
                                                         float scale) {
    if (!name.empty()) {
        DragonBonesData* existing = getDragonBonesData(name);
        if (existing != nullptr) return existing;
    }
    // Without ".dbbin" in it, the path argument is not a path at all but the JSON text itself, and
    // is parsed directly.
    if (path.find(".dbbin") == std::string::npos) return parseDragonBonesData(path.c_str(), name, scale);
    kite::FileUtils* files = kite::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    if (!files->isFileExist(path)) return nullptr;
    const kite::Data bytes = files->getDataFromFile(fullPath);
    if (bytes.getBytes() == nullptr) return nullptr;
    return parseDragonBonesData(reinterpret_cast<const char*>(bytes.getBytes()), static_cast<size_t>(bytes.getSize()),
                                name, scale);
}

TextureAtlasData* KiteFactory::loadTextureAtlasFile(const std::string& path, const std::string& name, float scale) {
    kite::FileUtils* files = kite::FileUtils::getInstance();
    // Has to be set before parsing, because makeTextureAtlasData reads the folder from it. Unlike
    // skeleton data, an atlas is parsed again on every call, even for a known name.
    _atlasFilePath = files->fullPathForFilename(path);
    const std::string text = files->getStringFromFile(_atlasFilePath);
    if (text.empty()) return nullptr;
    return parseTextureAtlasData(text.c_str(), nullptr, name, scale);
}

KiteArmatureDisplay* KiteFactory::buildArmatureDisplay(const std::string& armatureName,
                                                       const std::string& dragonBonesName,
                                                       const std::string& skinName,
                                                       const std::string& textureAtlasName) {
    Armature* armature = buildArmature(armatureName, dragonBonesName, skinName, textureAtlasName);
    return armature != nullptr ? static_cast<KiteArmatureDisplay*>(armature->getDisplay()) : nullptr;
}

KiteArmatureDisplay* KiteFactory::getSoundEventManager() const {
    if (_dragonBones == nullptr) return nullptr;
    return dynamic_cast<KiteArmatureDisplay*>(_dragonBones->getEventManager());
}

void KiteFactory::removeDragonBonesDataByUUID(const std::string& uuid, bool disposeData) {
    // The shared frame caches are keyed by the data's name and play an armature built over
    // it: they go with the data they would otherwise read once it is back in the pool.
    if (disposeData) ArmatureCacheMgr::getInstance()->removeArmatureCache(uuid);
    for (auto it = _dragonBonesDataMap.begin(); it != _dragonBonesDataMap.end();) {
        // Removes every entry whose key contains the given text, not only an exact match: "hero"
        // takes out both "hero" and "hero#2".
        if (it->first.find(uuid) == std::string::npos) {
            ++it;
            continue;
        }
        DragonBonesData* data = it->second;
        // The entry leaves the map before its data returns to the pool, so the map never holds a
        // recycled object; erase also yields the next valid iterator.
        it = _dragonBonesDataMap.erase(it);
        if (disposeData && data != nullptr) data->returnToPool();
    }
}

// One name can hold several atlases, told apart by their texture's index. Those without a render
// texture yet are skipped, and the first match wins.
KiteTextureAtlasData* KiteFactory::findAtlasByIndex(const std::string& name, int32_t textureIndex) const {
    auto found = _textureAtlasDataMap.find(name);
    if (found == _textureAtlasDataMap.end()) return nullptr;
    for (TextureAtlasData* data : found->second) {
        auto* atlas = static_cast<KiteTextureAtlasData*>(data);
        if (atlas != nullptr && atlas->getRenderTexture() != nullptr &&
            atlas->getRenderTexture()->getRealTextureIndex() == textureIndex) {
            return atlas;
        }
    }
    return nullptr;
}

void KiteFactory::removeTextureAtlasDataByIndex(const std::string& name, int32_t textureIndex) {
    KiteTextureAtlasData* atlas = findAtlasByIndex(name, textureIndex);
    if (atlas == nullptr) return;
    auto found = _textureAtlasDataMap.find(name);
    std::vector<TextureAtlasData*>& list = found->second;
    // The find cannot miss, since findAtlasByIndex took the atlas from this same list. The atlas
    // is only unlinked here, not returned to the pool.
    list.erase(std::find(list.begin(), list.end(), atlas));
    if (list.empty()) _textureAtlasDataMap.erase(found);
}

TextureAtlasData* KiteFactory::getTextureAtlasDataByIndex(const std::string& name, int32_t textureIndex) const {
    return findAtlasByIndex(name, textureIndex);
}

// Afterwards this factory no longer advances the clock. The shared schedule is cleared only if
// this factory held it, so stopping another one leaves the active factory running.
void KiteFactory::stopSchedule() {
    MiddlewareManager::getInstance()->removeMiddleware(this);
    _scheduled = false;
    if (scheduled == this) scheduled = nullptr;
}

WorldClock* KiteFactory::getClock() const { return _dragonBones != nullptr ? _dragonBones->getClock() : nullptr; }

// The clock belongs to the shared runtime, so the scale affects the armatures of all factories,
// not just this one's.
void KiteFactory::setTimeScale(float timeScale) {
    if (WorldClock* clock = getClock()) clock->setTimeScale(timeScale);
}

float KiteFactory::getTimeScale() const {
    WorldClock* clock = getClock();
    // Without a runtime the neutral scale of 1 is reported.
    return clock != nullptr ? clock->getTimeScale() : 1.0f;
}

void KiteFactory::add(Armature* armature) {
    if (WorldClock* clock = getClock()) clock->add(armature);
}

void KiteFactory::remove(Armature* armature) {
    if (WorldClock* clock = getClock()) clock->remove(armature);
}

}  // namespace dragonBones
