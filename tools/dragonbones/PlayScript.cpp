/*
 * Plays an armature by a script and returns what happened as text. The constructor cuts the
 * sequence into commands stored by frame number; run then goes through the frames, hands each
 * frame's commands to runCommand, advances the runtime's clock and lets poseLines describe the
 * result. Events come one advance late, so run appends them to the block of the frame before.
 * Callers must check isValid before run, since a step without a colon ends the parsing with the
 * earlier steps kept.
 */
#include "tools/dragonbones/PlayScript.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/PoseWriter.h"

namespace dragonBones {

namespace {

// Only these types are printed, as the proxy needs a listener for each type by name.
const char* const eventTypes[] = {EventObject::START,          EventObject::LOOP_COMPLETE, EventObject::COMPLETE,
                                  EventObject::FADE_IN,        EventObject::FADE_IN_COMPLETE, EventObject::FADE_OUT,
                                  EventObject::FADE_OUT_COMPLETE, EventObject::FRAME_EVENT, EventObject::SOUND_EVENT};

std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    const auto end = text.find_last_not_of(" \t");
    // A blank text has to be caught first, as substr throws when it starts at npos.
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

template <class T>
std::vector<T*> sortedByName(const std::vector<T*>& items) {
    // Sorts a copy, so the armature keeps its own order; items of equal name come in no fixed
    // order.
    std::vector<T*> sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](const T* a, const T* b) { return a->getName() < b->getName(); });
    return sorted;
}

// Bones, then slots, then the shown child armatures (their names prefixed by the slot's).
// With slot matrices, each slot line ends in the slot's matrix as the pose text has it.
std::string poseLines(const Armature& armature, bool children, bool slotMatrices, const std::string& prefix = "") {
    std::string out;
    for (const Bone* bone : sortedByName(armature.getBones())) {
        const Matrix& m = bone->globalTransformMatrix;
        out += "bone " + prefix + bone->getName();
        for (float value : {m.a, m.b, m.c, m.d, m.tx, m.ty}) out += " " + PoseWriter::number(value);
        out += "\n";
    }
    const auto slots = sortedByName(armature.getSlots());
    for (const Slot* slot : slots) {
        const ColorTransform& c = slot->_colorTransform;
        out += "slot " + prefix + slot->getName() + " display " + std::to_string(slot->getDisplayIndex()) + " z " +
               std::to_string(slot->_zOrder) + " color";
        for (float value : {c.alphaMultiplier, c.redMultiplier, c.greenMultiplier, c.blueMultiplier,
                            static_cast<float>(c.alphaOffset), static_cast<float>(c.redOffset),
                            static_cast<float>(c.greenOffset), static_cast<float>(c.blueOffset)}) {
            out += " " + PoseWriter::number(value);
        }
        if (slotMatrices) {
            const Matrix& m = slot->globalTransformMatrix;
            out += " matrix";
            for (float value : {m.a, m.b, m.c, m.d, m.tx, m.ty}) out += " " + PoseWriter::number(value);
        }
        out += "\n";
        // The offsets deform timelines give the shown mesh, once one has touched it.
        const DeformVertices* deform = slot->_deformVertices;
        if (deform && !deform->vertices.empty()) {
            out += "deform " + prefix + slot->getName();
            for (float value : deform->vertices) out += " " + PoseWriter::number(value);
            out += "\n";
        }
    }
    // A second pass keeps the parent's slot lines together ahead of the children's. A bone b
    // inside the armature shown by slot s is written as s/b, and deeper levels add further
    // prefixes.
    for (const Slot* slot : slots) {
        const Armature* child = children ? slot->getChildArmature() : nullptr;
        if (child) out += poseLines(*child, true, slotMatrices, prefix + slot->getName() + "/");
    }
    return out;
}

}  // namespace

PlayScript::PlayScript(const std::string& sequence, bool printChildren, bool printSlotMatrices)
    : _printChildren(printChildren), _printSlotMatrices(printSlotMatrices) {
    std::istringstream steps(sequence);
    for (std::string step; std::getline(steps, step, ';');) {
        step = trim(step);
        // Lets a sequence end in a semicolon or hold empty steps.
        if (step.empty()) continue;
        const auto colon = step.find(':');
        if (colon == std::string::npos) {
            _valid = false;
            return;
        }
        std::istringstream words(step.substr(colon + 1));
        std::vector<std::string> command;
        for (std::string word; words >> word;) command.push_back(word);
        // Steps of one frame keep their written order: "0:play walk 0; 0:flipX" stores {play,
        // walk, 0} and then {flipX} under 0. Only the first colon splits, so arguments may contain
        // others.
        _steps[std::atoi(step.substr(0, colon).c_str())].push_back(command);
    }
}

