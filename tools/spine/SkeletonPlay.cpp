/*
 * Plays a scripted run of an animation state and writes the result as text. runPlay has
 * parseSequence turn the script into commands with absolute times, then steps frame by frame: due
 * commands go through run, the state advances and is applied, and dumpFrame records the pose.
 * Clock turns frame numbers into seconds. eventLog points the state's listener at the same writer,
 * so events land among the frames; it is shared by the whole file, so runs must not overlap.
 */
#include "tools/spine/SkeletonPlay.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "spine/runtime/Animation.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/Attachment.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/EventData.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "tools/spine/DumpWriter.h"

namespace kite {
namespace spinetool {

using namespace spine;

namespace {

// time is absolute seconds from the start, and words holds at least the verb, which run reads
// without checking.
struct Command {
    float time;
    std::vector<std::string> words;
};

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// Times add up across commands: "0:walk; +0.5 1:wave; +0.25 clear" gives 0, 0.5 and 0.75. A
// command with no time shares the one before it.
bool parseSequence(const std::string& sequence, std::vector<Command>& commands, std::string& error) {
    float time = 0;
    std::istringstream stream(sequence);
    std::string item;
    while (std::getline(stream, item, ';')) {
        std::vector<std::string> words = splitWords(item);
        // Blank items, such as the one after a trailing ';', are dropped here, which also makes
        // words[0] valid below.
        if (words.empty()) continue;
        if (words[0][0] == '+') {
            time += std::strtof(words[0].c_str() + 1, nullptr);
            words.erase(words.begin());
            if (words.empty()) {
                error = "command missing after a time";
                return false;
            }
        }
        commands.push_back(Command{time, words});
    }
    return true;
}

// The first matching word wins. The '=' is part of the prefix, so "mix" does not match "mixer=1".
double option(const std::vector<std::string>& words, const char* key, double fallback) {
    std::string prefix = std::string(key) + "=";
    for (const std::string& word : words) {
        if (word.compare(0, prefix.size(), prefix) == 0) return std::strtod(word.c_str() + prefix.size(), nullptr);
    }
    return fallback;
}

bool hasOption(const std::vector<std::string>& words, const char* key) {
    std::string prefix = std::string(key) + "=";
    for (const std::string& word : words) {
        if (word.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

bool has(const std::vector<std::string>& words, const char* flag) {
    for (const std::string& word : words) {
        if (word == flag) return true;
    }
    return false;
}

// "TRACK:ANIMATION[:loop]"
bool parseTarget(const std::string& text, size_t& track, std::string& animation, bool& loop) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    // strtol stops at the colon, so "2:run:loop" gives track 2.
    track = (size_t)std::strtol(text.c_str(), nullptr, 10);
    std::string rest = text.substr(colon + 1);
    loop = false;
    size_t second = rest.rfind(":loop");
    // The suffix counts only at the very end: "run:loop" becomes "run" with loop set, while
    // "run:loop2" stays a plain name.
    if (second != std::string::npos && second + 5 == rest.size()) {
        loop = true;
        rest = rest.substr(0, second);
    }
    animation = rest;
    return true;
}

void configure(TrackEntry* entry, const std::vector<std::string>& words) {
    if (!entry) return;
    // Only what the words give: reading a value back through its float getter and setting it
    // again would round what the state keeps in double (an empty entry's mix and end).
    if (hasOption(words, "mix")) entry->setMixDuration(option(words, "mix", 0));
    if (hasOption(words, "alpha")) entry->setAlpha(option(words, "alpha", 1));
    if (hasOption(words, "end")) entry->setTrackEnd(option(words, "end", 0));
    if (hasOption(words, "scale")) entry->setTimeScale(option(words, "scale", 1));
    if (has(words, "hold")) entry->setHoldPrevious(true);
    if (has(words, "additive")) entry->setMixBlend(MixBlend_Add);
}

// The frame step, and the frame and time it last changed at: a frame's time is that time
// plus the frames since at the step, so a steady step gives every frame at frame * step.
struct Clock {
    float delta = 1.0f / 60;
    float baseTime = 0;
    int baseFrame = 0;
    // With the default step, a "delta 0.1" run at frame 30 sets baseTime 0.5 and baseFrame 30, so
    // frame 32 is at 0.5 + 2 * 0.1 = 0.7.
    float now(int frame) const { return baseTime + (float)(frame - baseFrame) * delta; }
};

// Carries out one command at the given frame. Where a branch also checks the word count, a wrong
// count drops the command to the last branch, where the lack of a colon turns it into "bad
// command".
bool run(Skeleton& skeleton, AnimationState& state, AnimationStateData& stateData, const Command& command,
         Clock& clock, int frame, std::string& error) {
    const std::vector<std::string>& w = command.words;
    const std::string& verb = w[0];
    // Only meaningful where the second word is a track number; other text parses as 0, and
    // parseTarget overwrites it when an animation is set or added.
    size_t track = w.size() > 1 ? (size_t)std::strtol(w[1].c_str(), nullptr, 10) : 0;
    if (verb == "delta" && w.size() == 2) {
        // The time so far must be taken with the old step and base before either changes.
        clock.baseTime = clock.now(frame);
        clock.baseFrame = frame;
        clock.delta = std::strtof(w[1].c_str(), nullptr);
    } else if (verb == "skin" && w.size() == 2) {
        // Skin-only bones and constraints take part only while a skin that lists them is on.
        if (!skeleton.getData()->findSkin(String(w[1].c_str()))) {
            error = "no skin " + w[1];
            return false;
        }
        skeleton.setSkin(String(w[1].c_str()));
    } else if (verb == "speed" && w.size() == 2) {
        state.setTimeScale(std::strtof(w[1].c_str(), nullptr));
    } else if (verb == "seek" && w.size() == 3) {
        TrackEntry* entry = state.getCurrent(track);
        if (entry) entry->setTrackTime(std::strtof(w[2].c_str(), nullptr));
    } else if (verb == "clear") {
        if (w.size() > 1) {
            state.clearTrack(track);
        } else {
            state.clearTracks();
        }
    } else if (verb == "empty") {
        configure(state.setEmptyAnimation(track, option(w, "mix", 0)), {});
    } else if (verb == "add-empty") {
        state.addEmptyAnimation(track, option(w, "mix", 0), option(w, "delay", 0));
    } else if (verb == "empties") {
        state.setEmptyAnimations(option(w, "mix", 0));
    } else if (verb.compare(0, 11, "defaultMix=") == 0) {
        stateData.setDefaultMix(std::strtod(verb.c_str() + 11, nullptr));
    } else if (verb == "mix" && w.size() == 4) {
        stateData.setMix(String(w[1].c_str()), String(w[2].c_str()), std::strtod(w[3].c_str(), nullptr));
    } else {
        bool adding = verb == "add";
        // After "add" the target is the second word, otherwise the verb itself is the target; a
        // lone "add" is then rejected for having no colon.
        const std::string& target = adding && w.size() > 1 ? w[1] : verb;
        std::string animation;
        bool loop;
        if (!parseTarget(target, track, animation, loop)) {
            error = "bad command: " + verb;
            return false;
        }
        TrackEntry* entry = adding ? state.addAnimation(track, String(animation.c_str()), loop, option(w, "delay", 0))
                                   : state.setAnimation(track, String(animation.c_str()), loop);
        if (!entry) {
            error = "no animation " + animation;
            return false;
        }
        configure(entry, w);
    }
    return true;
}

// Set only while runPlay is at work; logEvent dereferences it unchecked, so the state must not
// raise events outside that span.
DumpWriter* eventLog = nullptr;

void logEvent(AnimationState*, EventType type, TrackEntry* entry, Event* event) {
    DumpWriter& out = *eventLog;
    out.word("event").integer(type).integer(entry->getTrackIndex()).text(entry->getAnimation()->getName());
    // event is null for entry changes such as start or end, which carry no payload.
    if (event) {
        out.text(event->getData().getName()).field("int").integer(event->getIntValue());
        out.field("float").number(event->getFloatValue()).field("string").text(event->getStringValue());
        out.field("volume").number(event->getVolume()).field("balance").number(event->getBalance());
    }
    out.endLine();
}

void dumpFrame(DumpWriter& out, int frame, Skeleton& skeleton) {
    out.word("frame").integer(frame);
    out.endLine();
    for (size_t i = 0; i < skeleton.getBones().size(); ++i) {
        Bone& b = *skeleton.getBones()[i];
        out.word("b").integer((long long)i).beginList().listNumber(b.getA()).listNumber(b.getB()).listNumber(b.getC());
        out.listNumber(b.getD()).listNumber(b.getWorldX()).listNumber(b.getWorldY()).endList();
        out.endLine();
    }
    for (size_t i = 0; i < skeleton.getSlots().size(); ++i) {
        Slot& s = *skeleton.getSlots()[i];
        Color& c = s.getColor();
        out.word("s").integer((long long)i).beginList().listNumber(c.r).listNumber(c.g).listNumber(c.b).listNumber(c.a).endList();
        if (s.hasDarkColor()) {
            Color& d = s.getDarkColor();
            out.beginList().listNumber(d.r).listNumber(d.g).listNumber(d.b).endList();
        } else {
            out.word("-");
        }
        out.text(s.getAttachment() ? s.getAttachment()->getName() : String());
        out.numbers(s.getDeform());
        out.endLine();
    }
    out.word("order").beginList();
    for (size_t i = 0; i < skeleton.getDrawOrder().size(); ++i) out.listInteger(skeleton.getDrawOrder()[i]->getData().getIndex());
    out.endList();
    out.endLine();
}

}  // namespace

bool runPlay(SkeletonData& data, const std::string& sequence, int frames, std::string& text, std::string& error) {
    std::vector<Command> commands;
    if (!parseSequence(sequence, commands, error)) return false;
    Skeleton skeleton(&data);
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    AnimationStateData stateData(&data);
    AnimationState state(&stateData);
    DumpWriter out;
    eventLog = &out;
    state.setListener(logEvent);
    Clock clock;
    size_t next = 0;
    bool ok = true;
    for (int frame = 0; frame < frames && ok; ++frame) {
        // Several commands can fall due on one frame and run in script order. The small margin
        // covers rounding, as when "+0.1" meets frame 6 at 6 * (1/60).
        while (ok && next < commands.size() && commands[next].time <= clock.now(frame) + 1e-6f)
            ok = run(skeleton, state, stateData, commands[next++], clock, frame, error);
        // Time advances before the pose is taken, so frame 0 already shows one step, and a delta
        // command run just above applies to it.
        state.update(clock.delta);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        dumpFrame(out, frame, skeleton);
    }
    // Clearing may still raise events, so it comes before eventLog is dropped and the text is
    // taken.
    state.clearTracks();
    eventLog = nullptr;
    // The text is handed over even after a failed command, whose own frame is the last one dumped.
    text = out.result();
    return ok;
}

}  // namespace spinetool
}  // namespace kite
