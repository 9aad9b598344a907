/*
 * Drives parsed DragonBones data through the runtime. Each armature is built from the factory,
 * stepped through its animations and returned to the pool before the next is built. The caps bound
 * the work one input can cause, however many names it declares. Data the factory does not know by
 * that name ends the call at once.
 */
#include "tests/fuzz/DragonBonesPlay.h"

#include <vector>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "tools/dragonbones/HeadlessFactory.h"

namespace kite {
namespace fuzz {

namespace {

constexpr std::size_t kMaxArmatures = 4;
constexpr std::size_t kMaxAnimations = 8;
constexpr int kFramesPerAnimation = 4;

}  // namespace

void playEveryArmature(dragonBones::HeadlessFactory& factory, const std::string& dataName) {
    dragonBones::DragonBonesData* data = factory.getDragonBonesData(dataName);
    if (!data) return;
    const std::vector<std::string> names = data->armatureNames;
    for (std::size_t a = 0; a < names.size() && a < kMaxArmatures; ++a) {
        dragonBones::Armature* armature = factory.buildArmature(names[a], dataName);
        if (!armature) continue;
        armature->advanceTime(0.0f);
        const std::vector<std::string> animations = armature->getAnimation()->getAnimationNames();
        for (std::size_t i = 0; i < animations.size() && i < kMaxAnimations; ++i) {
            armature->getAnimation()->play(animations[i]);
            if (i + 1 < animations.size()) armature->getAnimation()->fadeIn(animations[i + 1], 0.2f);
            // Four steps of 0.07 s make 0.28 s, so the 0.2 s fade started above runs to its end.
            for (int frame = 0; frame < kFramesPerAnimation; ++frame) armature->advanceTime(0.07f);
        }
        armature->returnToPool();
    }
}

}  // namespace fuzz
}  // namespace kite
