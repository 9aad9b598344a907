#pragma once

#include <string>

namespace dragonBones {
class HeadlessFactory;
}

namespace kite {
namespace fuzz {

// What a game does with DragonBones data once parsed: builds each armature and plays each
// animation for a few frames, fading the next one in over it. Timelines and frames are
// only read while something plays.
void playEveryArmature(dragonBones::HeadlessFactory& factory, const std::string& dataName);

}  // namespace fuzz
}  // namespace kite
