#pragma once

#include <string>

namespace spine {
class Atlas;
class SkeletonData;
}  // namespace spine

namespace kite {
namespace spinetool {

// The class name type information gives a runtime object ("RotateTimeline").
std::string simpleClassName(const char* typeName);

// Every field of skeleton data, its attachments (vertices, UVs, triangles) and timelines
// (kind, property, keys, curves), in an order the reference runtime's dump shares.
std::string dumpSkeletonData(spine::SkeletonData& data);

}  // namespace spinetool
}  // namespace kite
