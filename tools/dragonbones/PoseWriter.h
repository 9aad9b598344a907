#pragma once

#include <string>

namespace dragonBones {

class Armature;

// The pose of an armature and its child armatures as text: bones and slots sorted by
// name, numbers with six decimals (the form the oracle prints, so the two compare).
class PoseWriter {
public:
    static std::string write(const Armature& armature);
    // Drops the default (and display) actions an armature and its children would run at
    // their first advance, so the armature stays in the set-up pose until told otherwise.
    // Children left without actions play their default animations when asked, as they do
    // once shown when their data has none.
    static void dropPendingActions(Armature& armature, bool childrenPlayDefaults = false, bool child = false);
    static std::string number(float value);

private:
    static void writeArmature(const Armature& armature, const std::string& prefix, std::string& out);
};

}  // namespace dragonBones