// The words are the command and its arguments by position. An empty or unknown command gives
// false, and run goes on to the next one without looking at the result.
bool PlayScript::runCommand(Armature& armature, const std::vector<std::string>& words) const {
    if (words.empty()) return false;
    Animation& animation = *armature.getAnimation();
    const std::string& command = words[0];
    auto text = [&words](std::size_t i) { return i < words.size() ? words[i] : std::string(); };
    // The fallback serves only a missing word; one that is no number becomes 0 through atof. So
    // "play walk" passes -1 as play times and "play walk x" passes 0.
    auto number = [&words](std::size_t i, float fallback) {
        return i < words.size() ? static_cast<float>(std::atof(words[i].c_str())) : fallback;
    };
    // A seek time in full precision, as a script's number is.
    auto seconds = [&words](std::size_t i) { return i < words.size() ? std::atof(words[i].c_str()) : 0.0; };
    // Looked up once for the commands that change an existing state; they do nothing when it is
    // null, yet still return true.
    AnimationState* state = animation.getState(text(1));
    if (command == "play") animation.play(text(1), static_cast<int>(number(2, -1)));
    else if (command == "fadeIn")
        animation.fadeIn(text(1), number(2, -1), static_cast<int>(number(3, -1)), static_cast<int>(number(4, 0)),
                         text(5), static_cast<AnimationFadeOutMode>(static_cast<int>(number(6, 3))));
    else if (command == "fadeInAdditive") {
        // fadeIn's arguments, through playConfig with the additive flag set
        AnimationConfig* config = animation.getAnimationConfig();
        config->animation = text(1);
        config->fadeInTime = number(2, -1);
        config->playTimes = static_cast<int>(number(3, -1));
        config->layer = static_cast<int>(number(4, 0));
        // Words are split at blanks and cannot be empty, so a dash stands for no group when a
        // fade-out mode follows: in "fadeInAdditive wave 0.2 1 0 - 2" the group is empty and the
        // mode is 2.
        config->group = text(5) == "-" ? std::string() : text(5);
        config->fadeOutMode = static_cast<AnimationFadeOutMode>(static_cast<int>(number(6, 3)));
        config->additive = true;
        animation.playConfig(config);
    }
    else if (command == "stop") animation.stop(text(1));
    else if (command == "timeScale") animation.timeScale = number(1, 1);
    else if (command == "gotoAndPlayByTime") animation.gotoAndPlayByTime(text(1), seconds(2), static_cast<int>(number(3, -1)));
    else if (command == "gotoAndPlayByFrame") animation.gotoAndPlayByFrame(text(1), static_cast<unsigned>(number(2, 0)), static_cast<int>(number(3, -1)));
    else if (command == "gotoAndPlayByProgress") animation.gotoAndPlayByProgress(text(1), number(2, 0), static_cast<int>(number(3, -1)));
    else if (command == "gotoAndStopByTime") animation.gotoAndStopByTime(text(1), seconds(2));
    else if (command == "gotoAndStopByFrame") animation.gotoAndStopByFrame(text(1), static_cast<unsigned>(number(2, 0)));
    else if (command == "gotoAndStopByProgress") animation.gotoAndStopByProgress(text(1), number(2, 0));
    else if (command == "mask") { if (state) state->addBoneMask(text(2), text(3) != "flat"); }
    else if (command == "stateTimeScale") { if (state) state->timeScale = number(2, 1); }
    else if (command == "weight") { if (state) state->weight = number(2, 1); }
    else if (command == "additive") { if (state) state->additiveBlending = true; }
    else if (command == "fadeOut") { if (state) state->fadeOut(number(2, 0.2f)); }
    else if (command == "cache") armature.setCacheFrameRate(static_cast<unsigned int>(number(1, 0)));
    else if (command == "flipX") armature.setFlipX(number(1, 1) != 0.0f);
    else if (command == "flipY") armature.setFlipY(number(1, 1) != 0.0f);
    else return false;
    return true;
}

std::string PlayScript::run(HeadlessFactory& factory, Armature& armature, int frames) const {
    // Events reach listeners at the runtime's next advance; each is filed under the frame
    // that raised it.
    std::vector<std::string> blocks;
    std::vector<std::string>* current = nullptr;
    std::string delivered;
    for (const char* type : eventTypes) {
        armature.getProxy()->addDBEventListener(type, [&delivered](EventObject* event) {
            // A dash fills in for a missing state or name, so a line keeps its columns.
            const std::string state = event->animationState ? event->animationState->name : "-";
            delivered += "event " + event->type + " " + state + " " + (event->name.empty() ? "-" : event->name) + "\n";
        });
    }
    (void)current;
    DragonBones& runtime = *factory.getDragonBonesInstance();
    // The oracle's factory poses an armature once as it builds it: a slot shown without a
    // display keeps the matrix of that pose.
    armature.advanceTime(0.0f);
    // Events handed over during this build pose belong to no frame.
    delivered.clear();
    // From here on the clock moves the armature; advancing it directly as well would count time
    // twice.
    runtime.getClock()->add(&armature);
    // The step is fixed, so the output does not depend on real time. Frame 0 is written after the
    // first step, and frame 29 after 30 steps, at half a second.
    const float step = 1.0f / 60.0f;
    for (int frame = 0; frame < frames; ++frame) {
        auto found = _steps.find(frame);
        if (found != _steps.end()) {
            for (const auto& words : found->second) runCommand(armature, words);
        }
        // Cleared after the commands, so that delivered holds just what the next advance hands
        // over.
        delivered.clear();
        runtime.advanceTime(step);
        // In frame 4 this adds the events raised in frame 3 to frame 3's block. In frame 0 there
        // is no block yet and the text is dropped.
        if (!blocks.empty()) blocks.back() += delivered;
        blocks.push_back("frame " + std::to_string(frame) + "\n" + poseLines(armature, _printChildren, _printSlotMatrices));
    }
    delivered.clear();
    // A step of zero hands over the last frame's events without moving time; the pose is not
    // written again. With no frames the result is empty.
    runtime.advanceTime(0.0f);
    if (!blocks.empty()) blocks.back() += delivered;
    std::string out;
    for (const std::string& block : blocks) out += block;
    return out;
}

}  // namespace dragonBones
