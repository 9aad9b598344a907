#pragma once

#include <map>
#include <string>
#include <vector>

namespace dragonBones {

class Armature;
class HeadlessFactory;

// Runs a play sequence ("FRAME:COMMAND ARGS; ...", each run before its frame's advance of
// 1/60 s) and writes, per frame, the bones' matrices, the slots' display, z-order and colour,
// and the events of that frame, in the oracle's text form (child armatures and the slots'
// matrices too on request).
class PlayScript {
public:
    explicit PlayScript(const std::string& sequence, bool printChildren = false, bool printSlotMatrices = false);
    bool isValid() const { return _valid; }
    std::string run(HeadlessFactory& factory, Armature& armature, int frames) const;

private:
    bool runCommand(Armature& armature, const std::vector<std::string>& words) const;

    std::map<int, std::vector<std::vector<std::string>>> _steps;
    bool _printChildren = false;
    bool _printSlotMatrices = false;
    bool _valid = true;
};

}  // namespace dragonBones
