#pragma once

#include "dragonbones/runtime/factory/BaseFactory.h"
#include "middleware/IMiddleware.h"

#include <cstdint>
#include <string>

namespace dragonBones {

class DragonBones;
class KiteArmatureDisplay;
class KiteTextureAtlasData;
class WorldClock;

// Loads DragonBones data and atlases through the engine's file access and builds
// armatures of engine slots, atlases and displays. As a middleware object it advances the
// runtime's one clock every frame and lets every real-time armature write its geometry.
class KiteFactory : public BaseFactory, public kite::middleware::IMiddleware {
public:
    static KiteFactory* getFactory();
    static void destroyFactory();
    static bool isInit();
    // Frame steps that reach script hold off destroyFactory: asked for meanwhile, it runs
    // when the last hold ends, so that no step goes on with a deleted runtime.
    static void holdDestroy();
    static void releaseDestroy();
    // The clock of the runtime instance all factories share; null while there is none.
    static WorldClock* getSharedClock();
    // Returns what the shared runtime instance holds for its next advance (nothing when
    // there is none).
    static void returnPendingObjects();

    KiteFactory();
    ~KiteFactory() override;

    TextureAtlasData* makeTextureAtlasData(TextureAtlasData* textureAtlasData, void* textureAtlas) const override;
    Armature* makeArmature(const BuildArmaturePackage& dataPackage) const override;
    Slot* makeSlot(const BuildArmaturePackage& dataPackage, const SlotData* slotData,
                   Armature* armature) const override;

    void update(float dt) override;
    void render(float dt) override;
    uint32_t getRenderOrder() const override { return 0; }

    DragonBonesData* loadDragonBonesFile(const std::string& path, const std::string& name = "", float scale = 1.0f);
    DragonBonesData* parseDragonBonesDataByPath(const std::string& path, const std::string& name = "",
                                                float scale = 1.0f);
    TextureAtlasData* loadTextureAtlasFile(const std::string& path, const std::string& name = "", float scale = 1.0f);
    KiteArmatureDisplay* buildArmatureDisplay(const std::string& armatureName, const std::string& dragonBonesName = "",
                                              const std::string& skinName = "",
                                              const std::string& textureAtlasName = "");
    KiteArmatureDisplay* getSoundEventManager() const;

    void removeDragonBonesDataByUUID(const std::string& uuid, bool disposeData = true);
    void removeTextureAtlasDataByIndex(const std::string& name, int32_t textureIndex);
    TextureAtlasData* getTextureAtlasDataByIndex(const std::string& name, int32_t textureIndex) const;

    // Clock operations do nothing once the runtime instance is gone.
    void stopSchedule();
    DragonBones* getDragonBones() const { return _dragonBones; }
    WorldClock* getClock() const;
    void setTimeScale(float timeScale);
    float getTimeScale() const;
    void add(Armature* armature);
    void remove(Armature* armature);

    const std::string& getAtlasFilePath() const { return _atlasFilePath; }

private:
    static void destroyNow();
    void takeSchedule();
    KiteTextureAtlasData* findAtlasByIndex(const std::string& name, int32_t textureIndex) const;

    std::string _atlasFilePath;
    bool _scheduled = false;
};

}  // namespace dragonBones
