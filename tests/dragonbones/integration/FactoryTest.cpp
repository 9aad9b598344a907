// The factory: one runtime instance and clock for all factories, one of them advancing
// it per frame, the file readers and the maintenance of the data and atlas maps.
#include "DragonBonesScene.h"

#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/AttachUtilBase.h"
#include "dragonbones/integration/CacheModeAttachUtil.h"
#include "dragonbones/integration/KiteArmatureCacheDisplay.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/KiteSlot.h"
#include "dragonbones/integration/KiteTextureAtlasData.h"
#include "dragonbones/integration/KiteTextureData.h"
#include "dragonbones/integration/RealTimeAttachUtil.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <typeinfo>

namespace kite {
namespace dbtest {
namespace {

using dragonBones::KiteFactory;
using middleware::MiddlewareManager;

// The list is searched for the factory's IMiddleware address, which may differ from the address of
// the factory object itself, so the cast has to come before the comparison.
bool isScheduled(const KiteFactory* factory) {
    const auto& list = MiddlewareManager::getInstance()->getUpdateList();
    return std::find(list.begin(), list.end(), static_cast<const middleware::IMiddleware*>(factory)) != list.end();
}

// The source is relative to tests/dragonbones, the target is a path used as given. Both sides are
// binary so that .dbbin bytes survive, and the temporary stream is closed by the end of the
// statement, so the copy can be read at once.
void copyFile(const std::string& from, const std::string& to) {
    std::ofstream(to, std::ios::binary) << readTestFile(from);
}

// The expected strings are Itanium ABI names as GCC and Clang give them: each part is preceded by
// its length, as in 11 for dragonBones and 8 for KiteSlot. Renaming a class or moving it to
// another namespace changes its string and fails here.
TEST(IntegrationTypeNames, AreTheRegistryKeysOfTheScriptClasses) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {typeid(dragonBones::KiteFactory).name(), "N11dragonBones11KiteFactoryE"},
        {typeid(dragonBones::KiteArmatureDisplay).name(), "N11dragonBones19KiteArmatureDisplayE"},
        {typeid(dragonBones::KiteSlot).name(), "N11dragonBones8KiteSlotE"},
        {typeid(dragonBones::KiteTextureData).name(), "N11dragonBones15KiteTextureDataE"},
        {typeid(dragonBones::KiteTextureAtlasData).name(), "N11dragonBones20KiteTextureAtlasDataE"},
        {typeid(dragonBones::AttachUtilBase).name(), "N11dragonBones14AttachUtilBaseE"},
        {typeid(dragonBones::RealTimeAttachUtil).name(), "N11dragonBones18RealTimeAttachUtilE"},
        {typeid(dragonBones::CacheModeAttachUtil).name(), "N11dragonBones19CacheModeAttachUtilE"},
        {typeid(dragonBones::ArmatureCacheMgr).name(), "N11dragonBones16ArmatureCacheMgrE"},
        {typeid(dragonBones::KiteArmatureCacheDisplay).name(), "N11dragonBones24KiteArmatureCacheDisplayE"},
    };
    for (const auto& entry : cases) EXPECT_STREQ(entry.first, entry.second);
}

class FactoryTest : public DragonBonesScene {};

// The time scale is set through the second factory and read through the first, which shows that it
// is shared state. Deleting the second must leave the first one's place on the update list
// untouched.
TEST_F(FactoryTest, ASecondFactorySharesTheClockButNeverAdvancesIt) {
    auto* second = new KiteFactory();
    EXPECT_EQ(second->getDragonBones(), factory->getDragonBones());
    EXPECT_EQ(second->getClock(), factory->getClock());
    EXPECT_TRUE(isScheduled(factory));
    EXPECT_FALSE(isScheduled(second));
    EXPECT_EQ(factory->getRenderOrder(), 0u);
    second->setTimeScale(0.5f);
    EXPECT_EQ(factory->getTimeScale(), 0.5f);
    delete second;
    EXPECT_TRUE(isScheduled(factory));
}

TEST_F(FactoryTest, AFactoryMadeFirstHandsItsScheduleToTheSingletonAndNothingDeletedIsReached) {
    // The fixture's factory goes first, so that the next one is constructed while no singleton
    // exists and gets the schedule itself.
    factory->stopSchedule();
    KiteFactory::destroyFactory();
    EXPECT_FALSE(KiteFactory::isInit());
    auto* first = new KiteFactory();
    EXPECT_TRUE(isScheduled(first));
    factory = KiteFactory::getFactory();
    EXPECT_TRUE(isScheduled(factory));
    EXPECT_FALSE(isScheduled(first));
    EXPECT_EQ(first->getClock(), factory->getClock());
    // Destroying the singleton leaves the other factory without a runtime instance.
    KiteFactory::destroyFactory();
    EXPECT_EQ(first->getDragonBones(), nullptr);
    EXPECT_EQ(first->getClock(), nullptr);
    // Without a runtime instance the setter has no effect and the getter answers 1; update and
    // render must also return without touching the clock that is gone.
    first->setTimeScale(2);
    EXPECT_EQ(first->getTimeScale(), 1.0f);
    first->update(1.0f / 60);
    first->render(1.0f / 60);
    EXPECT_TRUE(MiddlewareManager::getInstance()->getUpdateList().empty());
    delete first;
    // A factory deleted while it is scheduled takes itself off the manager's list.
    auto* lone = new KiteFactory();
    EXPECT_TRUE(isScheduled(lone));
    delete lone;
    EXPECT_TRUE(MiddlewareManager::getInstance()->getUpdateList().empty());
    KiteFactory::destroyFactory();
    // The member still points to a destroyed factory, and TearDown uses it, so it is replaced by a
    // new singleton.
    factory = KiteFactory::getFactory();
}

// The START callback runs inside the manager's update, where the factory is still on the call
// stack. isInit therefore stays true within the callback and is false only when checked after the
// updates.
TEST_F(FactoryTest, DestroyingTheFactoryFromAnEventWaitsForTheAdvanceToEnd) {
    load("flat", skeletonJson("flat", {{"a", {{"red"}}, R"([{"name": "idle", "duration": 6, "playTimes": 0}])"}}),
         kFlatAtlas);
    // Built directly and not through build, which would record the display for TearDown to dispose
    // of after its factory has been destroyed by the callback.
    dragonBones::KiteArmatureDisplay* display = factory->buildArmatureDisplay("a", "flat", "", "flat");
    ASSERT_NE(display, nullptr);
    factory->add(display->getArmature());
    display->addDBEventListener(dragonBones::EventObject::START, nullptr);
    int starts = 0;
    display->setDBEventCallback([&](dragonBones::EventObject*) {
        ++starts;
        KiteFactory::destroyFactory();
        EXPECT_TRUE(KiteFactory::isInit());
    });
    display->getAnimation()->play("idle");
    MiddlewareManager::getInstance()->update(1.0f / 60);
    MiddlewareManager::getInstance()->update(1.0f / 60);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(KiteFactory::isInit());
    factory = KiteFactory::getFactory();
}

// Both folders receive the same binary bytes, so only the path can explain the different results.
// Each load that is meant to read a file uses a fresh name, since a name already loaded would be
// answered from the map.
TEST_F(FactoryTest, FilesAreReadAsTextWhenTheirFullPathNamesJson) {
    const std::string plain = kite::testing::makeScratchFolder("kite-db-factory");
    ASSERT_FALSE(plain.empty());
    const std::string jsonNamed = plain + "/data.json.d";
    ASSERT_EQ(mkdir(jsonNamed.c_str(), 0700), 0);
    copyFile("runtime/fixtures/real/mecha_1406_ske.dbbin", plain + "/mecha.dbbin");
    copyFile("runtime/fixtures/real/mecha_1406_ske.dbbin", jsonNamed + "/mecha.dbbin");
    copyFile("runtime/fixtures/real/mecha_1406_ske.json", plain + "/mecha_ske.json");
    EXPECT_NE(factory->loadDragonBonesFile(plain + "/mecha.dbbin", "bytes"), nullptr);
    // The binary form in a folder whose name holds ".json" goes to the text reader.
    EXPECT_EQ(factory->loadDragonBonesFile(jsonNamed + "/mecha.dbbin", "misread"), nullptr);
    EXPECT_NE(factory->loadDragonBonesFile(plain + "/mecha_ske.json", "text"), nullptr);
    EXPECT_EQ(factory->loadDragonBonesFile(plain + "/missing.json", "missing"), nullptr);
    // A loaded name answers without reading the (here missing) file.
    EXPECT_EQ(factory->loadDragonBonesFile(plain + "/missing.json", "text"), factory->getDragonBonesData("text"));
    EXPECT_NE(factory->parseDragonBonesDataByPath(plain + "/mecha.dbbin", "bypath"), nullptr);
    EXPECT_EQ(factory->parseDragonBonesDataByPath(plain + "/gone.dbbin", "gone"), nullptr);
    const std::string text = readTestFile("runtime/fixtures/real/progress_bar_ske.json");
    // The same call also accepts the JSON text itself in place of a path.
    EXPECT_NE(factory->parseDragonBonesDataByPath(text, "inline"), nullptr);
    std::filesystem::remove_all(plain);
}

// Only the path string is checked: no flat.png is written to the folder, and loading the atlas
// succeeds without it. An atlas parsed from text has no folder, so its image path stays as
// written.
TEST_F(FactoryTest, AtlasImagePathsArePrefixedWithTheAtlasFilesFolder) {
    const std::string folder = kite::testing::makeScratchFolder("kite-db-atlas");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder + "/flat_tex.json") << kFlatAtlas;
    dragonBones::TextureAtlasData* inline_ = factory->parseTextureAtlasData(kFlatAtlas, nullptr, "inline");
    ASSERT_NE(inline_, nullptr);
    EXPECT_EQ(inline_->imagePath, "flat.png");
    dragonBones::TextureAtlasData* loaded = factory->loadTextureAtlasFile(folder + "/flat_tex.json", "file");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->imagePath, folder + "/flat.png");
    EXPECT_EQ(factory->getAtlasFilePath(), folder + "/flat_tex.json");
    EXPECT_EQ(factory->loadTextureAtlasFile(folder + "/none_tex.json", "none"), nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(FactoryTest, DataAndAtlasesAreRemovedByKeyPartAndTextureIndex) {
    for (const char* name : {"hero-1", "hero-2", "villain"}) {
        ASSERT_NE(factory->parseDragonBonesData(readTestFile("runtime/fixtures/real/progress_bar_ske.json").c_str(),
                                                name),
                  nullptr);
    }
    // Matches part of the key: "hero-1" and "hero-2" go and "villain" is the one left.
    factory->removeDragonBonesDataByUUID("hero");
    EXPECT_EQ(factory->getAllDragonBonesData().size(), 1u);
    factory->removeDragonBonesDataByUUID("");
    EXPECT_TRUE(factory->getAllDragonBonesData().empty());

    middleware::Texture2D seven;
    seven.setRealTextureIndex(7);
    middleware::Texture2D eight;
    eight.setRealTextureIndex(8);
    // Makes three atlases under one name with texture indices 7, 8 and 7, so index 8 is found at
    // position 1 and index 7 occurs twice.
    for (middleware::Texture2D* texture : {&seven, &eight, &seven}) {
        auto* atlas = static_cast<dragonBones::KiteTextureAtlasData*>(
            factory->parseTextureAtlasData(kFlatAtlas, nullptr, "pages"));
        atlas->setRenderTexture(texture);
    }
    EXPECT_EQ(factory->getTextureAtlasDataByIndex("pages", 8), factory->getTextureAtlasData("pages")->at(1));
    EXPECT_EQ(factory->getTextureAtlasDataByIndex("pages", 9), nullptr);
    EXPECT_EQ(factory->getTextureAtlasDataByIndex("nothing", 7), nullptr);
    // One call removes a single match, although two atlases have index 7: the count goes from 3 to
    // 2, and two more calls are needed to empty the name. The lookup then gives null, not an empty
    // list.
    factory->removeTextureAtlasDataByIndex("pages", 7);
    EXPECT_EQ(factory->getTextureAtlasData("pages")->size(), 2u);
    factory->removeTextureAtlasDataByIndex("pages", 7);
    factory->removeTextureAtlasDataByIndex("pages", 8);
    EXPECT_EQ(factory->getTextureAtlasData("pages"), nullptr);
    // The removed atlases are not pooled by the factory; they still hold their textures.
    const std::vector<dragonBones::BaseObject*> live = dragonBones::BaseObject::getAllObjects();
    // Walks a local copy of the object list, so returning atlases to the pool cannot disturb the
    // iteration.
    for (auto* object : live) {
        if (auto* atlas = dynamic_cast<dragonBones::KiteTextureAtlasData*>(object)) atlas->returnToPool();
    }
    pool->clear();
    // The textures live on the stack, so every atlas must have given up its reference before they
    // go out of scope; a count of 1 shows that none is left.
    EXPECT_EQ(seven.referenceCount(), 1);
    EXPECT_EQ(eight.referenceCount(), 1);
}

// The data is loaded first, so the first lookup can fail only on the armature name and the second
// only on the data name. Both report the failure as null.
TEST_F(FactoryTest, UnknownNamesBuildNothing) {
    load("flat", skeletonJson("flat", {{"a", {{"red"}}}}), kFlatAtlas);
    EXPECT_EQ(factory->buildArmatureDisplay("nobody", "flat"), nullptr);
    EXPECT_EQ(factory->buildArmatureDisplay("a", "nothing"), nullptr);
    EXPECT_NE(factory->getSoundEventManager(), nullptr);
}

}  // namespace
}  // namespace dbtest
}  // namespace kite
