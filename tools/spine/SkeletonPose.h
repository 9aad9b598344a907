#pragma once

#include <string>
#include <vector>

namespace spine {
class Skeleton;
class SkeletonData;
}

namespace kite {
namespace spinetool {

// One "--set TARGET.PROPERTY=VALUE" of the pose command: a bone's local value or transform
// mode, a constraint's mix or flag ("ik:NAME.mix"), or the skeleton's placement
// ("skeleton.scaleX").
struct PoseEdit {
    std::string target;
    std::string property;
    float value;
};

bool parsePoseEdit(const std::string& text, PoseEdit& edit);
// False with a message when the target or property does not exist.
bool applyPoseEdit(spine::Skeleton& skeleton, const PoseEdit& edit, std::string& error);

// Every bone's world transform and active flag, every visible attachment's world vertices,
// the skeleton's bounding-box polygons with a grid of hit tests, and per clipped slot the
// area and box of what the clip leaves.
std::string dumpPose(spine::Skeleton& skeleton);

// Poses a new skeleton of the data by the command's options ("--skin NAME", "--ydown",
// "--set TARGET.PROPERTY=VALUE") and dumps it; the y-down flag is restored afterwards.
bool runPose(spine::SkeletonData& data, const std::vector<std::string>& options, std::string& text, std::string& error);

}  // namespace spinetool
}  // namespace kite
